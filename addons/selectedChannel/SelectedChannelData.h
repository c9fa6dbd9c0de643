// The selected-channel add-on's fixed data: class identifiers, the texts the
// window addresses its controls with, and the hook that reads typed EQ
// frequencies.
#pragma once

#include "platform/utilities/X_GUID_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"

#include <QString>

namespace NSSelectedChannel {

// 95304B36-33F5-4803-B8D7-8DFFC9E2C22B: this add-on.
const X_GUID_zel7a& selectedChannelGuid();
// 86188FFD-1AD8-4BC1-92B0-B39A689EBFC7: the pairing dialog's add-on.
const X_GUID_zel7a& pairingDialogGuid();

// Object names of the send grid's pair buttons ("%1" the send).
inline constexpr char kPairButtonPattern[] = "pair_button_%1";

// The selected channel on the console, and the range the window steps it in.
inline constexpr char kSelectedChannelAddress[] = "00kBackupKeySelect/kKeySelectSelCh";
inline constexpr int kLastChannel = 99;

// Channel kinds (bits), by strip channel number.
enum ChannelKind {
    kInputKind = 1,       // input channels 1 to 48
    kInputHighKind = 2,   // input channels 49 to 56
    kStereoInputKind = 4, // the stereo inputs
    kMixKind = 8,
    kMatrixKind = 16,
    kStereoKind = 32,
    kAnyInput = kInputKind | kInputHighKind | kStereoInputKind,
};
// First strip channel of the mix buses, matrices and stereo channels.
inline constexpr int kFirstMix = 64;
inline constexpr int kFirstMatrix = 88;
inline constexpr int kFirstStereo = 96;

// The balance element of the output kinds, after a two-hex-digit channel.
inline constexpr char kMixBalance[] = "kMixBalance/kBalance";
inline constexpr char kMatrixBalance[] = "kMatrixBalance/kBalance";
inline constexpr char kStereoBalance[] = "kStereoBalance/kBalance";

// Send pair p (sends 2p + 1 and 2p + 2): the first dial's address when
// the pair is apart (level) and when it is paired (pan).
QString sendLevelAddress(int pair);
QString sendPanAddress(int pair);

// The fader meter's address for meter point 0 to 4 (null beyond).
const char* faderMeterPoint(int point);

// The two images of a send knob and the large pan knob.
inline constexpr char kSendKnobApart[] = "orv3_slch_knb_mix_left.png";
inline constexpr char kSendKnobPaired[] = "kelv_slch_knb_center_red.png";
inline constexpr char kSendKnobPairedWide[] = "orv3_slch_knb_center_eq_71plusdisabled.png";

// Turns "1.2kHz" typed into an EQ frequency label into 1200 Hz.
class EqFreqEditTextPreprocessor : public CLabelDisplay_zel7a::CEditTextPreprocessor {
public:
    void preprocess(QString& text, QString& format) override;
};

} // namespace NSSelectedChannel
