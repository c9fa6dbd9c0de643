// The memory API's road to the module-name table: the shared name
// dictionary's reference count and the lookup of module and element names.
#pragma once

#include <QStringView>

void acquireNameDictionary();
void releaseNameDictionary();

// The global module number and the parameter behind the names; false
// when either is unknown. An empty element name asks for the module alone
// (element 0).
bool lookupModuleAndElement(QStringView module, QStringView element, int* globalModule, int* elementNumber);
