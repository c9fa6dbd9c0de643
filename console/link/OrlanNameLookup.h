// The memory API's road to the module-name table: the shared name
// dictionary's reference count and the lookup of module and element names.
#pragma once

#include "console/link/NamedAddress.h"

#include <QStringView>

void acquireNameDictionary();
void releaseNameDictionary();

// The global module number and the parameter behind the names; false
// when either is unknown. An empty element name asks for the module alone
// (element 0).
bool lookupModuleAndElement(QStringView module, QStringView element, int* globalModule, int* elementNumber);
// The same for a Latin-1 "module/element" text (the module alone without a
// slash), as address tables write them.
bool lookupModuleAndElement(const char* name, int* globalModule, int* elementNumber);

// What a named address's parse reads, through a memory API: the module-name
// table and the memory's channel counts and maxima.
class MemAPINameLookup : public INamedAddressLookup {
public:
    explicit MemAPINameLookup(IMemAPI& api) : m_api(api) {}
    bool lookup(QStringView module, QStringView element, int* globalModule,
                int* elementNumber) const override;
    int numChannels(int globalModule) const override;
    int maxValue(int globalModule, int parameter, int channel) const override;

private:
    IMemAPI& m_api;
};
