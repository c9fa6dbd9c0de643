// The memory API's memory model: the console memory over its own four
// buffers, with the plug-in card store, the effect rules and display and the
// fader law installed, and the memory API's change callback registered for every dirty
// set but the console's.
#pragma once

#include "console/model/CCollectionBase.h"
#include "console/model/CMixerMemory.h"

#include <memory>
#include <vector>

class CPlugin;
class CEffectDisp;
class IMemAPI;

class OrlanCMixerMemory : public CMixerMemory {
public:
    // Builds and initialises the whole memory from tables (the built-in set
    // when null). Throws what the build throws.
    OrlanCMixerMemory(IMemAPI* api, const TMemoryTables* tables);
    ~OrlanCMixerMemory() override;

    IMemAPI* memAPI() const { return m_api; }
    CPlugin* plugin() const { return m_plugin.get(); }
    // The effect display of this memory (made with it, destroyed with it).
    CEffectDisp* effectDisplay() const { return m_effectDisp.get(); }

    // Whether the built-in tables hold a memory map to build from.
    static bool tablesUsable(const TMemoryTables* tables);

    // What the operation in progress has switched for its own writes, in the memory, its
    // collections and libraries, its copy objects and its modules: rules off, internal or image
    // access, a recall, a recall undo or a pair move running, writes unchecked, the client masks
    // of the write in progress.
    struct TOperationMarks {
        std::vector<TMemoryView> views;
        bool bulkMode = false;
        std::uint32_t editMarkClients = 0;
        bool notificationsOn = false;
        bool collectionNotificationsOn = false;
        std::uint32_t recallClientMask = 0;
        bool hasPendingMove = false;
        TParamRef pendingMove{};
        int geqNesting = 0;
        std::vector<CCollectionBase::TOperationMarks> collections;
        std::vector<CCollectionBase::TOperationMarks> libraries;
        std::uint8_t channelCopyActive = 0;
        std::uint8_t pairCopyActive = 0;
        std::vector<std::uint32_t> uncheckedModules;
    };
    // Takes the marks out and leaves the memory as between operations; putOperationBack restores
    // them. For a thread that lets the memory mutex go in the middle of an operation.
    TOperationMarks setOperationAside();
    void putOperationBack(const TOperationMarks& marks);
    // Null when no operation's mark is set (nothing switched, nothing running), else the name of one.
    const char* operationMark();

private:
    TOperationMarks currentMarks();
    void applyMarks(const TOperationMarks& marks);

    IMemAPI* m_api;
    // Destroyed after the memory (the destructor empties it first): the
    // plug-in store, then the effect display, then the buffers.
    CMemoryBuffers m_buffers;
    std::unique_ptr<CEffectDisp> m_effectDisp;
    std::unique_ptr<CPlugin> m_plugin;
    // The memory between operations, as it is once built.
    TOperationMarks m_idle;
};
