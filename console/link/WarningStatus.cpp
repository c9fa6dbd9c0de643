/*
 * Keeps timed warnings in a map ordered by key and shows one at a time in the main window's status
 * bar. pushMessage stores a message and, if its key is not below the shown one, passes it to
 * updateMessage, which moves to the main thread, sets the bar up and starts the single-shot timer
 * for the time left. When the timer fires, timeOutMessage drops what has run out and hands the
 * highest remaining key back to updateMessage. The map and the shown key are shared between
 * threads and are read and written under m_mutex.
 */
#include "console/link/WarningStatus.h"

#include "memapi/IMemAPI.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMutexLocker>
#include <QPalette>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>

namespace {

constexpr int kDialogKind = 10;
constexpr int kLastStatusKind = 9;
constexpr int kFirstRedKind = 3;
const char* const kConsoleName = "ZEL7A";

// The warning colours.
const QColor kWhite(255, 255, 255);
const QColor kRed(247, 8, 33);
const QColor kBlack(0, 0, 0);

// The kind sits above the 16 identifier bits, so it decides the order first: kind 3 with
// identifier 5 gives 0x30005, which ranks above 0x2FFFF, the highest key of kind 2.
quint32 keyOf(quint8 kind, quint16 identifier) {
    return quint32(kind) << 16 | identifier;
}

} // namespace

WarningStatus::WarningStatus(IMemAPI* api) : QObject(nullptr), m_timer(new QTimer(this)), m_api(api) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &WarningStatus::timeOutMessage);
}

WarningStatus::~WarningStatus() {
    m_timer->stop();
}

quint32 WarningStatus::shownKey() const {
    QMutexLocker lock(&m_mutex);
    return m_shownKey;
}

int WarningStatus::pendingCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_messages.size());
}

QStatusBar* WarningStatus::statusBar() const {
    QMdiArea* workspace = m_api ? m_api->MAPI_workspace(nullptr) : nullptr;
    auto* window = workspace ? qobject_cast<QMainWindow*>(workspace->parentWidget()) : nullptr;
    return window ? window->statusBar() : nullptr;
}

void WarningStatus::clearStatusBar() {
    if (QStatusBar* bar = statusBar()) {
        bar->clearMessage();
        bar->hide();
    }
}

void WarningStatus::pushMessage(const QString& text, quint16 identifier, quint8 kind, int durationMs) {
    const quint32 key = keyOf(kind, identifier);
    bool show = false;
    {
        QMutexLocker lock(&m_mutex);
        // A duration of 0 or less is already over (a negative one would mean
        // "never" to the deadline).
        m_messages.insert(key, TMessage{QDeadlineTimer(qMax(durationMs, 0)), text});
        // An equal key counts too, so pushing a shown message again refreshes its text and time. A
        // lower key waits in the map until timeOutMessage reaches it.
        show = key >= m_shownKey;
    }
    if (show)
        updateMessage(key);
}

void WarningStatus::updateMessage(const quint32 key) {
    if (!NS_Utilities::mainThreadRunning()) {
        TMarshallEvent_zel7a::postTo(
            this, [key](QObject* self) { static_cast<WarningStatus*>(self)->updateMessage(key); });
        return;
    }
    QStatusBar* bar = statusBar();
    if (!bar)
        return;
    QMutexLocker lock(&m_mutex);
    const int kind = int(key >> 16);
    // If a status message has left the map meanwhile, this yields a default one whose deadline has
    // already expired, and the time check below drops it.
    const TMessage message = m_messages.value(key);
    if (kind > kLastStatusKind) {
        m_messages.remove(key);
        if (kind == kDialogKind) {
            const QString text = message.text;
            // Posted instead of called, because m_mutex is held here and would stay held while the
            // message box is open.
            TMarshallEvent_zel7a::postTo(
                this, [text](QObject* self) { static_cast<WarningStatus*>(self)->showDialog(text); });
        }
        return;
    }
    const qint64 ms = message.expiry.remainingTime();
    // A time left above one hour drops the message; it is not cut down to the limit.
    if (ms <= 0 || ms > kMaxDurationMs) {
        m_messages.remove(key);
        return;
    }
    bar->clearMessage();
    bar->hide();
    QFont font = bar->font();
    font.setPointSize(kStatusPointSize);
    bar->setFont(font);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::WindowText, kind >= kFirstRedKind ? kRed : kWhite);
    palette.setColor(QPalette::Window, kBlack);
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
    // A status bar shows its message as plain text.
    bar->showMessage(message.text);
    bar->show();
    m_timer->start(int(ms));
    m_shownKey = key;
}

void WarningStatus::showDialog(const QString& text) {
    if (!NS_Utilities::mainThreadRunning() || !NS_Utilities::cancelPopupWidgets())
        return;
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent && m_api)
        parent = m_api->MAPI_workspace(nullptr);
    if (!parent)
        return;
    // The console's text is shown as it stands, never read as markup.
    NS_Utilities::userPrompts().message(QMessageBox::Warning, parent,
                                        QStringLiteral("message from %1").arg(QLatin1String(kConsoleName)),
                                        Qt::convertFromPlainText(text), QMessageBox::Ok, QMessageBox::Ok);
}

void WarningStatus::timeOutMessage() {
    clearStatusBar();
    quint32 next = 0;
    bool any = false;
    {
        QMutexLocker lock(&m_mutex);
        // With no key shown, a message pushed from now on qualifies for display whatever its key.
        m_shownKey = 0;
        for (auto it = m_messages.begin(); it != m_messages.end();) {
            const qint64 ms = it->expiry.remainingTime();
            if (ms - 1 < 0 || ms - 1 > kMaxDurationMs - 1)
                it = m_messages.erase(it);
            else
                ++it;
        }
        if (!m_messages.isEmpty()) {
            next = m_messages.lastKey();
            any = true;
        }
    }
    if (any)
        updateMessage(next);
}
