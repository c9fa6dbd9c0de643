// The user's answers in the library windows' host tests: boxes answered from
// a queue, file names the test sets, and what was asked.
#pragma once

#include "tests/addons/support/QueuedPrompts.h"

namespace libtemplate_test {

using FilePrompts = test_support::QueuedPrompts;

} // namespace libtemplate_test
