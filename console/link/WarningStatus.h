// The console's warnings in the host's status bar. Each message has a kind
// (0-9 shown in the status bar for a time, above 2 in red; 10 a message box;
// above 10 dropped) and an identifier; of the messages still due, the one
// with the highest key (kind << 16 | identifier) is shown until it expires,
// then the next. Messages may arrive on any thread; display happens on the
// GUI thread. Texts are shown as plain text.
#pragma once

#include <QDeadlineTimer>
#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>

class IMemAPI;
class QStatusBar;
class QTimer;

class WarningStatus : public QObject {
    Q_OBJECT
public:
    explicit WarningStatus(IMemAPI* api);
    ~WarningStatus() override;

    // The key shown now, 0 for none.
    quint32 shownKey() const;
    int pendingCount() const;
    // Longest time a message may stay.
    static constexpr qint64 kMaxDurationMs = 3600000;
    // chosen: the size of the status bar's font while it shows a message.
    static constexpr int kStatusPointSize = 18;

public slots:
    void pushMessage(const QString& text, quint16 identifier, quint8 kind, int durationMs);
    void updateMessage(const quint32 key);
    void showDialog(const QString& text);
    void timeOutMessage();

private:
    struct TMessage {
        QDeadlineTimer expiry;
        QString text;
    };
    QStatusBar* statusBar() const;
    void clearStatusBar();

    QMap<quint32, TMessage> m_messages;
    QTimer* m_timer;
    IMemAPI* m_api;
    quint32 m_shownKey = 0;
    mutable QRecursiveMutex m_mutex;
};
