// Helpers of the controls' tests: a memory API of the tests' own with the
// strip modules the controls bind to, and a window that is a cache server.
#pragma once

#include "console/model/map/MapNumbers.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/memapi/TestMemAPI.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/TCacheServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace controls_test {

namespace M = NSMapModule;

// Modules the tests bind to, numbered as the memory map numbers them.
inline void addStripModules(TestMemAPI& api) {
    api.addModule(M::kInputFader, QStringLiteral("kInputFader"), 64, {QStringLiteral("kFader")});
    api.setLimits(M::kInputFader, 0, 0, 1023);
    api.addModule(M::kInputEQ, QStringLiteral("kInputEQ"), 64,
                  {QStringLiteral("kEQFlat"), QStringLiteral("kEQType"), QStringLiteral("kEQOn"),
                   QStringLiteral("kEQ1F")});
    api.setLimits(M::kInputEQ, 2, 0, 1);
    api.setLimits(M::kInputEQ, 3, 0, 1023);
    api.setDefaults(M::kInputEQ, 3, 600, 700);
    api.addModule(M::kInputPair, QStringLiteral("kInputPair"), 64, {QStringLiteral("kPair")});
    api.addModule(M::kBackupKeySelect, QStringLiteral("kBackupKeySelect"), 100,
                  {QStringLiteral("kKeySelectSelCh")});
    api.setLimits(M::kBackupKeySelect, 0, 0, 99);
    api.addModule(M::kPatchInInput, QStringLiteral("kPatchInInput"), 64, {QStringLiteral("kPatchIn")});
    api.addModule(M::kSetupHX716, QStringLiteral("kSetupHX716"), 16, {QStringLiteral("kHX716Port")});
    api.addModule(M::kHX716Host, QStringLiteral("kHX716Host"), 1, {QStringLiteral("kHX716HostID")});
    api.addModule(M::kHX716, QStringLiteral("kHX716"), 16,
                  {QStringLiteral("kHX716Phantom1"), QStringLiteral("kHX716Gain1")});
    api.setLimits(M::kHX716, 0, 0, 1);
    api.setLimits(M::kHX716, 1, 0, 72);
    api.addModule(M::kBackupCurrentFs, QStringLiteral("kBackupCurrentFs"), 1, {QStringLiteral("kCurrentFs")});
    api.poke(M::kBackupCurrentFs, 0, 0, 1, 0); // 48 kHz
}

// A window that shares the images of like controls.
class CacheWindow : public QWidget, public TCacheServer {
public:
    CacheWindow() { setWindowTitle(QStringLiteral("Strip")); }
};

using test_support::processUntil;

// A combined image of rows x columns cells, each cell filled with its own
// grey (row * 16 + column * 4 + 20) so that tests can tell them apart.
QPixmap gridImage(QSize cell, int columns, int rows, qreal ratio = 1);
// The grey of the pixel at the centre of a grabbed widget.
int centreGrey(QWidget* widget);

// One setting that sets a control's look apart from another's.
template <class Control> struct LookCase {
    const char* what;
    std::function<void(Control*)> change;
};

// A look case's change: the control's palette with role in colour.
template <class Control>
std::function<void(Control*)> paletteColour(QPalette::ColorRole role, QColor colour) {
    return [role, colour](Control* control) {
        QPalette palette = control->palette();
        palette.setColor(role, colour);
        control->setPalette(palette);
    };
}

// Controls that look alike share the picture of their first look, and only
// those: for each case (each after the one it differs from in one setting),
// a control made by make and changed shows first what it draws again into
// a picture of its own, and not the look of the unchanged control. Then a
// control like the first shares its picture, and a later change of that
// control's look (changeLater) leaves the others' look as it was. redraw
// has a control draw its look again into a picture of its own.
template <class Control>
void expectLooksSharedOnlyWhenAlike(
    const std::function<Control*()>& make, const std::vector<LookCase<Control>>& cases,
    const std::function<QPixmap(Control*)>& look, const std::function<void(Control*)>& changeLater,
    const std::function<void(Control*)>& redraw = [](Control* c) { c->updateErasePixmap(nullptr); }) {
    Control* first = make();
    const QImage firstLook = look(first).toImage();
    for (const LookCase<Control>& c : cases) {
        Control* other = make();
        c.change(other);
        const QImage shown = look(other).toImage();
        redraw(other);
        EXPECT_EQ(shown, look(other).toImage()) << c.what;
        EXPECT_NE(shown, firstLook) << c.what;
    }
    Control* alike = make();
    EXPECT_EQ(look(alike).cacheKey(), look(first).cacheKey()) << "drawn once";
    changeLater(alike);
    EXPECT_NE(look(alike).toImage(), firstLook);
    EXPECT_EQ(look(first).toImage(), firstLook);
    EXPECT_EQ(look(make()).toImage(), firstLook);
}

} // namespace controls_test
