#include "addons/mainLayer/LayerIEditorExtensions.h"

#include "addons/common/StripParts.h"
#include "addons/mainLayer/LayerAddOn.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CSelectButton_zel7a.h"

namespace mainlayer {

namespace {

// The console settings the window follows (channel 0 of each).
const char kPairModeAddress[] = "00kSetupPairMode/kPairMode";
const char kSurroundModeAddress[] = "00kSceneSurroundMode/kSurroundMode";
const char kSurroundGroupAddress[] = "00kSetupSurrBusGroup/kSurrBusGroup";

// The pairing mode in which the console orders its inputs in pairs.
constexpr int kPairedOrder = 1;
// Sends the surround handling decides on: MIX 1 to MIX 16.
constexpr int kSurroundSends = 16;

// Rebuilds a button's background for the channel it now shows. It is
// painted with the rest of the window once every strip shows its new channel.
void renewButton(COnOffButton_zel7a* button) {
    if (button) {
        button->updateErasePixmap(nullptr);
        button->update();
    }
}

} // namespace

LayerIEditorExtensions::LayerIEditorExtensions(IGenericEditorPluginInterface_zel7a* addOn, QWidget* parent,
                                               const char* name, int flags, int count, const QString& caption,
                                               int firstChannel)
    : TLayerWindow<CLayerChannel>(parent, name, flags, count, caption, firstChannel), m_addOn(addOn) {
    // chosen: the window's edge beside the strips in the strips' own colour.
    QPalette colours = viewport()->palette();
    colours.setColor(QPalette::Window, QColor(31, 32, 42));
    viewport()->setPalette(colours);
    viewport()->setAutoFillBackground(true);
}

LayerIEditorExtensions::~LayerIEditorExtensions() {
    releaseBindings();
}

QList<CLayerChannel*> LayerIEditorExtensions::channelStrips() const {
    return stripGroup() ? stripGroup()->strips() : QList<CLayerChannel*>();
}

long LayerIEditorExtensions::GetPrivateData(QVariant* out) {
    return layerPrivateData(out);
}

long LayerIEditorExtensions::SetPrivateData(const QVariant* in) {
    return setLayerPrivateData(in);
}

long LayerIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

void LayerIEditorExtensions::releaseBindings() {
    for (CLayerChannel* strip : channelStrips())
        if (CPopup_zel7a* popup = strip->patchPopup();
            popup && m_confirmations.contains(
                         dynamic_cast<NSPatchCommon::InPatchIConfirmUserAction*>(popup->userConfirmAction())))
            popup->setUserConfirmAction(nullptr);
    qDeleteAll(m_confirmations);
    m_confirmations.clear();
    // Each pointer is cleared before its notifier goes: a handler that runs
    // meanwhile finds no notifier to read.
    for (CSimpleNotifier_zel7a** notifier :
         {&m_pairingNotifier, &m_surroundModeNotifier, &m_surroundGroupNotifier}) {
        CSimpleNotifier_zel7a* gone = *notifier;
        *notifier = nullptr;
        delete gone;
    }
}

long LayerIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (memAPI == m_memAPI)
        return kAddOnOK;
    // Another memory API: what was installed for the old one goes first, so
    // that nothing stays bound to it or asks it.
    releaseBindings();
    m_memAPI = memAPI;
    if (!memAPI)
        return kAddOnOK;

    // The strips in the plain order; the pairing notifier below brings the
    // paired order when the console is in it. Listed once: finding them by
    // class name tests every control of every strip.
    const QList<CLayerChannel*> strips = channelStrips();
    QObjectList stripObjects(strips.cbegin(), strips.cend());
    attachStripsToMemAPI(memAPI, nullptr, firstChannel() - 1, 1, &stripObjects);
    m_pairingMode = 0;

    for (CLayerChannel* strip : strips) {
        CPopup_zel7a* popup = strip->patchPopup();
        auto* confirmation = new NSPatchCommon::InPatchIConfirmUserAction(memAPI, this, popup);
        m_confirmations.append(confirmation);
        if (popup)
            popup->setUserConfirmAction(confirmation);
    }

    m_pairingNotifier = CSimpleNotifier_zel7a::Create(*memAPI, this, QLatin1String(kPairModeAddress), 0,
                                                      SLOT(handle_pairingModeChange(int)));
    m_surroundModeNotifier = CSimpleNotifier_zel7a::Create(*memAPI, this, QLatin1String(kSurroundModeAddress),
                                                           0, SLOT(handle_surrModeChange(int)));
    m_surroundGroupNotifier = CSimpleNotifier_zel7a::Create(
        *memAPI, this, QLatin1String(kSurroundGroupAddress), 0, SLOT(handle_surrBusAllocChange(int)));
    return kAddOnOK;
}

void LayerIEditorExtensions::handle_pairingModeChange(int mode) {
    if (!m_memAPI || mode == m_pairingMode)
        return;
    m_pairingMode = mode;
    if (!stripGroup())
        return;
    int channel = firstChannel() - 1;
    int step = 1;
    if (mode == kPairedOrder) {
        step = 2;
        if (channel > kStripsPerWindow - 1)
            channel = 1;
    }
    for (CLayerChannel* strip : channelStrips()) {
        m_memAPI->MAPI_bindChildProxies(strip, short(channel));
        // The +48V switch and the gain follow the converter behind the new
        // channel's patch.
        renewButton(strip->phantomButton());
        const QWidget* dial = strip->gainDial();
        const bool enabled = dial && !dial->testAttribute(Qt::WA_Disabled);
        strip->changeEnabledStatus4gain(enabled);
        if (QWidget* label = strip->gainLabel())
            label->setEnabled(enabled);
        renewButton(strip->selectButton());
        channel += step;
    }
}

void LayerIEditorExtensions::handle_surrModeChange(int mode) {
    if (!m_surroundGroupNotifier)
        return;
    fixSurroundSends(mode, m_surroundGroupNotifier->getValue());
}

void LayerIEditorExtensions::handle_surrBusAllocChange(int group) {
    if (!m_surroundModeNotifier)
        return;
    fixSurroundSends(m_surroundModeNotifier->getValue(), group);
}

void LayerIEditorExtensions::fixSurroundSends(int mode, int group) {
    int first = kSurroundSends;
    int count = 0;
    if (mode != 0) {
        first = group != 0 ? 8 : 0;
        count = NSStripParts::surroundBusCount(mode);
    }
    for (CLayerChannel* strip : channelStrips()) {
        CCompositeAux_zel7a* sends = strip->sends();
        if (!sends)
            continue;
        sends->setFixed(false, 0, first);
        sends->setFixed(true, first, count);
        sends->setFixed(false, first + count, kSurroundSends - first - count);
    }
}

} // namespace mainlayer
