// The editor's widget style: the application's own style, drawn as it draws, except that controls
// whose colours are alike are handed one palette object.
//
// The style keeps the small pictures it draws controls from (a scroll bar's arrows, a slider's
// groove) in the pixmap cache under a name that holds the palette's identity, not its colours. A
// window that sets colours of its own gives every widget below it a palette object of its own, so
// each new window's scroll bars drew their pictures again under new names. Pictures under 1 kB
// cost nothing against the cache's limit and were never let go: memory grew with every opening.
// Handed one object per set of colours, a reopened window finds the pictures its first opening
// drew.
//
// The style also keeps the pictures of whole scroll bars, each under everything it is drawn from.
// It fills a bar's groove and handle with gradients and draws its edges in translucent colours:
// blended a pixel row at a time, which Qt hands to its thread pool when a bar is tall, so that every
// window opening waited for other threads. A bar shows the same look again far more often than it
// changes (a window opens with its bars at the top).
//
// It keeps the icons of a title bar's buttons too. Every workspace frame, as it is made, asks for
// four of them for its window menu, and the application's style reads each from its picture anew:
// some 300,000 instructions a frame, and a new icon each time.
#pragma once

#include <QIcon>
#include <QList>
#include <QPalette>
#include <QProxyStyle>
#include <QString>

class CEditorStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Draws as base draws; takes base, as QProxyStyle does.
    explicit CEditorStyle(QStyle* base);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // A title bar button's icon asked for without an option is kept, under the layout direction and
    // the icon theme it was made for; the others are made as base makes them.
    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The palette object kept for palette's colours, in palette's colour group; palette itself where
    // its brushes are not plain colours, or the kept palettes are at their most.
    static QPalette shared(const QPalette& palette);

private:
    // Draws the scroll bar of option from its kept picture, drawn first where none is kept; false
    // where a picture would not be what the style draws (a bar drawn on another widget, one that
    // fades, a painter that scales).
    bool drawKeptScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;

    // A kept title bar icon and what it was made for. At most the eight buttons under each
    // direction and theme the application takes; a few kB.
    struct KeptIcon {
        StandardPixmap pixmap;
        Qt::LayoutDirection direction;
        QString theme;
        QIcon icon;
    };
    mutable QList<KeptIcon> m_keptIcons;
};

namespace NSEditorStyle {

// Makes the editor's style the application's, around the style it has; once. Needs the application.
void install();

} // namespace NSEditorStyle
