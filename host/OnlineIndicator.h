// The console's state in the host's status bar: whether the console's MIDI
// ports are open, and whether the console is there and answering (the
// memory API's online state 3, followed through its onlineChanged signal).
#pragma once

#include <QLabel>

class COnlineIndicator : public QLabel {
    Q_OBJECT

public:
    enum class State { NoPorts, Offline, Online };

    explicit COnlineIndicator(QWidget* parent = nullptr);
    ~COnlineIndicator() override;

    State state() const;

public slots:
    void setOnline(bool online);
    void setPortsOpen(bool open);

private:
    void refresh();

    bool m_online = false;
    bool m_portsOpen = false;
};
