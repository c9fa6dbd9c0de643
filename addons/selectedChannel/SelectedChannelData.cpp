/*
 * Builds the address texts for a send pair's dial and for the fader meter, hands out the two fixed
 * identifiers, and rewrites a typed kHz frequency as plain hertz. The functions share no state and
 * need no call order. Each address text joins alternatives with semicolons, so a change to one
 * alternative must leave the separators and prefixes of the others intact.
 */
#include "addons/selectedChannel/SelectedChannelData.h"

namespace NSSelectedChannel {

const X_GUID_zel7a& selectedChannelGuid() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const X_GUID_zel7a guid(0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2,
                                   0x2B);
    return guid;
}

const X_GUID_zel7a& pairingDialogGuid() {
    static const X_GUID_zel7a guid(0x86188FFD, 0x1AD8, 0x4BC1, 0x92, 0xB0, 0xB3, 0x9A, 0x68, 0x9E, 0xBF,
                                   0xC7);
    return guid;
}

QString sendLevelAddress(int pair) {
    // Pair 0 gives send 1 and pair 3 gives send 7, the last with matrix names; from pair 4 (send
    // 9) the other prefixes stay bare.
    const int send = 2 * pair + 1;
    if (pair < 4)
        return QStringLiteral("FEkInputToMix/kMix%1Level;18FEkMixToMatrixLevel/kToMatrix%1Level;08FE;"
                              "04FEkStereoToMatrixLevel/kToMatrix%1Level")
            .arg(send);
    return QStringLiteral("FEkInputToMix/kMix%1Level;18FE;08FE;04FE").arg(send);
}

QString sendPanAddress(int pair) {
    // Both numbers are padded to two digits: pair 0 gives "0102", pair 4 gives "0910".
    const QString sends = QStringLiteral("%1%2")
                              .arg(2 * pair + 1, 2, 10, QLatin1Char('0'))
                              .arg(2 * pair + 2, 2, 10, QLatin1Char('0'));
    if (pair < 4)
        return QStringLiteral("FEkInputToMixPan/kMix%1Pan;18FEkMixToMatrixPan/kToMatrixPan%1;08FE;"
                              "04FEkStereoToMatrixPan/kToMatrixPan%1")
            .arg(sends);
    return QStringLiteral("FEkInputToMixPan/kMix%1Pan").arg(sends);
}

const char* faderMeterPoint(int point) {
    static const char* const points[] = {
        "FEkMeterInputRaw/kMeterInPreAtt;18FEkMeterMixRaw/kMeterOutPreEQ;08FEkMeterMatrixRaw/kMeterOutPreEQ;"
        "04FEkMeterStereoRaw/kMeterOutPreEQ;",
        "FEkMeterInputRaw/kMeterInPreGate;18FEkMeterMixRaw/kMeterOutPreFader;08FEkMeterMatrixRaw/kMeterOutPreFader;"
        "04FEkMeterStereoRaw/kMeterOutPreFader;",
        "FEkMeterInputRaw/kMeterInPreFader;18FEkMeterMixRaw/kMeterOutPostFader;"
        "08FEkMeterMatrixRaw/kMeterOutPostFader;04FEkMeterStereoRaw/kMeterOutPostFader;",
        "FEkMeterInputRaw/kMeterInPostFader;18FEkMeterMixRaw/kMeterOutPostOn;08FEkMeterMatrixRaw/kMeterOutPostOn;"
        "04FEkMeterStereoRaw/kMeterOutPostOn;",
        "FEkMeterInputRaw/kMeterInPostOn;18FEkMeterMixRaw/kMeterOutPostDelay;08FEkMeterMatrixRaw/kMeterOutPostDelay;"
        "04FEkMeterStereoRaw/kMeterOutPostDelay;",
    };
    // The bound must follow the table's length if a point is added.
    return point >= 0 && point < 5 ? points[point] : nullptr;
}

void EqFreqEditTextPreprocessor::preprocess(QString& text, QString& format) {
    // The search is case-sensitive; without "kHz" both text and format stay as they came.
    const int unit = text.indexOf(QLatin1String("kHz"));
    if (unit < 0)
        return;
    // Text before the unit that is no number counts as 0: the editor opens
    // on "0" and the typed number goes to the dial as any other does.
    const double kiloHertz = text.left(unit).toDouble();
    // "1.2kHz" becomes 1.2 * 1000, written "1200" without decimals, and the format changes to
    // match.
    text = QString::asprintf("%.0f", kiloHertz * 1000.0);
    format = QStringLiteral("%.0f");
}

} // namespace NSSelectedChannel
