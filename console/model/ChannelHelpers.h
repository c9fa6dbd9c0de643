// Plain functions over the memory's module array shared by the model, the rules, copy and paste
// and the memory API. They read through CElement::readRaw (mode 2) and write nothing.
#pragma once

#include <cstddef>
#include <cstdint>

class CElement;

// What sits behind a patch source on an HX716 converter.
struct THX716InputInfo {
    std::uint16_t unit;  // channel of kHX716, 0-15
    std::uint16_t input; // 0-7
    std::uint16_t gain;
    std::uint8_t type;
    std::uint8_t hpfFrequency;
    std::uint8_t hpfOn;
    std::uint8_t phantom;
};
static_assert(sizeof(THX716InputInfo) == 10);

// Whether a channel of one of the four on modules (kInputOn, kMixOn, kMatrixOn, kStereoOn) is
// effectively on: switched on, not muted by a mute group, and not silenced by solo.
bool channelActive(CElement** elements, int onModule, int channel);

void hx716InfoForPatchSource(CElement** elements, int source, THX716InputInfo* info, bool* found);

int countSourceUse(CElement** elements, bool outputSide, int source);

// Strip number 0-99 into kind (0 input, 1 mix, 2 matrix, 3 stereo) and channel; -1 for others.
int selectedChannelSplit(int number, int* kind, int* channel);

void fill16(void* array, std::size_t lengthBytes, std::uint16_t value);
void fill32(void* array, std::size_t lengthBytes, std::uint32_t value);
void swapMemory(void* a, void* b, std::size_t length);
