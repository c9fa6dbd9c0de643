#include "host/HostMainWindow.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QStatusBar>

namespace {

// chosen: room for a strip window beside the selected channel.
constexpr QSize kInitialSize(1280, 800);
constexpr int kMessageMs = 8000;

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
    resize(kInitialSize);
}

CHostMainWindow::~CHostMainWindow() = default;

void CHostMainWindow::showMessage(const QString& text) {
    statusBar()->showMessage(text, kMessageMs);
}

void CHostMainWindow::closeEvent(QCloseEvent* event) {
    if (m_closeHandler && !m_closeHandler()) {
        event->ignore();
        return;
    }
    event->accept();
}
