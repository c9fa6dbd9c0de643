// The port trim dialog: the fine gain trims of the input converters, the
// OMNI outputs and the card slot outputs, two factory resets and OK.
#pragma once

#include "platform/utilities/CGridLayout_zel7a.h"
#include "platform/utilities/WindowScreen.h"

#include <QDialog>

class COnOffButton_zel7a;
class IMemAPI;

// The trim cells of one group: text sliders bound to the trims, a little
// gap after each eight.
class trimLayout : public NS_Utilities::CGridLayout_zel7a {
    Q_OBJECT
public:
    trimLayout(QObject* parent, QPoint origin, int first, int end, int perLine);

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int number, int index) override;

private:
    int m_perLine;
};

class PortTrim : public NS_Utilities::OnEditorScreen<QDialog> {
    Q_OBJECT
public:
    explicit PortTrim(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                      Qt::WindowFlags flags = {});
    ~PortTrim() override;

    virtual IMemAPI* memAPI() { return nullptr; }

    COnOffButton_zel7a* okBtn;
    COnOffButton_zel7a* inputFactorySetBtn;
    COnOffButton_zel7a* outputFactorySetBtn;

public slots:
    // Runs the dialog modally and deletes it afterwards, whether or not it ran.
    virtual void execute();
    virtual void slotInputFactorySet();
    virtual void slotOutputFactorySet();
    virtual void languageChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createTrimGrids();
    bool confirmFactoryPreset();
};
