/*
 * Offers the editor one window of DCA master strips and links it to the memory API. The add-on
 * describes and creates the window, and the window keeps a pointer back to the add-on so that
 * GetAddOn can answer with it. Layer data is passed through to the window template in both
 * directions.
 */
#include "addons/masterDCA/MasterDCAAddOn.h"

ZEL7A_ADDON_IMAGES(s_masterDCAImages, masterDCA_addon)

namespace NSMasterDCA {

namespace {

X_GUID_zel7a initMasterDCAAddOnGuid() {
    return X_GUID_zel7a(0xBA017FF8, 0x2A53, 0x42CA, 0xB3, 0x9C, 0xE5, 0x6E, 0xA9, 0x27, 0xE0, 0x17);
}

} // namespace

const X_GUID_zel7a masterDCAAddOnGuid = initMasterDCAAddOnGuid();

MasterDCAAddOn::MasterDCAAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("MasterDCAAddOn", &s_masterDCAImages, outer, factoryID, registerFactory) {}

int MasterDCAAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void MasterDCAAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(masterDCAAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("DCA"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]DCA"));
    record.order = 300;
    record.id = 209;
    // Filled with underscores to eight characters, like the tags STEREO__ and MATRIX__ of the
    // other windows.
    NSAddOnFrame::setTag(record, "DCA_____");
}

QWidget* MasterDCAAddOn::CreateWindow(int, int* status) {
    if (status)
        *status = kAddOnOK;
    return new MasterDCAIEditorExtensions(this, nullptr, nullptr, NSAddOnFrame::kDestructiveClose);
}

IEditorExtensions_zel7a* MasterDCAAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<MasterDCAIEditorExtensions>(window, status);
}

MasterDCAIEditorExtensions::MasterDCAIEditorExtensions(MasterDCAAddOn* addOn, QWidget* parent,
                                                       const char* name, int flags)
    : TLayerWindow<CMasterDCA>(parent, name, flags, kStripCount, QStringLiteral("DCA"), 1), m_addOn(addOn) {}

long MasterDCAIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    // The held pointer starts as null, so a null passed first returns here. A null that follows a
    // real memory API differs from it and goes on to be stored and passed to the strips.
    if (memAPI == m_memAPI)
        return kAddOnOK;
    m_memAPI = memAPI;
    // Qt's meta object gives the name with its namespace, NSMasterDCA::CMasterDCA, and follows a
    // renaming of the class. Start 0 and step 1 give neighbouring strips neighbouring DCAs.
    attachStripsToMemAPI(memAPI, CMasterDCA::staticMetaObject.className(), 0, 1);
    return kAddOnOK;
}

long MasterDCAIEditorExtensions::GetPrivateData(QVariant* out) {
    return layerPrivateData(out);
}

long MasterDCAIEditorExtensions::SetPrivateData(const QVariant* in) {
    return setLayerPrivateData(in);
}

long MasterDCAIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

} // namespace NSMasterDCA

ZEL7A_ADDON_FACTORY(NSMasterDCA::MasterDCAAddOn)
