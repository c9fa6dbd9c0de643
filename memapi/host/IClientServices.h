// The services the host offers the memory API and the add-ons. An add-on
// gets them in IGenericEditorPluginInterface_zel7a::Initialize, the console
// library from IMemAPI::MAPI_cs.
//
// Operations keep their table positions: callers reach them by slot, so the
// placeholders stay where they are. Results are codes: 0 success, anything
// else failure.
#pragma once

#include "memapi/host/IUnknown.h"

#include <QtGlobal>

class IGenericEditorPluginInterface_zel7a;
class QDataStream;
class QMenu;
class QObject;
class QPoint;
class QString;
class QUuid;
class QWidget;

// A block compressor of the host (slot 17), reference counted.
class IHostCodec : public IUnknown {
public:
    // Slot 3: the most bytes Compress can write for inputLength bytes.
    virtual long MaxOutputSize(long inputLength) = 0;
    // Slot 4: the codec's 32-bit identifier, as the console compares it.
    virtual long Identifier(quint32* out) = 0;
    // Slots 5 and 6: *inOutLength holds the room at dst on entry and the
    // bytes written on return; 0 on success, and nothing is written past
    // the room.
    virtual long Compress(const quint8* source, long length, quint8* dst, long* inOutLength) = 0;
    virtual long Decompress(const quint8* source, long length, quint8* dst, long* inOutLength) = 0;

protected:
    ~IHostCodec() = default;
};

// Class identifier of the host's zlib codec: A66A9A88-F9E5-4454-8930-CEB67809D75D.
inline constexpr CFUUIDBytes kHostCodecClassID = {0xA6, 0x6A, 0x9A, 0x88, 0xF9, 0xE5, 0x44, 0x54,
                                                  0x89, 0x30, 0xCE, 0xB6, 0x78, 0x09, 0xD7, 0x5D};

class IClientServices {
public:
    // Slot 0: an object of the host's main window; its parent widget is the
    // parent of the dialogs of the File and Help menus.
    virtual long GetMainWindow(QObject** out) = 0;
    virtual long reserved1() { return 0x80000001L; }
    // Slot 2: the loaded add-on with that class GUID (no reference added).
    virtual long GetPlugIn(const QUuid& classGuid, IGenericEditorPluginInterface_zel7a** out) = 0;
    virtual long reserved3() { return 0x80000001L; }
    // Slot 4: makes editor a child of container at position.
    virtual long EmbedEditor(QWidget* editor, QWidget* container, const QPoint& position, bool show) = 0;
    // Slot 5: window windowIndex of the add-on with that class GUID (CFUUID
    // byte order), created and bound to the memory API when needed, else
    // the open one. activate 1 shows it in the workspace; 0 leaves it to
    // the caller to embed or run. out may be null.
    virtual long OpenEditor(const CFUUIDBytes* classGuid, int windowIndex, QWidget** out, int reserved,
                            int activate) = 0;
    // Slot 6: with a window, closes that window (an editor toggled closed);
    // with null, the memory is about to be rebuilt.
    virtual long CloseEditorWindow(QWidget* window) = 0;
    // Slot 7 (null): the memory was rebuilt.
    virtual long MemoryRebuilt(QWidget* unused) = 0;
    // Slot 8: the host menu with that title ("&File", "Effect Editor").
    virtual long FindMenu(const QString& title, QMenu** out) = 0;
    // Slot 9: the host window that holds the active editor.
    virtual long GetActiveEditorWindow(QWidget** out) = 0;
    virtual long reserved10() { return 0x80000001L; }
    virtual long reserved11() { return 0x80000001L; }
    virtual long reserved12() { return 0x80000001L; }
    virtual long reserved13() { return 0x80000001L; }
    // Slots 14 and 15: the host's own state inside an editor file. Load
    // refuses a damaged block with 0x80000008 and then changes nothing.
    virtual long SaveState(QDataStream* stream) = 0;
    virtual long LoadState(QDataStream* stream) = 0;
    // Slot 16: the context of a synchronisation's progress; the caller adds
    // and drops its own references.
    virtual IUnknown* ProgressContext() = 0;
    // Slot 17: a new reference to the codec of that class, or null.
    virtual IHostCodec* GetCodec(const CFUUIDBytes* classID) = 0;
    // Slot 18: reads the host's state as LoadState does and changes nothing:
    // 0 when LoadState would take it, 0x80000008 when it would refuse it,
    // 0x80000001 from a host that cannot tell (the stream is then left where
    // it was).
    virtual long CheckState(QDataStream*) { return 0x80000001L; }

protected:
    ~IClientServices() = default;
};
