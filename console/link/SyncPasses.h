// The bulk pass of a synchronisation: the current settings and every library's entries, sent to the
// console or received from it, one entry at a time.
#pragma once

class TTotalRecallTask;

// The pass over every data type; in counting mode only the number of
// progress steps it would take.
int bulkPass(TTotalRecallTask& task, long* softCode, bool upload, long* code, bool counting);
// True unless the synchronisation's selective list marks owner's entry.
bool selectiveListSkips(const TTotalRecallTask& task, int owner, int entry);
