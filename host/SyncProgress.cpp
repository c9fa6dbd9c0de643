/*
 * Turns the reports of a synchronisation run into calls on a progress view, and the user's wish to
 * stop into a flag the run can read. A report made off the GUI thread is queued to an object the
 * handler owns and enters the same method again there, so the view and the stored result are
 * touched on one thread only. The first end report settles the result and closes the view; what
 * comes after it is ignored.
 */
#include "host/SyncProgress.h"

#include "platform/utilities/NS_Utilities.h"

#include <QProgressDialog>

namespace {

constexpr long kCancelled = 0x80000007L;

} // namespace

IProgressView::~IProgressView() = default;

// A view that keeps this default is still heard: progress() polls cancelRequested() after each
// update.
void IProgressView::onCancel(std::function<void()>) {}

CProgressDialogView::CProgressDialogView(QWidget* parent) : m_dialog(new QProgressDialog(parent)) {
    m_dialog->setWindowTitle(QObject::tr("Synchronisation"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    // Reaching the maximum would otherwise reset and hide the dialog, though the run has not yet
    // reported its end.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
}

CProgressDialogView::~CProgressDialogView() {
    delete m_dialog;
}

void CProgressDialogView::setProgress(long done, long total, const QString& text) {
    if (!m_dialog)
        return;
    // A maximum of 0 would make Qt show a busy indicator, so the least is 1: done 5 of 0 shows as
    // 1 of 1, done 300 of 200 as 200 of 200.
    const int max = int(qBound(1L, total, 0x7FFFFFFFL));
    m_dialog->setMaximum(max);
    m_dialog->setValue(int(qBound(0L, done, long(max))));
    m_dialog->setLabelText(text);
}

bool CProgressDialogView::cancelRequested() const {
    return m_dialog && m_dialog->wasCanceled();
}

void CProgressDialogView::close() {
    if (m_dialog)
        m_dialog->hide();
}

void CProgressDialogView::onCancel(std::function<void()> handler) {
    if (m_dialog)
        QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, std::move(handler));
}

CSyncProgress::CSyncProgress(IProgressView* view, std::function<void(const QString&)> report)
    : m_guiContext(std::make_unique<QObject>()), m_view(view), m_report(std::move(report)) {
    // The view may outlive the handler: the guard tells.
    const QPointer<QObject> guard(m_guiContext.get());
    m_view->onCancel([this, guard] {
        if (guard)
            cancel();
    });
}

CSyncProgress::~CSyncProgress() = default;

void CSyncProgress::cancel() {
    if (m_cancel == 0)
        m_cancel = kCancelled;
}

long CSyncProgress::progress(IUnknown* context, long done, long total, const char16_t* text) {
    if (!NS_Utilities::mainThreadRunning()) {
        // The queued call runs after this one has returned, when the caller's text may be gone.
        const QString copy = text ? QString::fromUtf16(text) : QString();
        QMetaObject::invokeMethod(
            m_guiContext.get(),
            [this, context, done, total, copy] {
                progress(context, done, total, reinterpret_cast<const char16_t*>(copy.utf16()));
            },
            Qt::QueuedConnection);
        return 0;
    }
    // Progress that was queued behind the end must not reach the closed view.
    if (m_finished)
        return 0;
    m_view->setProgress(done, total, text ? QString::fromUtf16(text) : QString());
    if (m_view->cancelRequested())
        cancel();
    return 0;
}

long CSyncProgress::finished(long reserved, long code) {
    if (!NS_Utilities::mainThreadRunning()) {
        QMetaObject::invokeMethod(
            m_guiContext.get(), [this, reserved, code] { finished(reserved, code); }, Qt::QueuedConnection);
        return 0;
    }
    if (m_finished)
        return 0;
    m_finished = true;
    m_result = code;
    // The dialog went before the run ended: the run must stop too.
    if (code == kClosedEarly)
        cancel();
    m_view->close();
    if (!m_report)
        return 0;
    // Other non-zero codes show their low 32 bits: 5 reads 0x00000005, -2147467259 reads
    // 0x80004005. Code 0 reports nothing.
    if (code == kClosedEarly || code == kCancelled)
        m_report(QObject::tr("Synchronisation cancelled."));
    else if (code != 0)
        m_report(
            QObject::tr("Synchronisation failed (code 0x%1).").arg(quint32(code), 8, 16, QLatin1Char('0')));
    return 0;
}
