// The record header values the memory keeps for its libraries and collections: the current record
// version of each (kBackupLibraryVersion) and the variant of the record a store writes
// (kBackupLibraryExtra). A store copies both into the record's header, so a memory whose versions
// read 0 writes records that neither it nor a file accepts back.
#pragma once

#include <cstdint>

class CElement;
class CMixerMemory;

// Writes the current record version of every library (channels 0..11) and collection (channels
// 12..31) into kBackupLibraryVersion, and puts every variant byte back to the single-layout variant
// 0. The memory runs it wherever it is built or initialised; it is also the initial fix-up step
// for the versions (it has that step's signature and writes with the fix-ups' client mask).
void stampCurrentRecordHeaders(CElement** elements);

// Before a store of a record of `variant` into library or collection channel `headerChannel`: the
// variant byte the store copies into the record's header.
void stampRecordVariant(CMixerMemory& memory, int headerChannel, int variant);
