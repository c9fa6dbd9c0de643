#include "console/link/OrlanNameLookup.h"

#include "console/link/ModuleNameTable.h"

#include <QByteArray>
#include <cstring>

void acquireNameDictionary() {
    acquireModuleNames();
}

void releaseNameDictionary() {
    releaseModuleNames();
}

bool lookupModuleAndElement(QStringView module, QStringView element, int* globalModule, int* elementNumber) {
    const QByteArray moduleName = module.toLatin1();
    TModuleElementRef ref{};
    if (!lookupModuleElement(&ref, moduleName.constData(), nullptr))
        return false;
    const int global = globalModuleNumber(ref);
    if (element.isEmpty()) {
        *globalModule = global;
        *elementNumber = 0;
        return true;
    }
    // The parameter of the record itself: where two names share an element
    // number (module 196), each still names its own parameter.
    const QByteArray name = element.toLatin1();
    for (const TModuleElementRecord* r = gModuleNameTable[global].elements; r && r->name; ++r) {
        if (std::strcmp(r->name, name.constData()) == 0) {
            *globalModule = global;
            *elementNumber = r->parameter;
            return true;
        }
    }
    return false;
}
