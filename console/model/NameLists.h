// Name-list text: channel names, library entry titles and patch assignments as plain-text
// sections (header line, then fixed-width lines ending in CR LF), which the patch-list window
// keeps as CSV files. Import applies what it can parse through the memory's own checked writes.
//
// Sections: 0 "IN,NAME", 1 "ST,NAME", 2 "FX,NAME", 3 "DCA,NAME", 4 "IN PATCH,SOURCE",
// 5 "OUT PATCH,SOURCE", 6-17 the titles of libraries 0-11, 18 "MIX,NAME", 19 "MATRIX,NAME",
// 20 "STEREO,NAME"; 21 names the largest for the size query.
#pragma once

#include <cstdint>
#include <string_view>

class CMixerMemory;

enum : int { kNameListSections = 21, kNameListLargest = 21 };

// The size of a section's text: its fixed size, for a title section less 16 for every entry
// without data (the exact length its export will have); for 21 the largest fixed size. -1 (size 0)
// for a section above 21.
int nameListSectionSize(CMixerMemory* memory, int section, unsigned* size);
// Writes a section's text. *length is the buffer's length on entry and the text's length on
// return. Stored control bytes and commas are written as spaces, so a section always reads back.
// -1 section above 20, -16 buffer below the section's fixed size (nothing written), -3 a title
// section while the memory has no library entries.
int exportNameListSection(CMixerMemory* memory, int section, char* buffer, unsigned* length);
// Applies a section's text (length bytes; nothing past them is read). -1 section above 20,
// -17 wrong header or nothing of the text applicable (nothing changed), -3 a title section while
// the memory has no library entries, else 0. A patch section is checked whole before anything is
// written; a text of the previous layout (12 GEQ lines, no OMNI lines) is accepted too.
int importNameListSection(CMixerMemory* memory, int section, const char* text, int length);

// The section table.
const char* nameListSectionHeader(int section);      // null above 20
std::uint32_t nameListSectionFixedSize(int section); // 0 above 20

// The four source tables of the patch rows, in value order (value 0 is "NONE" in each).
enum TPatchSources : int { kInputSources, kOutputSources, kEffectSources, kGeqSources };
int patchSourceCount(TPatchSources table);
// The 4-character name of a value; empty beyond the table.
std::string_view patchSourceName(TPatchSources table, int value);
