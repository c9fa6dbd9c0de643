#include "console/link/OrlanNameLookup.h"

#include "console/link/ModuleNameTable.h"

#include <QVarLengthArray>
#include <cstring>

namespace {

// A name in Latin-1 with its terminating null, as the table's names are
// written; on the stack (a window resolves hundreds of addresses as it
// opens, each naming a module and an element).
using LatinName = QVarLengthArray<char, 96>;

void toLatin1(QStringView text, LatinName& out) {
    out.resize(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        out[i] = c < 0x100 ? char(c) : '?';
    }
    out[text.size()] = '\0';
}

} // namespace

void acquireNameDictionary() {
    acquireModuleNames();
}

void releaseNameDictionary() {
    releaseModuleNames();
}

namespace {

// Both names in Latin-1, null-terminated; element empty for the module alone.
bool lookupLatin(const char* module, const char* element, int* globalModule, int* elementNumber) {
    TModuleElementRef ref{};
    if (!lookupModuleElement(&ref, module, nullptr))
        return false;
    const int global = globalModuleNumber(ref);
    if (!*element) {
        *globalModule = global;
        *elementNumber = 0;
        return true;
    }
    // The parameter of the record itself: where two names share an element
    // number (module 196), each still names its own parameter.
    for (const TModuleElementRecord* r = gModuleNameTable[global].elements; r && r->name; ++r) {
        if (std::strcmp(r->name, element) == 0) {
            *globalModule = global;
            *elementNumber = r->parameter;
            return true;
        }
    }
    return false;
}

} // namespace

bool lookupModuleAndElement(QStringView module, QStringView element, int* globalModule, int* elementNumber) {
    LatinName moduleName;
    toLatin1(module, moduleName);
    LatinName elementName;
    toLatin1(element, elementName);
    return lookupLatin(moduleName.constData(), elementName.constData(), globalModule, elementNumber);
}

bool lookupModuleAndElement(const char* name, int* globalModule, int* elementNumber) {
    const char* slash = std::strchr(name, '/');
    if (!slash)
        return lookupLatin(name, "", globalModule, elementNumber);
    LatinName module;
    module.resize(slash - name + 1);
    std::memcpy(module.data(), name, std::size_t(slash - name));
    module[slash - name] = '\0';
    return lookupLatin(module.constData(), slash + 1, globalModule, elementNumber);
}

bool MemAPINameLookup::lookup(QStringView module, QStringView element, int* globalModule,
                              int* elementNumber) const {
    return lookupModuleAndElement(module, element, globalModule, elementNumber);
}

int MemAPINameLookup::numChannels(int globalModule) const {
    return m_api.MAPI_numChannels(short(globalModule), nullptr);
}

int MemAPINameLookup::maxValue(int globalModule, int parameter, int channel) const {
    return m_api.MAPI_maxValue(short(globalModule), short(parameter), short(channel), nullptr);
}
