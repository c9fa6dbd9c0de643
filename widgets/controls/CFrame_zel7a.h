// A frame drawn as a filled rectangle with rounded corners (roundness in
// percent of half the width and height, below 100). Both roundnesses 0 give
// the plain frame.
#pragma once

#include "widgets/widgets_export.h"

#include <QColor>
#include <QFrame>

class ZEL7A_WIDGETS_EXPORT CFrame_zel7a : public QFrame {
    Q_OBJECT
    Q_PROPERTY(uint xRnd READ xRnd WRITE setxRnd DESIGNABLE false)
    Q_PROPERTY(uint yRnd READ yRnd WRITE setyRnd DESIGNABLE false)
    Q_PROPERTY(QColor insideColor READ insideColor WRITE setinsideColor DESIGNABLE false)
public:
    CFrame_zel7a(QWidget* parent, const char* name);
    ~CFrame_zel7a() override;

    uint xRnd() const { return m_xRnd; }
    uint yRnd() const { return m_yRnd; }
    QColor insideColor() const { return m_inside; }
    // The rectangle the rounded frame is drawn in.
    QRect roundedRect() const;

public slots:
    void setxRnd(uint v);
    void setyRnd(uint v);
    void setinsideColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint m_xRnd = 25;
    uint m_yRnd = 25;
    QColor m_inside;
};
