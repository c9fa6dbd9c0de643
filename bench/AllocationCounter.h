// Counts every allocation of a benchmark binary that links AllocationCounter.cpp, so that a
// benchmark can report allocations per call.
#pragma once

long long allocationCount();
