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
#pragma once

#include <QPalette>
#include <QProxyStyle>

class CEditorStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Draws as base draws; takes base, as QProxyStyle does.
    explicit CEditorStyle(QStyle* base);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The palette object kept for palette's colours, in palette's colour group; palette itself where
    // its brushes are not plain colours, or the kept palettes are at their most.
    static QPalette shared(const QPalette& palette);
};

namespace NSEditorStyle {

// Makes the editor's style the application's, around the style it has; once. Needs the application.
void install();

} // namespace NSEditorStyle
