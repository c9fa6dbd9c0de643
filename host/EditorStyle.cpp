#include "host/EditorStyle.h"

#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/KeptPictures.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <iterator>
#include <optional>

namespace {

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Disabled, QPalette::Inactive};

// A palette's colours, every group and role that palettes compare; none where a brush is more than
// a colour (a gradient or a texture), whose likeness the colours do not tell.
std::optional<size_t> colourHash(const QPalette& palette) {
    size_t seed = 0;
    for (QPalette::ColorGroup group : kGroups) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (role == QPalette::NoRole)
                continue;
            const QBrush& brush = palette.brush(group, QPalette::ColorRole(role));
            if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
                return std::nullopt;
            seed = qHashMulti(seed, int(brush.style()), quint64(brush.color().rgba64()));
        }
    }
    return seed;
}

// The palettes kept, by their colours. Styles draw on the GUI thread only.
struct Kept {
    // chosen: far more sets of colours than the editor's windows show; beyond it a palette is handed
    // on as it comes, so that a kept one never changes its identity.
    static constexpr qsizetype kMost = 256;
    QHash<size_t, QList<QPalette>> byColours;
    qsizetype count = 0;
};

Kept& kept() {
    static Kept k;
    return k;
}

// Draws with a copy of option whose palette is the shared one, where option is of Option's kind.
template <typename Option, typename Draw> bool drawShared(const QStyleOption* option, const Draw& draw) {
    const auto* of = qstyleoption_cast<const Option*>(option);
    if (!of)
        return false;
    Option copy(*of);
    copy.palette = CEditorStyle::shared(of->palette);
    draw(&copy);
    return true;
}

// Everything a scroll bar's look is drawn from: its option, and the pixel ratio it is drawn at. The palette
// compares by its colours, in the group the bar's state draws with.
struct ScrollBarLook {
    QSize size;
    qreal ratio = 1;
    int state = 0;
    int direction = 0;
    int subControls = 0;
    int activeSubControls = 0;
    int orientation = 0;
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    int value = 0;
    int singleStep = 0;
    int pageStep = 0;
    bool upsideDown = false;
    int group = 0;
    QPalette palette;

    ScrollBarLook(const QStyleOptionSlider& bar, qreal ratio)
        : size(bar.rect.size()), ratio(ratio), state(int(bar.state)), direction(int(bar.direction)),
          subControls(int(bar.subControls)), activeSubControls(int(bar.activeSubControls)),
          orientation(int(bar.orientation)), minimum(bar.minimum), maximum(bar.maximum),
          position(bar.sliderPosition), value(bar.sliderValue), singleStep(bar.singleStep),
          pageStep(bar.pageStep), upsideDown(bar.upsideDown), group(int(bar.palette.currentColorGroup())),
          palette(bar.palette) {}
    bool operator==(const ScrollBarLook& o) const {
        return size == o.size && ratio == o.ratio && state == o.state && direction == o.direction &&
               subControls == o.subControls && activeSubControls == o.activeSubControls &&
               orientation == o.orientation && minimum == o.minimum && maximum == o.maximum &&
               position == o.position && value == o.value && singleStep == o.singleStep &&
               pageStep == o.pageStep && upsideDown == o.upsideDown && group == o.group &&
               palette == o.palette;
    }
};

size_t qHash(const ScrollBarLook& look, size_t seed = 0) {
    // Alike colours are one palette object (CEditorStyle::shared): its identity stands for them.
    return qHashMulti(seed, look.size.width(), look.size.height(), look.ratio, look.state, look.direction,
                      look.subControls, look.activeSubControls, look.orientation, look.minimum, look.maximum,
                      look.position, look.value, look.pageStep, look.group, look.palette.cacheKey());
}

// chosen: the memory the kept scroll bars may hold, in kilobytes (a window's bars at twice the
// pixels take a few hundred).
constexpr int kScrollBarsKilobytes = 2 * 1024;

NS_Utilities::TKeptPictures<ScrollBarLook, QPixmap>& keptScrollBars() {
    static NS_Utilities::TKeptPictures<ScrollBarLook, QPixmap> bars("scroll bars", kScrollBarsKilobytes);
    return bars;
}

// The scroll bar holds the picture it shows last, so that the picture stays kept while its window
// is open and goes at the give-back once the window closed (or the bar shows another).
void holdWhileShown(const QWidget* bar, const NS_Utilities::KeptHold& held) {
    static const char* const kShown = "_zel7a_shownBar";
    if (!bar || bar->property(kShown).value<NS_Utilities::KeptHold>() == held)
        return;
    const_cast<QWidget*>(bar)->setProperty(kShown, QVariant::fromValue(held));
}

} // namespace

CEditorStyle::CEditorStyle(QStyle* base) : QProxyStyle(base) {}

QIcon CEditorStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                                 const QWidget* widget) const {
    // A title bar button's icon is drawn from the base style's own picture or the icon theme, with
    // the application's direction where no option gives one; the widget asking does not change it.
    constexpr StandardPixmap kTitleBarButtons[] = {SP_TitleBarMenuButton,    SP_TitleBarMinButton,
                                                   SP_TitleBarMaxButton,     SP_TitleBarCloseButton,
                                                   SP_TitleBarNormalButton,  SP_TitleBarShadeButton,
                                                   SP_TitleBarUnshadeButton, SP_TitleBarContextHelpButton};
    if (option || std::find(std::begin(kTitleBarButtons), std::end(kTitleBarButtons), pixmap) ==
                      std::end(kTitleBarButtons))
        return QProxyStyle::standardIcon(pixmap, option, widget);
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    const QString theme = QIcon::themeName() + QLatin1Char('\n') + QIcon::fallbackThemeName();
    for (const KeptIcon& kept : std::as_const(m_keptIcons)) {
        if (kept.pixmap == pixmap && kept.direction == direction && kept.theme == theme)
            return kept.icon;
    }
    const QIcon icon = QProxyStyle::standardIcon(pixmap, option, widget);
    m_keptIcons.append({pixmap, direction, theme, icon});
    return icon;
}

bool CEditorStyle::drawKeptScrollBar(const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Only a bar painting itself: the style draws some of a bar beyond its rectangle (the handle's
    // shadow), which the bar's own painter clips, and places parts of it by the bar's own rectangle.
    if (!bar || !widget || painter->device() != widget || bar->rect != widget->rect() || bar->rect.isEmpty())
        return false;
    const std::optional<qreal> ratio = NS_Utilities::plainPixelRatio(*painter);
    // A bar that fades in and out is drawn in steps the option does not tell.
    if (!ratio || proxy()->styleHint(SH_ScrollBar_Transient, option, widget))
        return false;
    const ScrollBarLook look(*bar, *ratio);
    NS_Utilities::TKeptPictures<ScrollBarLook, QPixmap>& kept = keptScrollBars();
    NS_Utilities::KeptHold held;
    if (const QPixmap* picture = kept.find(look, held)) {
        NS_Utilities::drawPixmapIn(*painter, QRegion(bar->rect), *picture);
        holdWhileShown(widget, held);
        return true;
    }
    QPixmap drawn(bar->rect.size() * *ratio);
    drawn.setDevicePixelRatio(*ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter onPicture(&drawn);
        QProxyStyle::drawComplexControl(CC_ScrollBar, bar, &onPicture, widget);
    }
    NS_Utilities::drawPixmapIn(*painter, QRegion(bar->rect), drawn);
    // One beyond the whole bound is not kept.
    holdWhileShown(widget, kept.insert(look, drawn, qint64(drawn.width()) * drawn.height() * 4));
    return true;
}

QPalette CEditorStyle::shared(const QPalette& palette) {
    const std::optional<size_t> hash = colourHash(palette);
    if (!hash)
        return palette;
    Kept& k = kept();
    if (const auto alike = k.byColours.constFind(*hash); alike != k.byColours.constEnd()) {
        for (const QPalette& one : *alike) {
            if (one == palette) {
                QPalette found = one;
                found.setCurrentColorGroup(palette.currentColorGroup());
                return found;
            }
        }
    }
    if (k.count >= Kept::kMost)
        return palette;
    k.byColours[*hash].append(palette);
    ++k.count;
    return palette;
}

void CEditorStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    // The kinds of option the controls with kept pictures are drawn with: scroll bars and sliders,
    // spin boxes, combo boxes.
    const auto draw = [&](const QStyleOptionComplex* shared) {
        if (control == CC_ScrollBar && drawKeptScrollBar(shared, painter, widget))
            return;
        QProxyStyle::drawComplexControl(control, shared, painter, widget);
    };
    if (drawShared<QStyleOptionSlider>(option, draw) || drawShared<QStyleOptionSpinBox>(option, draw) ||
        drawShared<QStyleOptionComboBox>(option, draw))
        return;
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

namespace NSEditorStyle {

void install() {
    if (qobject_cast<CEditorStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new CEditorStyle(QApplication::style()));
}

} // namespace NSEditorStyle
