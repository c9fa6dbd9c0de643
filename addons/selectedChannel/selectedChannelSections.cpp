// The behaviour of the gate, compressor, equaliser, delay and group sections
// of the selected-channel window: the EQ band sets (1 to 4 or 5 to 8) and
// the outer band types, the EQ reset, the dynamics display variants, the
// key-in source lists, the DCA and mute group rows and the recall-safe link
// to the head amplifier's converter.
#include "addons/selectedChannel/SelectedChannelData.h"
#include "addons/selectedChannel/selectedChannel.h"

#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/PendingTarget.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QCoreApplication>
#include <QFrame>
#include <QMessageBox>

namespace NSSelectedChannel {

namespace {

QString trText(const char* text) {
    if (!QCoreApplication::instance())
        return QString::fromLatin1(text);
    return QCoreApplication::translate("selectedChannel", text);
}

// A band's element text for all four kinds ("lower", bands 1 to 4) or for
// mix buses and stereo outputs only ("upper", bands 5 to 8).
QString bandAddress(const char* element, int band) {
    const QString e = QString::fromLatin1(element).arg(band);
    if (band <= 4)
        return QStringLiteral("FEkInputEQ/%1;18FEkMixEQ/%1;08FEkMatrixEQ/%1;04FEkStereoEQ/%1").arg(e);
    return QStringLiteral("FEkInputEQ;18FEkMixEQ/%1;08FEkMatrixEQ;04FEkStereoEQ/%1").arg(e);
}

const char kEQUpperAddress[] = "00kBackupKeySelect/kKeySelectEQUpper";

bool eightBandChannel(int channel) {
    return (channel >= kFirstMix && channel < kFirstMatrix) ||
           (channel >= kFirstStereo && channel <= kLastChannel);
}

// Resolves namedAddress at channel into address; false when it names
// nothing there.
bool resolveAt(IMemAPI& api, const QString& namedAddress, int channel, IMemAPI::TSingleBaseAddress& address) {
    CSimpleNotifier_zel7a notifier(nullptr, nullptr);
    notifier.setNamedAddress(namedAddress);
    api.MAPI_bindProxy(&notifier, channel);
    if (!notifier.memAPIReady())
        return false;
    address.element = notifier.element;
    address.parameter = notifier.parameter;
    address.channel = notifier.channel;
    return true;
}

int maskOf(COnOffButton_zel7a* const (&buttons)[8]) {
    int mask = 0;
    for (int i = 0; i < 8; ++i)
        if (buttons[i]->isChecked())
            mask |= 1 << i;
    return mask;
}

} // namespace

bool selectedChannel::upperBandsActive() {
    IMemAPI* api = memAPI();
    if (!api || !eightBandChannel(currentChannel()))
        return false;
    return valueOf(QLatin1String(kEQUpperAddress), 0) != 0;
}

void selectedChannel::updateEightBand(bool eightBand) {
    addressBands(eightBand && valueOf(QLatin1String(kEQUpperAddress), 0) != 0);
}

void selectedChannel::setEightBand(bool upper) {
    addressBands(upper);
    applyOuterBandTypes(upper);
}

void selectedChannel::addressBands(bool upper) {
    const int first = upper ? 5 : 1;
    for (int i = 0; i < 4; ++i) {
        readdressProxy(eqQ[i], bandAddress("kEQ%1Q", first + i));
        readdressProxy(eqF[i], bandAddress("kEQ%1F", first + i));
        if (i < 3)
            readdressProxy(eqG[i], bandAddress("kEQ%1G", first + i));
    }
    if (upper) {
        readdressProxy(eqShelfLow, bandAddress("kEQ%1Type", 5));
        readdressProxy(eqHPF, bandAddress("kEQ%1Type", 5));
        readdressProxy(eqShelfHigh, bandAddress("kEQ%1Type", 8));
        readdressProxy(eqLPF, bandAddress("kEQ%1Type", 8));
    } else {
        readdressProxy(eqShelfLow, bandAddress("kEQ%1Type", 1));
        readdressProxy(
            eqHPF,
            QStringLiteral("FEkInputEQ;18FEkMixEQ/kEQ1Type;08FEkMatrixEQ/kEQ1Type;04FEkStereoEQ/kEQ1Type"));
        readdressProxy(eqShelfHigh, bandAddress("kEQ%1Type", 4));
        readdressProxy(eqLPF, bandAddress("kEQ%1Type", 4));
    }
    eqBandHigh->setVisible(upper);
}

void selectedChannel::applyOuterBandTypes(bool upper) {
    CSimpleNotifier_zel7a* high = upper ? m_band8Type : m_band4Type;
    CSimpleNotifier_zel7a* low = upper ? m_band5Type : m_band1Type;
    if (!high || !low)
        return;
    upperEQTypeChanged(high->getValue());
    lowerEQTypeChanged(low->getValue());
}

void selectedChannel::upperModeChanged(int value) {
    if (eightBandChannel(currentChannel()))
        setEightBand(value == 1);
}

void selectedChannel::outerBandTypeChanged(int type, int band, bool lower) {
    if (!memAPI())
        return;
    const bool upper = upperBandsActive();
    const int number = upper ? band + 4 : band;
    CDial_zel7a* q = lower ? eqQ[0] : eqQ[3];
    CLabelDisplay_zel7a* qLabel = lower ? eqQDisplay[0] : eqQDisplay[3];
    CDial_zel7a* gain = lower ? eqG[0] : eqG[3];
    // The shelf enables follow the band type (on for a shelf); a pass
    // filter then takes the Q away as well.
    const auto shelfEnabled = [&](int on) { lower ? eqShelfLowEnabled(on) : eqShelfHighEnabled(on); };
    switch (type) {
    case 0:
    case 1:
        shelfEnabled(type);
        readdressProxy(gain, bandAddress("kEQ%1G", number));
        gain->changeAltAddressMode(false);
        break;
    case 2:
        shelfEnabled(0);
        q->setEnabled(false);
        qLabel->setEnabled(false);
        readdressProxy(gain, bandAddress(lower ? "kEQ%1HPFOn" : "kEQ%1LPFOn", number));
        gain->changeAltAddressMode(true);
        break;
    default:
        break;
    }
    gain->emitValueChanges(true);
}

bool selectedChannel::drivesShownBand(const QObject* notifier) {
    // The types of bands 4 and 8 reach one slot, those of 1 and 5 the other;
    // the controls show one band of each pair, and only its type may move
    // them (band 4 turning low-pass must not put band 8's gain on a key).
    if (notifier == m_band4Type || notifier == m_band1Type)
        return !upperBandsActive();
    if (notifier == m_band8Type || notifier == m_band5Type)
        return upperBandsActive();
    return true;
}

void selectedChannel::upperEQTypeChanged(int type) {
    if (drivesShownBand(sender()))
        outerBandTypeChanged(type, 4, false);
}

void selectedChannel::lowerEQTypeChanged(int type) {
    if (drivesShownBand(sender()))
        outerBandTypeChanged(type, 1, true);
}

// A shelf has no Q but keeps its frequency: the frequency label stays
// enabled so that the shelf's frequency can still be typed.
void selectedChannel::eqShelfLowEnabled(int on) {
    eqQ[0]->setEnabled(on == 0);
    eqQDisplay[0]->setEnabled(on == 0);
}

void selectedChannel::eqShelfHighEnabled(int on) {
    eqQ[3]->setEnabled(on == 0);
    eqQDisplay[3]->setEnabled(on == 0);
}

void selectedChannel::resetEQ() {
    // The question is about the channel shown now: the answer flattens that
    // one, and a re-target while it is open cancels it.
    IMemAPI* api = memAPI();
    NSControls::PendingAddress asked;
    IMemAPI::TSingleBaseAddress flat;
    if (api &&
        resolveAt(*api,
                  QStringLiteral(
                      "FEkInputEQ/kEQFlat;18FEkMixEQ/kEQFlat;08FEkMatrixEQ/kEQFlat;04FEkStereoEQ/kEQFlat"),
                  currentChannel(), flat))
        asked = {api, flat.element, flat.parameter, flat.channel};
    const NSControls::PendingTarget question(this, asked, NSControls::PendingTarget::Kind::Question);
    const QMessageBox::StandardButton answer = NS_Utilities::userPrompts().message(
        QMessageBox::Question, this, trText("Confirmation"), trText("Reset EQ Gains?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The console flattens the gains and answers with their new values. (A
    // window closed meanwhile has cancelled the question.)
    if (answer == QMessageBox::Yes && !question.cancelled())
        question.write(1, memAPI());
}

void selectedChannel::compModeChanged(int type) {
    const bool t = type == 2 || type == 3;
    compGain->setTableId(t ? 7 : 1000);
    compKnee->setTableId(t ? 1001 : 8);
    kneeWidthDisplay->setValue(t ? 1 : 0);
    for (CDial_zel7a* dial : {compGain, compKnee}) {
        dial->emitValueChanges(false);
        dial->update();
    }
}

void selectedChannel::filterModeChanged(int type) {
    gateFIlterQ->setVisible(type == 2);
    gateFilterQDisplay->setVisible(type == 2);
}

void selectedChannel::handleGateMeterOnOff(int on) {
    gateGRMeter->setEnabled(on != 0);
}

void selectedChannel::handleCompMeterOnOff(int on) {
    compGRMeter->setEnabled(on != 0);
}

void selectedChannel::fillKeyInPopup(CPopup_zel7a* popup, int c, bool pairMode) {
    QString labels = trText("SELF PRE EQ;SELF POST EQ;MIX21;MIX22;MIX23;MIX24");
    const QString channelEntry = trText(";CH%1 POST EQ");
    if (c >= 0 && c < 48) {
        if (!pairMode) {
            const int base = c / 8 * 8;
            for (int n = base + 1; n <= base + 8; ++n)
                labels += channelEntry.arg(n);
        } else {
            const int block = c / 8;
            for (int j = 4 * block + 1; j <= 4 * block + 4; ++j)
                labels += channelEntry.arg(j) + channelEntry.arg(j + 24);
        }
    } else if (c >= 48 && c < kFirstMix) {
        for (int n = 1; n <= 4; ++n)
            labels += trText(";STIN%1L POST EQ").arg(n) + trText(";STIN%1R POST EQ").arg(n);
    } else if (c >= kFirstMix && c < kFirstMatrix) {
        const int base = (c - kFirstMix) / 12 * 12;
        for (int n = base + 1; n <= base + 12; ++n)
            labels += trText(";MIX%1 POST EQ").arg(n);
    } else if (c >= kFirstMatrix && c <= kLastChannel) {
        for (int n = 1; n <= 8; ++n)
            labels += trText(";MTRX%1 POST EQ").arg(n);
        labels += trText(";ST AL POST EQ;ST AR POST EQ;ST BL POST EQ;ST BR POST EQ");
    }
    popup->setLabels(labels);
}

void selectedChannel::connectDCAButtons(IMemAPI* api) {
    for (COnOffButton_zel7a* button : dcaButtons)
        connect(button, &QAbstractButton::clicked, this, &selectedChannel::syncDCAGroup,
                Qt::UniqueConnection);
    if (api)
        m_dcaNotifier = CSimpleNotifier_zel7a::Create(
            *api, this,
            QStringLiteral("FEkInputDCA/kDCAAssign;18FEkMixDCA/kDCAAssign;08FEkMatrixDCA/kDCAAssign;"
                           "04FEkStereoDCA/kDCAAssign"),
            0, SLOT(DCAMuteGroupChanged(int)));
}

void selectedChannel::connectMuteButtons(IMemAPI* api) {
    for (COnOffButton_zel7a* button : muteButtons)
        connect(button, &QAbstractButton::clicked, this, &selectedChannel::syncMuteGroup,
                Qt::UniqueConnection);
    if (api)
        m_muteNotifier = CSimpleNotifier_zel7a::Create(
            *api, this,
            QStringLiteral("FEkInputMute/kMuteAssign;18FEkMixGroup/kMuteAssign;08FEkMatrixGroup/kMuteAssign;"
                           "04FEkStereoGroup/kMuteAssign"),
            0, SLOT(MuteGroupChanged(int)));
}

void selectedChannel::applyGroupMask(COnOffButton_zel7a* const (&buttons)[8], int mask) {
    for (int i = 0; i < 8; ++i)
        buttons[i]->setChecked(mask & (1 << i));
}

void selectedChannel::writeGroupMask(COnOffButton_zel7a* const (&buttons)[8],
                                     CSimpleNotifier_zel7a* notifier) {
    IMemAPI* api = memAPI();
    // The notifier follows the window's channel: its address is the
    // channel kind's group parameter of the local channel.
    if (!api || !notifier || !notifier->memAPIReady() || !channelKind(unsigned(currentChannel())))
        return;
    api->MAPI_save4undo(notifier);
    api->MAPI_setValue(notifier->element, notifier->parameter, notifier->channel, maskOf(buttons),
                       api->MAPI_dirtyMaskAll(nullptr), 1);
}

void selectedChannel::DCAMuteGroupChanged(int mask) {
    applyGroupMask(dcaButtons, mask);
}

void selectedChannel::MuteGroupChanged(int mask) {
    applyGroupMask(muteButtons, mask);
}

void selectedChannel::syncDCAGroup() {
    writeGroupMask(dcaButtons, m_dcaNotifier);
}

void selectedChannel::syncMuteGroup() {
    writeGroupMask(muteButtons, m_muteNotifier);
}

void selectedChannel::linkConverterRecallSafe(int channel, bool on) {
    IMemAPI* api = memAPI();
    // The converter module; asked with parameter 0 it answers the unit as
    // the channel and the unit's input as the parameter.
    IMemAPI::TSingleBaseAddress module;
    if (!resolveAt(*api, QStringLiteral("00kHX716/kHX716Type"), 0, module))
        return;
    bool notFound = true;
    IMemAPI::TSingleBaseAddress converter;
    api->MAPI_getHX716FromInpatch(module.element, 0, short(channel), &notFound, &converter, nullptr);
    if (notFound)
        return;
    // One recall safe per converter input: input l of unit h is channel
    // l + 8 h of the module (beyond the strip numbering, so addressed by
    // number once the module is known).
    IMemAPI::TSingleBaseAddress safe;
    if (resolveAt(*api, QStringLiteral("00kSetupRecallSafeHA/kRecallSafeOn"), 0, safe))
        api->MAPI_setValue(safe.element, safe.parameter, short(converter.parameter + 8 * converter.channel),
                           on ? 1 : 0, api->MAPI_dirtyMaskAll(nullptr), 1);
}

void selectedChannel::delayRecallToggled(bool on) {
    const int c = currentChannel();
    if (!memAPI() || !channelProxy() || c < 0 || c >= 48)
        return;
    if (valueOf(QStringLiteral("FEkSetupPreferenceByte/kPreference"), 7) != 1)
        return;
    linkConverterRecallSafe(c, on);
    if (valueOf(QStringLiteral("FEkInputPair/kPair"), c) == 1)
        linkConverterRecallSafe(c ^ 1, on);
}

} // namespace NSSelectedChannel
