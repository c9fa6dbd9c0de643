#include "host/SyncProgress.h"

#include <QProgressDialog>

namespace {

constexpr long kCancelled = 0x80000007L;
constexpr long kClosedEarly = 1223;

} // namespace

IProgressView::~IProgressView() = default;

CProgressDialogView::CProgressDialogView(QWidget* parent) : m_dialog(new QProgressDialog(parent)) {
    m_dialog->setWindowTitle(QObject::tr("Synchronisation"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
}

CProgressDialogView::~CProgressDialogView() {
    delete m_dialog;
}

void CProgressDialogView::setProgress(long done, long total, const QString& text) {
    if (!m_dialog)
        return;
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

CSyncProgress::CSyncProgress(IProgressView* view, std::function<void(const QString&)> report)
    : m_view(view), m_report(std::move(report)) {}

CSyncProgress::~CSyncProgress() = default;

long CSyncProgress::progress(IUnknown*, long done, long total, const char16_t* text) {
    if (m_finished)
        return 0;
    m_view->setProgress(done, total, text ? QString::fromUtf16(text) : QString());
    if (m_view->cancelRequested())
        m_cancel = kCancelled;
    return 0;
}

long CSyncProgress::finished(long, long code) {
    if (m_finished)
        return 0;
    m_finished = true;
    m_result = code;
    m_view->close();
    if (!m_report)
        return 0;
    if (code == kClosedEarly || code == kCancelled)
        m_report(QObject::tr("Synchronisation cancelled."));
    else if (code != 0)
        m_report(
            QObject::tr("Synchronisation failed (code 0x%1).").arg(quint32(code), 8, 16, QLatin1Char('0')));
    return 0;
}
