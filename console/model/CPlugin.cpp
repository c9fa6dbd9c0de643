/*
 * Keeps the scenes' card records in one zero-filled block and moves a scene's four records
 * together through a buffer. The public calls check their slot and scene, turn the scene number
 * into a position with position(), then copy or zero whole records without interpreting their
 * bytes. Copy and cut fill the buffer and paste reads it without emptying it; before the first
 * copy or cut it holds zeros. The writing calls drop m_cleared, which lets clearAll return at once
 * while the block is still in its default state.
 */
#include "console/model/CPlugin.h"

#include "console/model/CMixerMemory.h"

#include <array>
#include <cstring>

namespace {

// The name's 10 characters go to bytes 4 to 13. Its terminator is left out of the loop, as r{} has
// already zeroed the byte behind it.
constexpr std::array<std::uint8_t, CPlugin::kRecordBytes> makeDefaultRecord() {
    std::array<std::uint8_t, CPlugin::kRecordBytes> r{};
    r[0] = 17;
    r[1] = 4;
    r[2] = 16;
    const char name[] = "Ovane W88Q";
    for (std::size_t i = 0; i + 1 < sizeof name; i++)
        r[4 + i] = std::uint8_t(name[i]);
    r[21] = 1;
    return r;
}

constexpr auto kDefaultRecord = makeDefaultRecord();

bool validSlot(int slot) {
    return slot >= 0 && slot < CPlugin::kSlots;
}
bool validScene(int scene) {
    return scene >= 0 && scene < CPlugin::kScenes;
}

} // namespace

const std::uint8_t* CPlugin::defaultRecord() {
    return kDefaultRecord.data();
}

CPlugin::CPlugin(CMixerMemory* memory)
    : m_memory(memory),
      m_records(makeZeroedArray<std::uint8_t>(std::size_t(kSlots) * kScenes * kRecordBytes)),
      m_buffer(std::make_unique<std::uint8_t[]>(std::size_t(kSlots) * kRecordBytes)) {
    // The records are zero already: only the default records are written.
    writeDefaultRecords();
}

CPlugin::~CPlugin() = default;

// Without a memory the scene number is itself the position.
int CPlugin::position(int scene) const {
    const int p = m_memory != nullptr ? m_memory->sceneEntryPosition(std::uint16_t(scene)) : scene;
    // A position the scene library cannot hold stays with the scene's own number.
    return validScene(p) ? p : scene;
}

// Slot 2, position 3 is record 2 x 501 + 3 = 1005, at byte 1,278,360. Nothing is checked here, so
// callers must pass a valid slot and position.
std::uint8_t* CPlugin::record(int slot, int pos) const {
    return m_records.get() + (std::size_t(slot) * kScenes + std::size_t(pos)) * kRecordBytes;
}

void CPlugin::clearAll() {
    if (m_cleared)
        return;
    std::memset(m_records.get(), 0, std::size_t(kSlots) * kScenes * kRecordBytes);
    writeDefaultRecords();
}

// Needs a block that is zero elsewhere: it writes position 0 of each slot and then declares the
// whole store cleared.
void CPlugin::writeDefaultRecords() {
    for (int s = 0; s < kSlots; s++)
        std::memcpy(record(s, 0), kDefaultRecord.data(), kRecordBytes);
    m_cleared = true;
}

TMemResult CPlugin::putEntry(int slot, int scene, const void* data, bool force) {
    // Tested before the range checks and without regard to force, so scene 0 is refused in either
    // case.
    if (scene == 0)
        return kErrReadOnly;
    if (!validSlot(slot) || !validScene(scene) || data == nullptr)
        return kErrOutOfRange;
    if (!force && m_memory != nullptr && m_memory->isSceneProtected(std::uint16_t(scene)))
        return kErrProtected;
    m_cleared = false;
    std::memcpy(record(slot, position(scene)), data, kRecordBytes);
    return kErrNone;
}

TMemResult CPlugin::getEntry(int slot, int scene, void* destination) const {
    if (!validSlot(slot) || !validScene(scene) || destination == nullptr)
        return kErrOutOfRange;
    std::memcpy(destination, record(slot, position(scene)), kRecordBytes);
    return kErrNone;
}

TMemResult CPlugin::clearEntry(int slot, int scene) {
    if (!validSlot(slot) || !validScene(scene))
        return kErrOutOfRange;
    m_cleared = false;
    std::memset(record(slot, position(scene)), 0, kRecordBytes);
    return kErrNone;
}

TMemResult CPlugin::copyScene(int scene) {
    if (!validScene(scene))
        return kErrOutOfRange;
    const int p = position(scene);
    for (int s = 0; s < kSlots; s++)
        std::memcpy(m_buffer.get() + std::size_t(s) * kRecordBytes, record(s, p), kRecordBytes);
    return kErrNone;
}

void CPlugin::zeroPosition(int pos) {
    m_cleared = false;
    for (int s = 0; s < kSlots; s++)
        std::memset(record(s, pos), 0, kRecordBytes);
}

// The buffer must hold the records before they are zeroed. A bad scene fails in copyScene, before
// anything changes.
TMemResult CPlugin::cutScene(int scene) {
    const TMemResult r = copyScene(scene);
    if (r != kErrNone)
        return r;
    zeroPosition(position(scene));
    return kErrNone;
}

TMemResult CPlugin::cutLastScene(int scene) {
    if (!validScene(scene))
        return kErrOutOfRange;
    // The records at the position of the scene library's last entry move, whatever the argument.
    const int p = kScenes - 1;
    for (int s = 0; s < kSlots; s++)
        std::memcpy(m_buffer.get() + std::size_t(s) * kRecordBytes, record(s, p), kRecordBytes);
    zeroPosition(p);
    return kErrNone;
}

TMemResult CPlugin::pasteScene(int scene) {
    if (!validScene(scene))
        return kErrOutOfRange;
    const int p = position(scene);
    m_cleared = false;
    for (int s = 0; s < kSlots; s++)
        std::memcpy(record(s, p), m_buffer.get() + std::size_t(s) * kRecordBytes, kRecordBytes);
    return kErrNone;
}

TMemResult CPlugin::pasteSceneAgain(int scene) {
    return pasteScene(scene);
}

TMemResult CPlugin::sceneOperation(int scene, int kind) {
    if (!validScene(scene))
        return kErrOutOfRange;
    switch (kind) {
    case 1:
    case 2:
        return pasteScene(scene);
    case 3:
        return cutLastScene(scene);
    // Unlike a cut, this leaves the buffer alone, so an earlier copy can still be pasted.
    case 4:
        zeroPosition(position(scene));
        return kErrNone;
    default:
        return kErrOutOfRange;
    }
}
