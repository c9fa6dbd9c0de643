// The memory map the console library is built with, in the generator's terms.
#pragma once

#include "tools/initdata/InitialDataBuilder.h"

NSInitData::MapTables consoleMap();
