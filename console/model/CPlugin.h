// The plug-in card data of every scene: one opaque 1,272-byte record per card slot (4) and scene
// position (501), plus a four-record buffer that moves one scene's card data as a whole. A scene
// number is stored at the position the scene library gives it, so reordering scenes moves no
// card data. Reached by the memory API as pseudo-library 1965, entry = slot x 512 + scene.
#pragma once

#include "console/model/MemoryResult.h"
#include "console/model/ZeroedBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CMixerMemory;

class CPlugin {
public:
    static constexpr int kSlots = 4;
    static constexpr int kScenes = 501;
    static constexpr std::size_t kRecordBytes = 1272;
    static constexpr int kLibraryNumber = 1965;
    static constexpr int kEntryStride = 512;

    explicit CPlugin(CMixerMemory* memory);
    virtual ~CPlugin();

    virtual void clearAll();
    virtual TMemResult putEntry(int slot, int scene, const void* record, bool force);
    virtual TMemResult getEntry(int slot, int scene, void* destination) const;
    virtual TMemResult clearEntry(int slot, int scene);
    virtual TMemResult copyScene(int scene);
    virtual TMemResult cutLastScene(int scene);
    virtual TMemResult cutScene(int scene);
    virtual TMemResult pasteScene(int scene);
    virtual TMemResult pasteSceneAgain(int scene);
    virtual TMemResult sceneOperation(int scene, int kind);

    // The record every slot holds at position 0 after clearAll.
    static const std::uint8_t* defaultRecord();

    CPlugin(const CPlugin&) = delete;
    CPlugin& operator=(const CPlugin&) = delete;

private:
    std::uint8_t* record(int slot, int position) const;
    int position(int scene) const;
    void zeroPosition(int pos);
    void writeDefaultRecords();

    CMixerMemory* m_memory;
    TZeroedArray<std::uint8_t> m_records;     // slot-major: (slot x 501 + position) x 1,272
    std::unique_ptr<std::uint8_t[]> m_buffer; // one record per slot
    // The records hold what clearAll leaves; every write clears it. Clearing
    // then writes nothing: the memory API's creation clears the new store once more.
    bool m_cleared = false;
};
