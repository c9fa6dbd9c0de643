// Building blocks of the channel-strip forms: borderless sections stacked in
// a strip's outline frame, keys cut from a combined image, the strips' label
// colours, and the old no-erase widget flags the strip windows pass.
#pragma once

#include <initializer_list>
#include <iterator>
#include <utility>

#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"

#include <QColor>
#include <QFrame>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

namespace NSStripForm {

// The strip windows create their strips with these flags: the strip paints
// every pixel itself, on repaint (0x800000) and on resize (0x400000).
constexpr unsigned kRepaintNoErase = 0x800000u;
constexpr unsigned kResizeNoErase = 0x400000u;
constexpr unsigned kStripFlags = kRepaintNoErase | kResizeNoErase;

// Gives widget the Qt attributes the no-erase flags stand for; other bits
// mean nothing to a child widget and are ignored.
inline void applyNoEraseFlags(QWidget* widget, unsigned flags) {
    if (flags & kRepaintNoErase)
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
    if (flags & kResizeNoErase)
        widget->setAttribute(Qt::WA_StaticContents);
}

// An image of the add-on's collection by file name (null when missing).
inline QPixmap image(const char* name) {
    return NS_Utilities::loadPixmap(QString::fromLatin1(name));
}

// The palette a widget with palette from is given for text colour on background colour, in every
// colour group.
inline QPalette colouredPalette(QPalette palette, const QColor& text, const QColor& back) {
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Window, back);
        palette.setColor(group, QPalette::Base, back);
        palette.setColor(group, QPalette::Button, back);
    }
    return palette;
}

// Text colour on background colour, in every colour group; the widget paints
// its background itself from the palette's window colour.
inline void setColours(QWidget* widget, const QColor& text, const QColor& back) {
    const QPalette& from = widget->palette();
    // A widget that has colours of its own keeps them.
    if (from.resolveMask() != 0) {
        widget->setPalette(colouredPalette(from, text, back));
        return;
    }
    // A form colours hundreds of widgets that have set no colour of their own yet. Of the palette it
    // is given, a widget keeps the brushes the palette has set and the no-role brushes (never taken
    // from the parent); every other brush it takes from its parent. So a palette made for the same
    // two colours and no-role brushes is given again, whatever palette the widget inherits.
    struct Made {
        QColor text, back;
        QBrush noRole[QPalette::NColorGroups];
        QPalette palette;
    };
    // chosen: room for the colour pairs of a form.
    static Made made[16];
    static int next = 0;
    const auto sameNoRole = [&from](const Made& m) {
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            if (m.noRole[group] != from.brush(QPalette::ColorGroup(group), QPalette::NoRole))
                return false;
        return true;
    };
    for (const Made& m : made)
        if (m.text == text && m.back == back && m.palette.resolveMask() != 0 && sameNoRole(m)) {
            widget->setPalette(m.palette);
            return;
        }
    Made m{text, back, {}, colouredPalette(from, text, back)};
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        m.noRole[group] = from.brush(QPalette::ColorGroup(group), QPalette::NoRole);
    made[next] = m;
    next = (next + 1) % int(std::size(made));
    widget->setPalette(m.palette);
}

// Several colour roles, in every colour group, in one palette change: each
// change resolves the palette again and tells the widget and its children,
// and the patch windows colour hundreds of cells.
inline void setRoleColours(QWidget* widget,
                           std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles) {
    QPalette palette = widget->palette();
    for (const auto& [role, colour] : roles)
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

// The value labels of the strips: pale cyan on dark blue.
inline void setLabelColours(QWidget* widget) {
    setColours(widget, QColor(165, 207, 211), QColor(48, 48, 112));
}

// A frame of a strip form (its outline, its sections): borderless, and shown by the hundred in a
// strip window. Qt's frame opens a painter on every paint and asks the style for a border that a
// frame without a shape does not have, all for nothing drawn; the form's frames skip that while
// they have no shape. A frame keeps its background picture itself and paints it before anything
// else, as a painter object of its own would, without one per frame. (No Q_OBJECT: to Qt the
// frame stays a QFrame.)
class Section : public QFrame, public NS_Utilities::OwnBackgroundPixmap {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override {
        paintOwnBackground(this, event);
        if (frameShape() != QFrame::NoFrame)
            QFrame::paintEvent(event);
    }
};

// A borderless section at (0, y), width by height; a fixed section keeps
// that size whatever its contents. background: an image name or null.
inline QFrame* makeSection(QWidget* parent, const char* name, int y, int width, int height, bool fixed,
                           const char* background) {
    auto* frame = new Section(parent);
    frame->setObjectName(QString::fromLatin1(name));
    // A new frame has no shape and a plain shadow already: setting them
    // again lays out its frame width anew, hundreds of times per window.
    frame->setLineWidth(0);
    frame->setGeometry(0, y, width, height);
    if (fixed) {
        frame->setMinimumSize(width, height);
        frame->setMaximumSize(width, height);
    }
    if (background)
        NS_Utilities::setBackgroundPixmap(frame, image(background));
    return frame;
}

// A key (an on/off button class) cut from a combined image of rows
// states, without keyboard focus.
template <class Button>
Button* makeKey(QWidget* section, const char* name, const QRect& geometry, const char* picture,
                int rows = 3) {
    auto* button = new Button(section, name);
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::NoFocus);
    button->setnSubImages(rows);
    button->setCombinedImage(image(picture));
    return button;
}

} // namespace NSStripForm
