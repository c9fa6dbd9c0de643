/*
 * Lets the user choose an input port, an output port and a device number. The constructor fills
 * both lists once from the ports it is given; setChoice() or selectByName() then preselects, and
 * after the dialog is accepted the caller reads input(), output() and device(). Each list item
 * carries the port's QUuid as its data, so the choice rests on identity and the text is for
 * display and for selectByName().
 */
#include "host/PortChooser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

CPortChooser::CPortChooser(const QList<MidiPortInfo>& inputs, const QList<MidiPortInfo>& outputs,
                           QWidget* parent)
    : QDialog(parent), m_input(new QComboBox), m_output(new QComboBox), m_device(new QSpinBox) {
    setObjectName(QStringLiteral("MidiPortChooser"));
    setWindowTitle(tr("Console MIDI Ports"));
    m_input->setObjectName(QStringLiteral("inputPort"));
    m_output->setObjectName(QStringLiteral("outputPort"));
    m_device->setObjectName(QStringLiteral("deviceNumber"));
    fill(m_input, inputs);
    fill(m_output, outputs);
    // The same range that HostPrefs.cpp accepts for kPrefMidiDeviceNumber; the spin box also
    // clamps what setChoice() passes, so 9 becomes 7.
    m_device->setRange(0, 7);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(tr("Input from the console:"), m_input);
    form->addRow(tr("Output to the console:"), m_output);
    form->addRow(tr("Console MIDI device number:"), m_device);
    // An empty list says why: the ports come from the machine's MIDI systems.
    const QString missing = inputs.isEmpty() && outputs.isEmpty() ? tr("No ALSA or JACK MIDI port was found.")
                            : inputs.isEmpty()  ? tr("No ALSA or JACK MIDI input port was found.")
                            : outputs.isEmpty() ? tr("No ALSA or JACK MIDI output port was found.")
                                                : QString();
    if (!missing.isEmpty()) {
        auto* note = new QLabel(missing + QLatin1Char(' ') +
                                tr("Connect the console through a USB-MIDI interface or a JACK or ALSA "
                                   "bridge, then open this dialog again: it lists the ports present "
                                   "when it opens."));
        note->setObjectName(QStringLiteral("noPortsNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        form->addRow(note);
    }
    form->addRow(buttons);
}

CPortChooser::~CPortChooser() = default;

void CPortChooser::fill(QComboBox* box, const QList<MidiPortInfo>& ports) {
    // Stands at index 0 and carries a null QUuid, which input() or output() then returns;
    // selectByName() counts on this place and starts at 1.
    box->addItem(tr("(none)"), QUuid());
    for (const MidiPortInfo& port : ports)
        box->addItem(QStringLiteral("%1: %2").arg(port.number).arg(port.name), port.identity);
}

void CPortChooser::select(QComboBox* box, const QUuid& identity) {
    int at = box->findData(identity);
    // An identity that is not in the list gets an item of its own, so that accepting the dialog
    // unchanged gives back the same identity rather than none.
    if (at < 0) {
        box->addItem(tr("(not present)"), identity);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

void CPortChooser::setChoice(const QUuid& input, const QUuid& output, int device) {
    select(m_input, input);
    select(m_output, output);
    m_device->setValue(device);
}

QUuid CPortChooser::input() const {
    return m_input->currentData().toUuid();
}

QUuid CPortChooser::output() const {
    return m_output->currentData().toUuid();
}

int CPortChooser::device() const {
    return m_device->value();
}

bool CPortChooser::selectByName(bool output, const QString& name) {
    QComboBox* box = output ? m_output : m_input;
    for (int i = 1; i < box->count(); ++i) {
        // section() from field 1 keeps everything after the first ": ", so "2: Desk: A" yields
        // "Desk: A". Of equal names the first wins, and without a match the selection stays as it
        // was.
        if (box->itemText(i).section(QStringLiteral(": "), 1) == name) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}
