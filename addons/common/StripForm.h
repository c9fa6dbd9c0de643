// Building blocks of the channel-strip forms: borderless sections stacked in
// a strip's outline frame, keys cut from a combined image, the strips' label
// colours, and the old no-erase widget flags the strip windows pass.
#pragma once

#include <initializer_list>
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

// Text colour on background colour, in every colour group; the widget paints
// its background itself from the palette's window colour.
inline void setColours(QWidget* widget, const QColor& text, const QColor& back) {
    // A form colours hundreds of its labels alike on the palette they share
    // from their parents: the last palette made is given again for the same
    // palette and colours (a palette's cache key names its contents).
    struct Made {
        qint64 from = 0;
        QColor text, back;
        QPalette palette;
    };
    static Made last;
    const QPalette& from = widget->palette();
    if (last.from != from.cacheKey() || last.text != text || last.back != back) {
        QPalette palette = from;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::WindowText, text);
            palette.setColor(group, QPalette::Text, text);
            palette.setColor(group, QPalette::ButtonText, text);
            palette.setColor(group, QPalette::Window, back);
            palette.setColor(group, QPalette::Base, back);
            palette.setColor(group, QPalette::Button, back);
        }
        last = Made{from.cacheKey(), text, back, palette};
    }
    widget->setPalette(last.palette);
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

// A borderless section at (0, y), width by height; a fixed section keeps
// that size whatever its contents. background: an image name or null.
inline QFrame* makeSection(QWidget* parent, const char* name, int y, int width, int height, bool fixed,
                           const char* background) {
    auto* frame = new QFrame(parent);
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
