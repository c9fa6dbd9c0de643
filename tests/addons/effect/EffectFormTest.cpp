// The rack window's form on its own (no memory API): the tap tempo's
// arithmetic and the patch pop-ups' colours.

#include "addons/effect/EFFECT.h"
#include "tests/addons/support/ArtCaptions.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Taps at the given times (ms); the tempo each tap gave, -1 where none.
std::vector<int> tapsAt(const std::vector<qint64>& times) {
    EFFECT form(nullptr, nullptr, {});
    qint64 now = 0;
    form.setTapClock([&] { return now; });
    QSignalSpy spy(&form, &EFFECT::elapsedBPM);
    std::vector<int> out;
    for (qint64 t : times) {
        now = t;
        const auto before = spy.size();
        QMetaObject::invokeMethod(&form, "tapTime");
        out.push_back(spy.size() > before ? spy.last().at(0).toInt() : -1);
    }
    return out;
}

TEST(EffectForm, TapTempoAveragesTheLastThreeIntervals) {
    const struct {
        std::vector<qint64> taps;
        std::vector<int> tempos;
    } cases[] = {
        // 400, 500, 600 ms: 120; a further 600 ms: 500, 600, 600 give 105.
        {{1000, 1400, 1900, 2500, 3100}, {-1, 150, 133, 120, 105}},
        // 500, 500, 1000 ms: a single-precision mean, truncated: 89.
        {{0, 500, 1000, 2000}, {-1, 120, 120, 89}},
        // 2999 ms gives 20; a pause of 3000 ms starts a new series.
        {{0, 2999, 5999, 6499}, {-1, 20, -1, 120}},
        // A first tap, and a tap at the same moment, give nothing.
        {{100, 100, 600}, {-1, -1, 120}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tapsAt(c.taps), c.tempos);
}

TEST(EffectForm, PatchPopupColoursFollowTheValue) {
    EFFECT form(nullptr, nullptr, {});
    auto* in = form.findChild<CPopup_zel7a*>(QStringLiteral("leftInputChMenu"));
    auto* out = form.findChild<CPopup_zel7a*>(QStringLiteral("rightOutputChMenu"));
    ASSERT_TRUE(in && out);
    const QColor orange(255, 150, 0), cyan(165, 207, 211), white(255, 255, 255);
    const struct {
        bool output;
        int value;
        QColor colour;
    } cases[] = {
        {false, 0, cyan},    {false, 1, orange},  {false, 24, orange},  {false, 25, cyan},
        {false, 80, cyan},   {false, 81, orange}, {false, 116, orange}, {false, 117, white},
        {false, 119, white}, {true, 0, cyan},     {true, 120, cyan},    {true, 121, orange},
        {true, 156, orange}, {true, 157, white},  {true, 159, white},
    };
    for (const auto& c : cases) {
        CPopup_zel7a* p = c.output ? out : in;
        if (c.output)
            form.setOutLabelColor(c.value, p);
        else
            form.setInLabelColor(c.value, p);
        EXPECT_EQ(p->buttonTextColor(), c.colour) << c.output << " " << c.value;
        EXPECT_EQ(p->palette().color(QPalette::WindowText), c.colour) << c.output << " " << c.value;
    }
}

TEST(EffectForm, TheBareFormIsBuiltToItsSize) {
    EFFECT form(nullptr, nullptr, {});
    EXPECT_EQ(form.objectName(), QStringLiteral("EFFECT"));
    EXPECT_EQ(form.size(), QSize(861, 420));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Effect Editor"));
    EXPECT_EQ(form.rack(), -1);
    for (int k = 1; k <= 32; ++k)
        EXPECT_NE(form.findChild<QWidget*>(QStringLiteral("dial_group_%1").arg(k)), nullptr) << k;
    // Nothing to bind: the slots that reach the console do nothing.
    QMetaObject::invokeMethod(&form, "performUnitChange");
    QMetaObject::invokeMethod(&form, "FreezeRecEvent");
    QMetaObject::invokeMethod(&form, "handle_EQK9TdoFlat");
    EXPECT_EQ(form.rebuildCount(), 0);
}

// The three gain-reduction meters of a band compressor are named by their bands, left to right as
// the SOLO keys under them: a caption of the band just above each meter on the meters' back.
TEST(EffectForm, TheBandMetersAreNamedByTheirBands) {
    EFFECT form(nullptr, nullptr, {});
    const QList<NSArtGen::Caption> captions =
        art_captions::of(QStringLiteral("effect_addon"), QStringLiteral("orv3_efct_bak_gr.png"));
    const std::pair<const char*, const char*> meters[] = {
        {"Meter1", "LOW"}, {"Meter3", "MID"}, {"Meter2", "HIGH"}};
    for (const auto& [name, band] : meters) {
        SCOPED_TRACE(name);
        auto* meter = form.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(meter, nullptr);
        // In the back's own coordinates: the meters are its children.
        const QRectF place = meter->geometry();
        bool named = false;
        for (const NSArtGen::Caption& c : captions)
            named = named || (c.text == QLatin1String(band) && c.box.bottom() <= place.top() &&
                              place.top() - c.box.bottom() <= 4 && c.box.left() <= place.center().x() &&
                              c.box.right() >= place.center().x());
        EXPECT_TRUE(named);
    }
}

} // namespace
