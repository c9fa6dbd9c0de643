/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "memapi/IMemAPI.h"

IMemAPI::~IMemAPI() = default;
