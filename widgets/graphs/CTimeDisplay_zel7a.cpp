/*
 * Turns the console's four-byte time-code deliveries into painted text. process() packs the bytes
 * into one atomic word and sets m_dirty when the word changes; updateIfNeeded() decides whether
 * enough time has passed to repaint, and paintEvent() clears the mark and formats the newest word.
 * A bind creates the frame-rate notifier and starts the request timer; an unbind deletes the one,
 * stops the other and queues the withdrawal. m_requested records that a request is outstanding, so
 * that the destructor knows whether a stop is still owed.
 */
#include "widgets/graphs/CTimeDisplay_zel7a.h"

#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/MemAPIRef.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QPainter>

CTimeDisplay_zel7a::CTimeDisplay_zel7a(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    setNumDefaultKind(0);
    setUndoEnable(false);
    connect(&m_requestTimer, &QTimer::timeout, this, &CTimeDisplay_zel7a::postTimecodeRequest);
    m_requestTimer.start(NSControls::timing().timeCodeRequestMs);
    m_lastPaint.start();
}

CTimeDisplay_zel7a::~CTimeDisplay_zel7a() {
    m_requestTimer.stop();
    // The console stops sending and the observer forgets this display.
    if (m_requested && m_memAPI && m_bindingAPI.raw() == m_memAPI) {
        if (IMemAPI* api = m_bindingAPI.get())
            api->MAPI_reqTimeCodeCounter(false, this);
    }
    m_requested = false;
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CTimeDisplay_zel7a)

int CTimeDisplay_zel7a::period() const {
    // Whole milliseconds: 20 a second gives 50, 30 gives 33. A frequency of zero or below counts
    // as 20.
    return m_updateFrequency <= 0 ? 50 : 1000 / m_updateFrequency;
}

// Reads the atomic word once, so that all four fields come from the same delivery. 0x01020304
// gives "01:02:03.04", the top byte first.
QString CTimeDisplay_zel7a::formattedText() const {
    const quint32 code = m_timeCode;
    const QString pattern =
        m_format == 1 || m_format == 3 ? QStringLiteral("%1:%2:%3.%4.") : QStringLiteral("%1:%2:%3.%4");
    const auto two = [](quint32 v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 10, QLatin1Char('0')); };
    return pattern.arg(two(code >> 24), two(code >> 16), two(code >> 8), two(code));
}

void CTimeDisplay_zel7a::setTimeCodeFormat(int format) {
    if (format == m_format)
        return;
    // Does not paint: the mark makes a later updateIfNeeded() redraw the text with or without the
    // trailing dot.
    m_format = format;
    m_dirty = true;
}

void CTimeDisplay_zel7a::postTimecodeRequest() {
    if (!m_memAPI)
        return;
    m_requested = true;
    m_memAPI->MAPI_reqTimeCodeCounter(true, this);
}

void CTimeDisplay_zel7a::withdrawRequest() {
    // Unbinding runs under the memory mutex and the stop goes to the console: it waits for the
    // event loop. Until it has gone, the destructor still sends it.
    if (!m_requested || !m_memAPI)
        return;
    // The queued call holds this reference instead of the bare pointer, because m_memAPI may have
    // changed by the time it runs; get() is tested before use.
    const MemAPIRef api(m_memAPI);
    QMetaObject::invokeMethod(
        this,
        [this, api] {
            if (IMemAPI* live = api.get())
                live->MAPI_reqTimeCodeCounter(false, this);
            m_requested = false;
        },
        Qt::QueuedConnection);
}

void CTimeDisplay_zel7a::applyConnection(int) {
    // The display needs no address: binding hands it the memory API.
    connectMemAPI();
}

void CTimeDisplay_zel7a::connectMemAPI() {
    if (!m_memAPI)
        return;
    // The leading 2 and 1 are the codes that Qt's SIGNAL and SLOT macros put before a signature.
    m_memAPI->MAPI_signalSlot("2frequentServiceEvent()", this, "1updateIfNeeded()", true);
    if (!m_frameRate)
        m_frameRate = CSimpleNotifier_zel7a::Create(*m_memAPI, this,
                                                    QStringLiteral("00kSetupTCEventParams/kTCEventFrameRate"),
                                                    0, "1setTimeCodeFormat(int)");
    if (!m_requestTimer.isActive())
        m_requestTimer.start(NSControls::timing().timeCodeRequestMs);
    // Binding holds the memory mutex; the request goes to the console once it is free.
    QMetaObject::invokeMethod(this, &CTimeDisplay_zel7a::postTimecodeRequest, Qt::QueuedConnection);
}

void CTimeDisplay_zel7a::disconnectMemAPI() {
    delete m_frameRate;
    m_frameRate = nullptr;
    // Unbound, the display no longer asks for time code.
    m_requestTimer.stop();
    withdrawRequest();
    TMemProxy_zel7a::disconnectMemAPI();
}

void CTimeDisplay_zel7a::process(const quint8* data, int op, quint32) {
    if (op == kProcessRefresh && data) {
        const quint32 code =
            quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | data[3];
        // exchange() hands back the previous word, so a repeated delivery of the same time causes
        // no repaint.
        if (m_timeCode.exchange(code) != code)
            m_dirty = true;
    }
    if (NS_Utilities::mainThreadRunning())
        updateIfNeeded();
    else if (m_memAPI)
        MAPI_postObserverEvent(m_memAPI, this);
}

void CTimeDisplay_zel7a::updateIfNeeded() {
    if (!isVisible())
        return;
    // At the default 50 ms, a call after 50 ms still returns and one after 51 ms goes on. m_dirty
    // stays set on an early return, so the change is painted by a later call.
    if (m_lastPaint.elapsed() <= period())
        return;
    if (m_dirty)
        repaint();
    else
        m_lastPaint.restart();
}

QSize CTimeDisplay_zel7a::sizeHint() const {
    auto* self = const_cast<CTimeDisplay_zel7a*>(this);
    // m_textHeight of 0 also means that the font has not been reduced yet. Without this test each
    // call would shrink the font by another quarter; 12 points become 9 once.
    if (m_textHeight == 0) {
        QFont reduced = font();
        reduced.setPointSize(qMax(1, reduced.pointSize() * 75 / 100));
        self->setFont(reduced);
    }
    const QFontMetrics metrics(font());
    const int w = metrics.boundingRect(QStringLiteral("00:00:00.00.")).width() + 4;
    m_textHeight = qMax(1, metrics.ascent() * 75 / 100);
    return QSize(w, m_textHeight + 10);
}

void CTimeDisplay_zel7a::paintEvent(QPaintEvent*) {
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Cleared before the time code is read: a delivery that lands during painting sets the mark
    // again and gets its own repaint.
    m_dirty = false;
    m_text = formattedText();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    painter.setPen(palette().color(foregroundRole()));
    if (m_textHeight == 0)
        sizeHint();
    painter.drawText(5, m_textHeight + 7, m_text);
    m_lastPaint.restart();
}
