// The About box form: a fixed-size dialog over the product picture with the
// version line and the notice of rights. A click anywhere closes it.
#pragma once

#include "platform/utilities/WindowScreen.h"

#include <QDialog>

class QLabel;
class QMouseEvent;

class About : public NS_Utilities::OnEditorScreen<QDialog> {
    Q_OBJECT

public:
    explicit About(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                   Qt::WindowFlags flags = {});

    QLabel* VersionTextLabel;
    QLabel* CopyrightTextLabel;

public slots:
    virtual void languageChange();
    void mousePressEvent(QMouseEvent* event) override;
};
