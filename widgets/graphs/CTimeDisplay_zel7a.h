// The time-code readout: the console's running time code as
// "hh:mm:ss.ff" (with a trailing dot for the frame rates 1 and 3). It reads
// no parameter: it asks the memory API for the console's time-code counter,
// renews the request every timeCodeRequestMs, follows the setup's frame
// rate through a notifier, and repaints at most updateFrequency times a
// second, catching up on the memory API's frequent-service signal.
//
// The time code arrives on the MIDI delivery thread: process() stores the
// four bytes (atomics) and posts one refresh. Unbinding or destroying the
// display withdraws the request.
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <atomic>

class CSimpleNotifier_zel7a;

class ZEL7A_WIDGETS_EXPORT CTimeDisplay_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(int updateFrequency READ updateFrequency WRITE setUpdateFrequency)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
public:
    CTimeDisplay_zel7a(QWidget* parent, const char* name);
    ~CTimeDisplay_zel7a() override;

    int updateFrequency() const { return m_updateFrequency <= 0 ? 20 : m_updateFrequency; }
    int timeCodeFormat() const { return m_format; }
    bool isDirty() const { return m_dirty; }
    // The text last painted, and the text the current time code gives.
    QString text() const { return m_text; }
    QString formattedText() const;
    // Milliseconds between two repaints at most.
    int period() const;
    QSize sizeHint() const override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    void applyConnection(int channel) override;
    bool disableAutoHide() const override { return true; }
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setUpdateFrequency(int frequency) { m_updateFrequency = frequency; }
    void updateIfNeeded();
    void postTimecodeRequest();
    void setTimeCodeFormat(int format);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void withdrawRequest();

    mutable int m_textHeight = 0;
    int m_updateFrequency = 20;
    std::atomic<bool> m_dirty{false};
    QString m_text = QStringLiteral("00:00:00.00");
    // hours, minutes, seconds, frames, one byte each from the top.
    std::atomic<quint32> m_timeCode{0};
    QTimer m_requestTimer;
    QElapsedTimer m_lastPaint;
    CSimpleNotifier_zel7a* m_frameRate = nullptr;
    int m_format = 0;
    bool m_requested = false;
};
