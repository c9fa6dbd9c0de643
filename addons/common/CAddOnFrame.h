// The frame every add-on object is built on: COM-style identity and
// reference counting, the image collection, and the record handling of the
// window descriptors. An add-on derives from CAddOnFrame, fills in
// GetWindowCount, describeWindow, CreateWindow and GetEditorExtensions, and
// exports its factory with ZEL7A_ADDON_FACTORY.
#pragma once

#include "addons/common/AddOnImages.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "addons/common/addon_export.h"
#include "platform/utilities/X_GUID_zel7a.h"

#include <QString>

class QKeySequence;
class QWidget;

// The frame's printf-style trace of construction, AddRef and Release. It is
// empty: nothing is logged.
void addOnTrace(const char* format, ...);

// A GUID in the byte order of descriptors and IClientServices::OpenEditor.
CFUUIDBytes guidToCFUUIDBytes(const X_GUID_zel7a& guid);

class CAddOnFrame : public IGenericEditorPluginInterface_zel7a {
public:
    // className names the add-on in trace texts; images is the add-on's
    // collection (null for none). With registerFactory the object counts
    // as a plug-in instance of factoryID while it lives.
    CAddOnFrame(const char* className, CAddOnImages* images, IUnknown* outer, CFUUIDBytes factoryID,
                bool registerFactory);

    long QueryInterface(CFUUIDBytes interfaceID, void** out) override;
    long AddRef() override;
    long Release() override;

    // Registers the image collection when it is not registered; 0.
    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    long Reserved4() override { return 0; }
    EditorWindowDescriptor* GetWindowDescriptor(int index, int* status) override;
    long FreeWindowDescriptor(EditorWindowDescriptor* descriptor) override;

protected:
    ~CAddOnFrame() override;

    // Fills the add-on's values into a record that holds the frame's
    // defaults; index lies in 1 to GetWindowCount.
    virtual void describeWindow(int index, EditorWindowDescriptor& record) = 0;

private:
    long m_useCount = 1;
    IUnknown* m_outer;
    // Held only for an object registered as a plug-in instance.
    const void* m_factoryID = nullptr;
    const char* m_className;
    CAddOnImages* m_images;
};

namespace NSAddOnFrame {

// Descriptor fields the record owns.
void setTitle(EditorWindowDescriptor& record, const QString& title);
void setMenuPath(EditorWindowDescriptor& record, const QString& menuPath);
void setShortcut(EditorWindowDescriptor& record, const QKeySequence& shortcut);
// Up to eight characters; the rest of the tag is zero.
void setTag(EditorWindowDescriptor& record, const char* tag);

// GetAddOn as the windows answer it: the owner without a reference, or
// 0x80000008 for a null out or no owner.
long answerAddOn(IGenericEditorPluginInterface_zel7a* owner, IGenericEditorPluginInterface_zel7a** out);

// The parent of a modal dialog: the widget that holds the host's main window
// object, or null when the host has none.
QWidget* dialogParent(IClientServices* host);

// GetEditorExtensions as the frame answers it: status 0, and the window's
// interface when it is a Window, else null.
template <class Window> IEditorExtensions_zel7a* extensionsOf(QWidget* window, int* status) {
    if (status)
        *status = kAddOnOK;
    auto* own = dynamic_cast<Window*>(window);
    return own ? static_cast<IEditorExtensions_zel7a*>(own) : nullptr;
}

} // namespace NSAddOnFrame

// The add-on library's exported factory: a new AddOnClass made with the
// IUnknown identifier, no outer object and no factory registration.
#define ZEL7A_ADDON_FACTORY(AddOnClass)                                                                      \
    extern "C" ZEL7A_ADDON_EXPORT IUnknown* zel7a_factory() {                                                \
        return new AddOnClass(nullptr, kIUnknownInterfaceID, false);                                         \
    }
