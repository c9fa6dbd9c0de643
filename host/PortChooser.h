// The dialog in which the user chooses the console's MIDI input and output
// port, from the ports the port store lists, and the console's MIDI device
// number (host preference 0). A direction without ports says so and how a
// console is connected.
#pragma once

#include "host/ConsolePorts.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

class CPortChooser : public QDialog {
    Q_OBJECT

public:
    CPortChooser(const QList<MidiPortInfo>& inputs, const QList<MidiPortInfo>& outputs,
                 QWidget* parent = nullptr);
    ~CPortChooser() override;

    // A null identity: no port. An identity that is not listed shows as
    // absent and stays chosen until the user picks another.
    void setChoice(const QUuid& input, const QUuid& output, int device);
    QUuid input() const;
    QUuid output() const;
    int device() const;

    // Picks the listed port of that name (without suffix); false when none.
    bool selectByName(bool output, const QString& name);

private:
    static void fill(QComboBox* box, const QList<MidiPortInfo>& ports);
    static void select(QComboBox* box, const QUuid& identity);

    QComboBox* m_input;
    QComboBox* m_output;
    QSpinBox* m_device;
};
