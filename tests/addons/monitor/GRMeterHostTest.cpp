// The output gain-reduction meter window in the host: 36 meters on their
// channels, the fader level under each and the pair lamps.
#include "MonitorHostSupport.h"

#include "console/model/map/MapNumbers.h"
#include "tests/addons/support/ArtCaptions.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QTest>

using namespace monitor_test;
namespace map = NSMapModule;
namespace param = NSMapParam;

namespace {

const QStringList kMenuPath{QStringLiteral("Other Windows"), QStringLiteral("Output GR Meter")};

class GRMeterHost : public MonitorHost {
protected:
    QWidget* open() {
        QWidget* window = openFromMenu(kMenuPath);
        EXPECT_TRUE(window && window->inherits("outputGRMeter"));
        return window && window->inherits("outputGRMeter") ? window : nullptr;
    }
    static CMeter_zel7a* meter(QWidget* window, int n) {
        return window->findChild<CMeter_zel7a*>(QStringLiteral("outgr_meter%1").arg(n));
    }
    // The fader value whose table text is text (-1 when none).
    int faderValueOf(const QString& text) {
        for (int value = 0; value < 1024; ++value) {
            QString shown;
            host->memAPI()->MAPI_valueText(0, 3, &shown, nullptr, value, false, 0, 0);
            if (shown == text)
                return value;
        }
        return -1;
    }
};

TEST_F(GRMeterHost, OpensFromTheOtherWindowsEntryWithThirtySixMetersOnTheirChannels) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("METER"));
    EXPECT_EQ(window->size(), QSize(703, 577));
    EXPECT_EQ(window->findChildren<CMeter_zel7a*>().size(), 36);
    EXPECT_EQ(window->findChildren<StateDisplayWidget_zel7a*>().size(), 16);
    const struct {
        int n;
        const char* address;
    } cells[] = {
        {1, "00kMeterMixRaw/kMeterOutCompGR"},     {11, "0akMeterMixRaw/kMeterOutCompGR"},
        {24, "17kMeterMixRaw/kMeterOutCompGR"},    {25, "00kMeterMatrixRaw/kMeterOutCompGR"},
        {32, "07kMeterMatrixRaw/kMeterOutCompGR"}, {36, "03kMeterStereoRaw/kMeterOutCompGR"},
    };
    for (const auto& cell : cells) {
        ASSERT_NE(meter(window, cell.n), nullptr) << cell.n;
        EXPECT_EQ(meter(window, cell.n)->namedAddress(), QLatin1String(cell.address)) << cell.n;
    }
    goOnline();
    consoleSets(map::kMixPair, param::kMixPair::kPair, 0, 1);
    consoleSets(map::kMixFader, param::kMixFader::kFader, 3, 800);
    QTest::qWait(50);
    savePictures(window, QStringLiteral("output_gr_meter"));
}

TEST_F(GRMeterHost, TheConsolesMeterDataForMixElevenMovesMeterElevenOnly) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    goOnline();
    ASSERT_TRUE(test_support::processUntil([&] { return peer->metersRequested(); }));
    const auto send = [&](int code) {
        SysexBytes values(48, 0);
        values[20] = std::uint8_t(code >> 7 & 0x7F);
        values[21] = std::uint8_t(code & 0x7F);
        return peer->sendMeterData(1, param::kMeterMixRaw::kMeterOutCompGR, 0, values);
    };
    const auto shown = [&] {
        QList<QRect> out;
        for (int n = 1; n <= 36; ++n)
            out << meter(window, n)->litRect();
        return out;
    };
    // Every meter shows a block once meter eleven shows its value: the first block sets them all
    // to 0 (which lights a GR meter fully), the second moves eleven to 6000.
    const QRect idle = meter(window, 11)->litRect();
    ASSERT_TRUE(send(0));
    ASSERT_TRUE(test_support::processUntil([&] { return meter(window, 11)->litRect() != idle; }));
    const QList<QRect> before = shown();
    ASSERT_TRUE(send(6000));
    ASSERT_TRUE(test_support::processUntil([&] { return meter(window, 11)->litRect() != before[10]; }));
    const QList<QRect> after = shown();
    for (int n = 1; n <= 36; ++n)
        if (n != 11) {
            EXPECT_EQ(after[n - 1], before[n - 1]) << n;
        }
    savePictures(window, QStringLiteral("output_gr_meter_mix11"));
}

// The background names every meter's channel under it and its group above
// it, and its dB scale marks sit where a meter lights down to at that level.
TEST_F(GRMeterHost, TheBackgroundNamesTheChannelsAndItsScaleMatchesTheMeters) {
    const QList<NSArtGen::Caption> captions =
        art_captions::of(QStringLiteral("outputGRMeter_addon"), QStringLiteral("orv3_metr_bak_outgr.png"));
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    QWidget* base = window->findChild<QWidget*>(QStringLiteral("outgr_base"));
    ASSERT_NE(base, nullptr);
    const auto place = [&](CMeter_zel7a* m) { return QRect(m->mapTo(base, QPoint(0, 0)), m->size()); };
    for (int n = 1; n <= 36; ++n) {
        SCOPED_TRACE(n);
        const QRect at = place(meter(window, n));
        const QString name = n <= 24   ? QString::number(n)
                             : n <= 32 ? QString::number(n - 24)
                                       : QStringList{"A L", "A R", "B L", "B R"}.at(n - 33);
        const QString group = n <= 8    ? QStringLiteral("MIX 1-8")
                              : n <= 16 ? QStringLiteral("MIX 9-16")
                              : n <= 24 ? QStringLiteral("MIX 17-24")
                              : n <= 32 ? QStringLiteral("MATRIX 1-8")
                                        : QStringLiteral("STEREO");
        // Numbers below the level labels, at the height of the pair lamps.
        const int numbers = n <= 24 ? 287 : 557;
        EXPECT_EQ(art_captions::at(captions, QPointF(at.center().x(), numbers)), name);
        EXPECT_EQ(art_captions::at(captions, QPointF(at.center().x(), at.top() - 14)), group);
    }

    // The console sends each scale mark's level to mix 8 and stereo A L: the
    // lit bars end level with the marks written beside them.
    goOnline();
    ASSERT_TRUE(test_support::processUntil([&] { return peer->metersRequested(); }));
    const struct {
        const char* text;
        int code; // gain: 4095 none
    } marks[] = {{"0", 4095},   {"-3", 3946},  {"-6", 3840}, {"-10", 3651},
                 {"-20", 3225}, {"-30", 2819}, {"-40", 2375}};
    for (const auto& mark : marks) {
        SCOPED_TRACE(mark.text);
        SysexBytes mix(48, 0);
        mix[14] = std::uint8_t(mark.code >> 7 & 0x7F);
        mix[15] = std::uint8_t(mark.code & 0x7F);
        SysexBytes stereo(8, 0);
        stereo[0] = mix[14];
        stereo[1] = mix[15];
        ASSERT_TRUE(peer->sendMeterData(1, param::kMeterMixRaw::kMeterOutCompGR, 0, mix));
        ASSERT_TRUE(peer->sendMeterData(3, param::kMeterStereoRaw::kMeterOutCompGR, 0, stereo));
        for (int n : {8, 33}) {
            CMeter_zel7a* m = meter(window, n);
            const int lit = m->litRect().height();
            // The scale beside the meter: right of mix 8, left of stereo A L.
            const QRect at = place(m);
            const int x = n == 8 ? at.right() + 16 : at.left() - 20;
            ASSERT_TRUE(test_support::processUntil([&] {
                const QRect bar = m->litRect();
                return art_captions::at(captions, QPointF(x, at.top() + bar.height() - 1)) ==
                       QLatin1String(mark.text);
            })) << n
                << ": lit " << m->litRect().height() << " (was " << lit << ")";
        }
    }
    savePictures(window, QStringLiteral("output_gr_meter_scale"));
}

TEST_F(GRMeterHost, LevelLabelsCutTheFaderTextAndTheMatrixLampFollowsItsPair) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    goOnline();
    auto* label = window->findChild<CLabelDisplay_zel7a*>(QStringLiteral("outgr_level1"));
    ASSERT_NE(label, nullptr);
    const struct {
        int value; // -1: the value of text
        const char* text;
        QString shown;
    } rows[] = {
        {0, nullptr, QString()},
        {-1, "0.00dB", QStringLiteral("0.0")},
        {-1, "10.00dB", QStringLiteral("10.0")},
        {-1, "-44.60dB", QStringLiteral("-44.6")},
        {-1, "-138.0dB", QStringLiteral("-138.")},
    };
    for (const auto& row : rows) {
        const int value = row.value >= 0 ? row.value : faderValueOf(QLatin1String(row.text));
        SCOPED_TRACE(row.text ? row.text : "lowest");
        ASSERT_GE(value, 0);
        consoleSets(map::kMixFader, param::kMixFader::kFader, 0, value);
        // The lowest step: the sign and the infinity character, as the label
        // shows that text.
        QString expected = row.shown;
        if (!row.text) {
            QString lowest;
            host->memAPI()->MAPI_valueText(0, 3, &lowest, nullptr, 0, false, 0, 0);
            ASSERT_EQ(lowest.size(), 4);
            EXPECT_EQ(lowest.left(2), QStringLiteral("-") + QChar(0x20AC));
            CLabelDisplay_zel7a probe(nullptr, nullptr);
            probe.setText(lowest.left(2));
            expected = probe.text();
        }
        EXPECT_TRUE(test_support::processUntil([&] { return label->text() == expected; }))
            << label->text().toStdString();
    }

    // Matrix lamp 2 shows the pairing of matrix channels 3 and 4 (channel 2);
    // the bound lamp keeps its resolved address.
    QList<StateDisplayWidget_zel7a*> lamps;
    for (StateDisplayWidget_zel7a* lamp :
         window->findChildren<StateDisplayWidget_zel7a*>(QStringLiteral("outgr_state1")))
        if (lamp->element == map::kMatrixPair && lamp->channel == 2)
            lamps << lamp;
    ASSERT_EQ(lamps.size(), 1);
    for (int paired : {1, 0}) {
        consoleSets(map::kMatrixPair, param::kMatrixPair::kPair, 2, paired);
        EXPECT_TRUE(test_support::processUntil([&] { return lamps[0]->value() == paired; })) << paired;
    }
}

} // namespace

namespace {

// Quitting with both windows open (the fixture shuts the host down) leaves
// nothing behind for the address sanitizer.
TEST_F(MonitorHost, QuitsWithTheCueSoloAndGRMeterWindowsOpen) {
    QWidget* cueSolo = openFromMenu({QStringLiteral("Monitor"), QStringLiteral("Cue/Solo")});
    QWidget* meters = openFromMenu({QStringLiteral("Other Windows"), QStringLiteral("Output GR Meter")});
    ASSERT_NE(cueSolo, nullptr);
    ASSERT_NE(meters, nullptr);
    goOnline();
    QTest::qWait(50);
}

} // namespace
