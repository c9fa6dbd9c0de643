/*
 * Writes record header values through two module elements: a bulk pass stamps all their channels
 * with the fix-ups' client mask, and a separate call sets one channel's variant just ahead of a
 * store.
 */
#include "console/model/RecordStamps.h"

#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/ModuleNumbers.h"

namespace {
// The initial fix-ups write with dirty sets 0, 1 and 4.
constexpr std::uint32_t kFixupClientMask = 19;
} // namespace

void stampCurrentRecordHeaders(CElement** elements) {
    if (elements == nullptr)
        return;
    // Both elements are looked up before the first write, so a missing one leaves the other's
    // channels as they were.
    CElement* version = elements[NSModule::kBackupLibraryVersion];
    CElement* extra = elements[NSModule::kBackupLibraryExtra];
    if (version == nullptr || extra == nullptr)
        return;
    for (int c = 0; c < version->channelCount(); c++)
        version->writeValue(c, 0, version->recordVersion(c), kFixupClientMask, 2);
    for (int c = 0; c < extra->channelCount(); c++)
        extra->writeValue(c, 0, 0, kFixupClientMask, 2);
}

void stampRecordVariant(CMixerMemory& memory, int headerChannel, int variant) {
    CElement* extra = memory.element(NSModule::kBackupLibraryExtra);
    if (extra != nullptr && headerChannel >= 0 && headerChannel < extra->channelCount() &&
        extra->readRaw(headerChannel, 0, 2) != variant)
        extra->writeRaw(headerChannel, 0, variant, 2);
}
