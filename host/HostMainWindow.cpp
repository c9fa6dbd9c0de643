#include "host/HostMainWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QTimer>

namespace {

// chosen: room for a strip window beside the selected channel.
constexpr QSize kInitialSize(1280, 800);
constexpr int kMessageMs = 8000;
// chosen: the messages the status bar's tool tip lists.
constexpr int kHistoryLength = 50;

} // namespace

CHostMainWindow::CHostMainWindow(QWidget* parent) : QMainWindow(parent), m_workspace(new QMdiArea) {
    setObjectName(QStringLiteral("ZEL7AHostMainWindow"));
    setWindowTitle(tr("ZEL7A Editor"));
    m_workspace->setObjectName(QStringLiteral("workspace"));
    m_workspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_workspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_workspace->setBackground(QColor(0x16, 0x19, 0x1c));
    setCentralWidget(m_workspace);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    m_statusFont = statusBar()->font();
    m_statusPalette = statusBar()->palette();
    statusBar()->installEventFilter(this);
    connect(statusBar(), &QStatusBar::messageChanged, this, &CHostMainWindow::restoreStatusLooks);
    resize(kInitialSize);
}

CHostMainWindow::~CHostMainWindow() = default;

void CHostMainWindow::showMessage(const QString& text) {
    if (text.isEmpty())
        return;
    m_history.append(text);
    while (m_history.size() > kHistoryLength)
        m_history.removeFirst();
    statusBar()->setToolTip(m_history.join(QLatin1Char('\n')));
    statusBar()->showMessage(text, kMessageMs);
}

void CHostMainWindow::addIndicator(QWidget* indicator) {
    statusBar()->addPermanentWidget(indicator);
}

void CHostMainWindow::setSkippedAddOns(const QStringList& reasons) {
    if (reasons.isEmpty()) {
        delete m_skipped;
        m_skipped = nullptr;
        return;
    }
    if (!m_skipped) {
        m_skipped = new QLabel;
        m_skipped->setObjectName(QStringLiteral("skippedAddOns"));
        statusBar()->addPermanentWidget(m_skipped);
    }
    m_skipped->setText(reasons.size() == 1 ? tr("1 add-on skipped") : tr("%1 add-ons skipped").arg(reasons.size()));
    m_skipped->setToolTip(reasons.join(QLatin1Char('\n')));
}

void CHostMainWindow::restoreStatusLooks(const QString& message) {
    if (!message.isEmpty())
        return;
    QStatusBar* bar = statusBar();
    bar->setFont(m_statusFont);
    bar->setPalette(m_statusPalette);
    bar->setAutoFillBackground(false);
}

bool CHostMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == statusBar() && event->type() == QEvent::Hide && isVisible()) {
        QStatusBar* bar = statusBar();
        QTimer::singleShot(0, bar, [this, bar] {
            if (isVisible())
                bar->show();
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void CHostMainWindow::closeEvent(QCloseEvent* event) {
    if (m_closeHandler && !m_closeHandler()) {
        event->ignore();
        return;
    }
    event->accept();
}
