// The selected-channel add-on's own helpers, without a host.
#include "addons/selectedChannel/SelectedChannelData.h"

#include <gtest/gtest.h>

using NSSelectedChannel::EqFreqEditTextPreprocessor;

namespace {

TEST(EqFreqEditText, KilohertzBecomeHertzAndOtherTextStaysAsTyped) {
    const struct {
        const char* typed;
        const char* text;
        const char* format;
    } cases[] = {
        {"1.2kHz", "1200", "%.0f"},
        {"10 kHz", "10000", "%.0f"},
        {"800", "800", "%.1f"},
        {"abckHz", "abckHz", "%.1f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QString text = QLatin1String(c.typed);
        QString format = QStringLiteral("%.1f");
        EqFreqEditTextPreprocessor hook;
        hook.preprocess(text, format);
        EXPECT_EQ(text, QLatin1String(c.text));
        EXPECT_EQ(format, QLatin1String(c.format));
    }
}

TEST(SendAddresses, LevelAndPanTextsByPair) {
    EXPECT_EQ(NSSelectedChannel::sendLevelAddress(1),
              QStringLiteral("FEkInputToMix/kMix3Level;18FEkMixToMatrixLevel/kToMatrix3Level;08FE;"
                             "04FEkStereoToMatrixLevel/kToMatrix3Level"));
    EXPECT_EQ(NSSelectedChannel::sendPanAddress(0),
              QStringLiteral("FEkInputToMixPan/kMix0102Pan;18FEkMixToMatrixPan/kToMatrixPan0102;08FE;"
                             "04FEkStereoToMatrixPan/kToMatrixPan0102"));
    EXPECT_EQ(NSSelectedChannel::sendLevelAddress(11), QStringLiteral("FEkInputToMix/kMix23Level;18FE;08FE;04FE"));
    EXPECT_EQ(NSSelectedChannel::sendPanAddress(11), QStringLiteral("FEkInputToMixPan/kMix2324Pan"));
    EXPECT_EQ(NSSelectedChannel::faderMeterPoint(5), nullptr);
}

} // namespace
