// The module-name table: the 402 modules of the console memory in global order with their
// element names, the six memory blocks the console's messages address, and the shared name
// dictionary that turns names into numbers.
//
// Usage: a memory API calls acquireModuleNames() when it starts and releaseModuleNames() when it
// ends; name lookups need the dictionary to be held. The table itself (gModuleNameTable, the
// number-to-name helpers and blockAddress) needs no dictionary.
#pragma once

#include <cstdint>
#include <string_view>

// One element name of a module. A module's list ends with a record whose name is null.
struct TModuleElementRecord {
    const char* name;
    std::uint16_t moduleInBlock;
    std::uint16_t element;   // the element number messages and named addresses use
    std::uint32_t block;     // 1-6
    std::uint16_t parameter; // the parameter's index in the module's descriptor
};

struct TModuleNameEntry {
    const char* name;
    const TModuleElementRecord* elements;
    std::uint16_t elementCount;
};

enum : int { kModuleNameCount = 402, kModuleBlockCount = 6 };

// Indexed by global module number.
extern const TModuleNameEntry gModuleNameTable[kModuleNameCount];

// First global module of block b (0 to 7); block b holds offset[b] .. offset[b + 1] - 1.
extern const int kModuleBlockOffsets[8];

// Result of a name lookup.
struct TModuleElementRef {
    std::int16_t moduleInBlock;
    std::uint8_t element;
    std::uint8_t block;
};

// Address of a module inside its block, as console messages carry it.
struct TBlockAddress {
    std::int16_t moduleInBlock;
    std::int16_t parameter;
    std::uint8_t block;
};

// The shared dictionary: acquire builds it on the first reference, release frees it with the
// last. Both answer the new reference count.
int acquireModuleNames();
int releaseModuleNames();

// Finds a module by its exact (case-sensitive) name and, when elementName is not null, the first
// of its elements with that exact name; without an element name the module's first element.
// False when a name is unknown or the dictionary is not held.
bool lookupModuleElement(TModuleElementRef* out, const char* moduleName, const char* elementName);

// Global module number of a module by exact name, -1 when unknown or the dictionary is not held.
int findModule(std::string_view moduleName);

// offset[block] + module inside the block.
int globalModuleNumber(const TModuleElementRef& ref);

// The block address of a global module: the last block b (1-6) with offset[b] <= module. Modules
// 400 and 401 lie beyond block 6 and have none (false, out untouched), as have numbers outside
// 0-401.
bool blockAddress(int globalModule, int parameter, TBlockAddress* out);

// Names by number; null when the number is out of range.
const char* moduleName(int globalModule);
const char* elementName(int globalModule, int parameter);

// The descriptor parameter of an element number (the first name record carrying it) and back;
// -1 when the module has no such element or parameter. They differ only where the table numbers
// elements apart from the list order (modules 196, 315 and 360).
int elementToParameter(int globalModule, int element);
int parameterToElement(int globalModule, int parameter);
