/*
 * Sets up the output gain-reduction window as an add-on and keeps its level labels in step with
 * the faders. Binding creates a notifier for each meter cell that has a label, and the notifier
 * carries that label as its user data. When a fader value changes, the notifier calls
 * handle_faderValueChange, which has the memory API turn the value into text and puts the
 * shortened text on the label.
 */
#include "addons/outputGRMeter/outputGRMeterAddOn.h"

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

namespace {

NSAddOnFrame::SingleWindow outputGRMeterWindow() {
    NSAddOnFrame::SingleWindow window{outputGRMeterAddOnGuid, "Output GR Meter", nullptr, 2900, 2900, 1};
    window.objectName = "outputGRMeter";
    window.foreignIsOK = true;
    return window;
}

} // namespace

outputGRMeterAddOn::outputGRMeterAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : TSingleWindowAddOn("outputGRMeterAddOn", &s_outputGRMeterImages, outputGRMeterWindow(), outer,
                         factoryID, registerFactory) {}

void outputGRMeterIEditorExtensions::bind(IMemAPI*, IMemAPI* memAPI) {
    // These notifiers carry labels from the earlier binding; if they stayed, a second bind would
    // leave two of them updating each label.
    qDeleteAll(m_faderNotifiers);
    m_faderNotifiers.clear();
    memAPI->MAPI_bindChildProxies(this, 0);
    const QList<QWidget*> cells = meterCells();
    for (int i = 0; i < cells.size() && i < 36; ++i) {
        auto* frame = qobject_cast<QFrame*>(cells[i]);
        auto* label = frame ? frame->findChild<CLabelDisplay_zel7a*>() : nullptr;
        if (!label)
            continue;
        const char* suffix = i < 24   ? "kMixFader/kFader"
                             : i < 32 ? "kMatrixFader/kFader"
                                      : "kStereoFader/kFader";
        // Cells run mix, matrix, stereo, and each kind counts from 0 again: cell 25 gives channel
        // 1 and the address 01kMatrixFader/kFader.
        const int channel = i < 24 ? i : i < 32 ? i - 24 : i - 32;
        m_faderNotifiers.append(CSimpleNotifier_zel7a::Create(
            *memAPI, this, QString::asprintf("%02x", channel) + QLatin1String(suffix), 0,
            SLOT(handle_faderValueChange(int, CSimpleNotifier*)), nullptr, label));
    }
    postInitialize();
}

void outputGRMeterIEditorExtensions::handle_faderValueChange(int value, CSimpleNotifier* notifier) {
    // The cast is unchecked, so bind must go on passing a CLabelDisplay_zel7a as the user data.
    auto* label = notifier ? static_cast<CLabelDisplay_zel7a*>(notifier->userData()) : nullptr;
    IMemAPI* api = memAPI();
    if (!label || !api)
        return;
    QString text;
    api->MAPI_valueText(0, kFaderLevelTexts, &text, nullptr, value, false, 0, 0);
    label->setText(outputGRLevelText(text));
}

ZEL7A_ADDON_FACTORY(outputGRMeterAddOn)
