#include "addons/outputGRMeter/outputGRMeterAddOn.h"

#include "addons/common/WindowFlags.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"

#include <QFrame>

ZEL7A_ADDON_IMAGES(s_outputGRMeterImages, outputGRMeter_addon)

namespace {

X_GUID_zel7a initOutputGRMeterAddOnGuid() {
    return X_GUID_zel7a(0xB9F5AD79, 0x0E54, 0x4591, 0x90, 0x79, 0x2B, 0xDD, 0x88, 0xEA, 0xD5, 0x1E);
}

// The fader-level table of the memory API.
constexpr int kFaderLevelTexts = 3;

} // namespace

const X_GUID_zel7a outputGRMeterAddOnGuid = initOutputGRMeterAddOnGuid();

outputGRMeterAddOn::outputGRMeterAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("outputGRMeterAddOn", &s_outputGRMeterImages, outer, factoryID, registerFactory) {}

int outputGRMeterAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void outputGRMeterAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(outputGRMeterAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("Output GR Meter"));
    record.order = 2900;
    record.id = 2900;
    record.flags = 1;
}

QWidget* outputGRMeterAddOn::CreateWindow(int index, int* status) {
    if (index != 1) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    if (status)
        *status = kAddOnOK;
    return new outputGRMeterIEditorExtensions(this, nullptr, "outputGRMeter", NSAddOnFrame::kDestructiveClose);
}

IEditorExtensions_zel7a* outputGRMeterAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<outputGRMeterIEditorExtensions>(window, status);
}

outputGRMeterIEditorExtensions::outputGRMeterIEditorExtensions(outputGRMeterAddOn* addOn, QWidget* parent,
                                                               const char* name, int flags)
    : outputGRMeter(parent, name), m_addOn(addOn) {
    NSAddOnFrame::applyWindowFlags(this, flags);
}

long outputGRMeterIEditorExtensions::GetPrivateData(QVariant*) {
    return kAddOnFailed;
}

long outputGRMeterIEditorExtensions::SetPrivateData(const QVariant*) {
    return kAddOnFailed;
}

long outputGRMeterIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (memAPI == m_memAPI)
        return kAddOnOK;
    // A null API would leave the meters and lamps bound to one that may be gone.
    if (!memAPI)
        return kAddOnFailed;
    qDeleteAll(m_faderNotifiers);
    m_faderNotifiers.clear();
    m_memAPI = memAPI;
    memAPI->MAPI_bindChildProxies(this, 0);
    const QList<QWidget*> cells = meterCells();
    for (int i = 0; i < cells.size() && i < 36; ++i) {
        auto* frame = qobject_cast<QFrame*>(cells[i]);
        auto* label = frame ? frame->findChild<CLabelDisplay_zel7a*>() : nullptr;
        if (!label)
            continue;
        const char* suffix = i < 24 ? "kMixFader/kFader" : i < 32 ? "kMatrixFader/kFader" : "kStereoFader/kFader";
        const int channel = i < 24 ? i : i < 32 ? i - 24 : i - 32;
        m_faderNotifiers.append(CSimpleNotifier_zel7a::Create(
            *memAPI, this, QString::asprintf("%02x", channel) + QLatin1String(suffix), 0,
            SLOT(handle_faderValueChange(int, CSimpleNotifier*)), nullptr, label));
    }
    postInitialize();
    return kAddOnOK;
}

void outputGRMeterIEditorExtensions::handle_faderValueChange(int value, CSimpleNotifier* notifier) {
    auto* label = notifier ? static_cast<CLabelDisplay_zel7a*>(notifier->userData()) : nullptr;
    if (!label || !m_memAPI)
        return;
    QString text;
    m_memAPI->MAPI_valueText(0, kFaderLevelTexts, &text, nullptr, value, false, 0, 0);
    label->setText(outputGRLevelText(text));
}

long outputGRMeterIEditorExtensions::RunModal() {
    return kAddOnNotImplemented;
}

long outputGRMeterIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

ZEL7A_ADDON_FACTORY(outputGRMeterAddOn)
