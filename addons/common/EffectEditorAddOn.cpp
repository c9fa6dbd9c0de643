/*
 * Turns one table, the EffectEditorFamily, into an add-on. Initialize tells the memory API which
 * window number edits which effect type on which rack, CreateWindow divides such a number back
 * into a kind, and SetWindowUnit takes the rack from it. The three must keep the same numbering.
 * SetWindowUnit also needs the memory API pointer that Initialize keeps.
 */
#include "addons/common/EffectEditorAddOn.h"

#include "memapi/IMemAPI.h"

#include <QByteArrayView>
#include <limits>

namespace {

// Where the editors are registered: the effect module's type parameter.
constexpr short kEffectElement = 118;
constexpr short kEffectTypeParameter = 10;

// A null status means the caller does not want the code, as when CreateWindow asks for the window
// count.
void setStatus(int* status, int value) {
    if (status)
        *status = value;
}

} // namespace

namespace NSEffectEditor {

QUuid classUuid(const X_GUID_zel7a& guid) {
    const CFUUIDBytes bytes = guidToCFUUIDBytes(guid);
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(&bytes), sizeof bytes));
}

} // namespace NSEffectEditor

CEffectEditorAddOn::CEffectEditorAddOn(const EffectEditorFamily& family, CAddOnImages* images,
                                       IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame(family.className, images, outer, factoryID, registerFactory), m_family(family) {}

long CEffectEditorAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    CAddOnFrame::Initialize(memAPI, host);
    m_memAPI = memAPI;
    // Without a memory API there is nothing to register with, yet the add-on still counts as
    // initialized.
    if (!memAPI)
        return kAddOnOK;
    const QUuid editor = NSEffectEditor::classUuid(m_family.classGuid);
    for (int k = 0; k < m_family.kindCount; ++k) {
        for (int rack = 0; rack < NSEffectEditor::kRackCount; ++rack)
            memAPI->MAPI_associateEditor(kEffectElement, kEffectTypeParameter, short(rack),
                                         m_family.kinds[k].selection, editor,
                                         NSEffectEditor::kRackCount * k + rack + 1);
    }
    return kAddOnOK;
}

int CEffectEditorAddOn::GetWindowCount(int* status) {
    setStatus(status, kAddOnOK);
    return NSEffectEditor::kRackCount * m_family.kindCount;
}

void CEffectEditorAddOn::describeWindow(int index, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(m_family.classGuid);
    const QString title = QString::fromLatin1(m_family.title);
    // QString::arg logs a warning when the text has no placeholder, so a fixed title skips it.
    NSAddOnFrame::setTitle(record, title.contains(QLatin1String("%1")) ? title.arg(index) : title);
    record.unit = m_family.unitIsWindow ? index : 0;
}

QWidget* CEffectEditorAddOn::CreateWindow(int index, int* status) {
    const bool bound = m_memAPI && m_memAPI->MAPI_extension(nullptr);
    if (index < 1 || index > GetWindowCount(nullptr) || (m_family.createNeedsMemAPI && !bound)) {
        setStatus(status, kAddOnStatusFailed);
        return nullptr;
    }
    // Numbers start at 1: with 8 racks, window 9 gives (9 - 1) / 8 = 1, the second kind.
    const EffectEditorKind& kind = m_family.kinds[(index - 1) / NSEffectEditor::kRackCount];
    QWidget* window = kind.create(this, kind.objectName);
    setStatus(status, window ? kAddOnOK : kAddOnStatusFailed);
    return window;
}

IEditorExtensions_zel7a* CEffectEditorAddOn::GetEditorExtensions(QWidget* window, int* status) {
    auto* extensions = dynamic_cast<IEditorExtensions_zel7a*>(window);
    setStatus(status, extensions ? kAddOnOK : NSEffectEditor::kNoExtensionsStatus);
    return extensions;
}

long CEffectEditorAddOn::SetWindowUnit(QWidget* window, int index) {
    auto* editor = dynamic_cast<NSEffectEditor::IEffectEditorWindow*>(window);
    // A window made by another add-on is refused, even if it is an effect editor too.
    if (!editor || editor->owningAddOn() != this || index < 1 || index > m_family.highestUnit || !m_memAPI)
        return kAddOnFailed;
    // Only the rack is taken from the number, so 2 and 10 both mean rack index 1; the caption gets
    // the full number.
    editor->moveToRack(m_memAPI, (index - 1) % NSEffectEditor::kRackCount);
    editor->lockCaption(index);
    return kAddOnOK;
}
