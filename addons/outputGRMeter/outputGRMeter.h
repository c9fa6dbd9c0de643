// The output gain-reduction meters: 24 mix, 8 matrix and 4 stereo meters
// with the fader level of each channel under its meter and the pair lamps of
// the mix and matrix channels. The window only shows; it writes nothing.
#pragma once

#include "platform/utilities/WindowScreen.h"

#include <QList>
#include <QWidget>

class IMemAPI;
class QFrame;
class QGridLayout;

// The level label's text from the fader-level table's text: minus infinity
// (4 characters) keeps its sign and infinity character; any other text loses
// its last digit and "dB". A text too short for that gives an empty label.
QString outputGRLevelText(const QString& faderText);

class outputGRMeter : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT

public:
    explicit outputGRMeter(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~outputGRMeter() override;

    virtual IMemAPI* memAPI() { return nullptr; }

    QList<QWidget*> meterCells() const { return m_meterCells; }
    QList<QWidget*> lampCells() const { return m_lampCells; }

    QGridLayout* outputGRMeterLayout;
    QWidget* output_gr;
    QFrame* outgr_base;

public slots:
    // Addresses and binds the 36 meters (nothing without a memory API).
    virtual void postInitialize();
    virtual void outgrWidgetCreated(QWidget* cell);
    virtual void outgrstateWidgetCreated(QWidget* cell);
    virtual void languageChange();

private:
    QList<QWidget*> m_meterCells;
    QList<QWidget*> m_lampCells;
};
