#include "RulesTestSupport.h"
