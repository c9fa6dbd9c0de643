#include "host/EditorStyle.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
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

} // namespace

CEditorStyle::CEditorStyle(QStyle* base) : QProxyStyle(base) {}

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
