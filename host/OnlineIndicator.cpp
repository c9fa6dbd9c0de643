/*
 * Shows one of three states as coloured text in a label. Two flags hold what was last reported;
 * each setter stores its flag and calls refresh(), which derives the state anew and sets text and
 * palette together.
 */
#include "host/OnlineIndicator.h"

namespace {

// chosen: the indicator's looks; its own font and colours, so that the
// console's warnings restyling the status bar leave it alone.
constexpr int kPointSize = 10;
const QColor kOnlineColour(0x3c, 0xd0, 0x5a);
const QColor kOfflineColour(0xe0, 0x40, 0x30);
const QColor kNoPortsColour(0x9a, 0x9a, 0x9a);
const QColor kBackground(0x16, 0x19, 0x1c);

} // namespace

COnlineIndicator::COnlineIndicator(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("consoleOnlineIndicator"));
    QFont f = font();
    f.setPointSize(kPointSize);
    f.setBold(true);
    setFont(f);
    // Without this the label would not paint the Window colour that refresh() sets.
    setAutoFillBackground(true);
    setMargin(3);
    refresh();
}

COnlineIndicator::~COnlineIndicator() = default;

// Closed ports outrank the online flag, which is kept meanwhile: with m_online still true, opening
// the ports shows Online at once.
COnlineIndicator::State COnlineIndicator::state() const {
    if (!m_portsOpen)
        return State::NoPorts;
    return m_online ? State::Online : State::Offline;
}

void COnlineIndicator::setOnline(bool online) {
    m_online = online;
    refresh();
}

void COnlineIndicator::setPortsOpen(bool open) {
    m_portsOpen = open;
    refresh();
}

void COnlineIndicator::refresh() {
    QString text;
    QColor colour;
    switch (state()) {
    case State::NoPorts:
        text = tr("No console ports");
        colour = kNoPortsColour;
        break;
    case State::Offline:
        text = tr("Console offline");
        colour = kOfflineColour;
        break;
    case State::Online:
        text = tr("Console online");
        colour = kOnlineColour;
        break;
    }
    // The dot is part of the text, so it takes the WindowText colour too.
    setText(QStringLiteral("\u25CF ") + text);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Window, kBackground);
    setPalette(p);
}
