// A label that looks transparent: it paints its parent's background picture
// behind its text, at its own place in the parent, so that the parent shows
// through exactly.
#pragma once

#include "widgets/widgets_export.h"

#include <QLabel>

class ZEL7A_WIDGETS_EXPORT CTransLabel_zel7a : public QLabel {
    Q_OBJECT
public:
    CTransLabel_zel7a(QWidget* parent, const char* name);
    ~CTransLabel_zel7a() override;

public slots:
    void hideLabel() { hide(); }
    void showLabel() { show(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
