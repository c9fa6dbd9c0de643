/*
 * Compares a block's length with the all-slices size first, so where both sizes are equal the
 * answer is 0x8000.
 */
#include "console/model/InitialData.h"

int initialDataChannel(std::uint32_t blockLength, std::uint32_t sliceRecordLength,
                       std::uint32_t allSlicesLength) {
    if (blockLength != 0 && blockLength == allSlicesLength)
        return 0x8000;
    if (blockLength != 0 && blockLength == sliceRecordLength)
        return 0;
    return -1;
}
