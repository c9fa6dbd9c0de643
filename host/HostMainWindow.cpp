#include "host/HostMainWindow.h"

#include "console/link/WarningStatus.h"
#include "host/EditorAccessibility.h"
#include "host/EditorIcon.h"
#include "host/EditorStyle.h"
#include "host/FontSubstitution.h"
#include "host/FrameFit.h"
#include "platform/utilities/TouchPan.h"
#include "platform/utilities/WindowScreen.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyleOption>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {

// chosen: the first size, wide enough for a strip window beside the selected
// channel and high enough for the CH 1-24 window whole with its frame.
constexpr QSize kInitialSize(1280, 1000);
constexpr int kMessageMs = 8000;
// chosen: the messages the status bar's tool tip lists.
constexpr int kHistoryLength = 50;
// chosen: how often a fit refused by the window manager is asked again before its size is left
// to it (one that keeps a size of its own is not fought for ever).
constexpr int kFitsAgain = 3;

// The status bar. A message wider than the room beside the indicators is drawn elided with "…" at
// its end, so that a cut message says so; the whole text stays in the bar's tool tip, the history.
// A message that fits is drawn as the bar draws it.
class CStatusBar : public QStatusBar {
public:
    using QStatusBar::QStatusBar;

    // Where the bar writes its message: from its left margin to the first indicator that shows
    // (or the size grip), as the bar itself places it.
    QRect messageRect() const {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        int left = 6;
        int right = width() - 12;
        for (const QObject* child : children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            if (!w || w->isWindow() || !w->isVisible())
                continue;
            if (rtl)
                left = std::max(left, w->geometry().right() + 3);
            else
                right = std::min(right, w->x() - 2);
        }
        return QRect(left, 0, right - left, height());
    }
    // The message as it is drawn: whole, or elided to its room.
    QString shownMessage() const {
        return fontMetrics().elidedText(currentMessage(), Qt::ElideRight, messageRect().width());
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const QString message = currentMessage();
        const QString shown = shownMessage();
        if (message.isEmpty() || shown == message) {
            QStatusBar::paintEvent(event);
            return;
        }
        // While a message shows, the widgets still shown are the indicators, framed as the bar
        // frames them.
        QPainter p(this);
        QStyleOption panel;
        panel.initFrom(this);
        style()->drawPrimitive(QStyle::PE_PanelStatusBar, &panel, &p, this);
        for (QObject* child : children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isWindow() || !w->isVisible() || qobject_cast<QSizeGrip*>(w))
                continue;
            QStyleOption item;
            item.rect = w->geometry().adjusted(-2, -1, 2, 1);
            item.palette = palette();
            item.state = QStyle::State_None;
            style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &item, &p, w);
        }
        p.setPen(palette().windowText().color());
        p.drawText(messageRect(), int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }
};

// The workspace. When the active window goes, the one now in front becomes active, as on a desktop;
// the workspace's own choice, the next one in the order they were opened, is often a window wholly
// covered, which then is raised and repaints whole. It is made active before the workspace takes
// the other one away, so the workspace chooses none; every order the workspace keeps (its window
// list, cycling through the windows from the keyboard, the row of minimised ones) stays the order
// they were opened.
class CWorkspace : public QMdiArea {
public:
    CWorkspace() {
        NS_Utilities::panFromViewportOnly(this);
        connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
            if (frame)
                m_lastActive = frame;
        });
    }

protected:
    bool viewportEvent(QEvent* event) override {
        // Every frame leaves through here, closed or deleted: the one remembered is never stale.
        if (event->type() == QEvent::ChildRemoved &&
            static_cast<QChildEvent*>(event)->child() == m_lastActive) {
            const QObject* going = std::exchange(m_lastActive, nullptr);
            const QList<QMdiSubWindow*> stack = subWindowList(StackingOrder);
            const auto inFront =
                std::find_if(stack.crbegin(), stack.crend(),
                             [going](const QMdiSubWindow* f) { return f != going && !f->isHidden(); });
            if (inFront != stack.crend())
                setActiveSubWindow(*inFront);
        }
        return QMdiArea::viewportEvent(event);
    }

    // The workspace watches every event of the application (for the keyboard's window cycling) and
    // each of its frames. A strip window's opening sends some 75,000 events, nearly all of kinds the
    // workspace does nothing with, and each was asked what widget it went to. Only the kinds it
    // acts on reach it: the keyboard's, the application's activation, a scroll bar's hover, and what
    // happens to one of its own frames.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ApplicationActivate:
        case QEvent::ApplicationDeactivate:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            return QMdiArea::eventFilter(watched, event);
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Close:
        case QEvent::WindowTitleChange:
        case QEvent::ModifiedChange:
        case QEvent::WindowIconChange:
            // A frame of this workspace stands on its viewport.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->parentWidget() == viewport())
                return QMdiArea::eventFilter(watched, event);
            return false;
        default:
            return false;
        }
    }

private:
    // Only compared with what leaves, never used: it may be on its way out.
    const QObject* m_lastActive = nullptr;
};

} // namespace

CHostMainWindow::CHostMainWindow(QWidget* parent)
    : QMainWindow(parent), m_workspace(new CWorkspace), m_hint(new QLabel) {
    setObjectName(QStringLiteral("ZEL7AHostMainWindow"));
    // Windows are made on the screen whose workspace will hold them.
    NS_Utilities::setEditorMainWindow(this);
    // Every window of the editor, frames included, shows the editor's icon.
    NSEditorIcon::install();
    // Windows that look alike share the pictures the style keeps of their controls.
    NSEditorStyle::install();
    // Widgets make no accessible interface while no assistive technology listens.
    NSEditorAccessibility::install();
    // The families the forms name are looked for once the editor has shown itself, not in the
    // first window the user opens.
    NSHostFonts::resolveFormFamiliesAfterFirstPaint(this);
    setWindowTitle(tr("ZEL7A Editor"));
    m_workspace->setObjectName(QStringLiteral("workspace"));
    m_workspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_workspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_workspace->setBackground(QColor(0x16, 0x19, 0x1c));
    setCentralWidget(m_workspace);
    setStatusBar(new CStatusBar);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    m_statusFont = statusBar()->font();
    m_statusPalette = statusBar()->palette();
    statusBar()->installEventFilter(this);
    connect(statusBar(), &QStatusBar::messageChanged, this, &CHostMainWindow::restoreStatusLooks);
    connect(statusBar(), &QStatusBar::messageChanged, this, &CHostMainWindow::showHintUnlessCovered);
    // A message shown on the bar by others than showMessage (the console's warnings) is kept in the
    // history too, once: the history is where a message cut on a narrow bar reads whole.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (!message.isEmpty() && (m_history.isEmpty() || m_history.constLast() != message))
            keepInHistory(message);
    });
    m_hint->setObjectName(QStringLiteral("standingHint"));
    m_hint->setTextFormat(Qt::PlainText);
    // The bar draws its messages 4 px further in than it places its first widget: the hint's words
    // stand where a message's stood, so that they do not jump as a message gives way to them.
    m_hint->setContentsMargins(4, 0, 0, 0);
    // Beside the indicators on a narrow window the hint takes a second line rather than lose its end.
    m_hint->setWordWrap(true);
    m_hint->hide();
    // The bar is as high as the tallest of its widgets, hidden ones included, and of a line in its
    // font, which the console's messages enlarge while they show. The hint keeps room for such a
    // line, so that the bar, and the workspace above it, keep one height whether a message shows
    // or not: a window opened while one shows stands where it stands without.
    QFont messageFont = statusBar()->font();
    messageFont.setPointSize(WarningStatus::kStatusPointSize);
    m_hint->setMinimumHeight(QFontMetrics(messageFont).height());
    statusBar()->addWidget(m_hint, 1);
    resize(kInitialSize);
}

CHostMainWindow::~CHostMainWindow() = default;

void CHostMainWindow::showMessage(const QString& text) {
    if (text.isEmpty())
        return;
    keepInHistory(text);
    statusBar()->showMessage(text, kMessageMs);
}

QString CHostMainWindow::shownStatusMessage() const {
    return static_cast<const CStatusBar*>(statusBar())->shownMessage();
}

void CHostMainWindow::keepInHistory(const QString& text) {
    if (text.isEmpty())
        return;
    m_history.append(text);
    while (m_history.size() > kHistoryLength)
        m_history.removeFirst();
    statusBar()->setToolTip(m_history.join(QLatin1Char('\n')));
}

void CHostMainWindow::setStandingHint(const QString& text) {
    m_hint->setText(text);
    showHintUnlessCovered();
}

void CHostMainWindow::showHintUnlessCovered() {
    // The bar hides its own widgets for a message only while the window shows: a message shown
    // before (the start's) would otherwise stand over the hint, the two texts painted together.
    m_hint->setVisible(!m_hint->text().isEmpty() && statusBar()->currentMessage().isEmpty());
}

QString CHostMainWindow::standingHint() const {
    return m_hint->text();
}

void CHostMainWindow::restoreFrame(QSettings& settings) {
    // Made now rather than when it shows, so that the window system tells its frame's margins
    // where it can before the window is shown.
    create();
    // Under X11 the window manager frames the window only once it is mapped: the fit below sees
    // no frame there, and is done again once the frame is known.
    if (QWindow* handle = windowHandle())
        handle->installEventFilter(this);
    if (restoreGeometry(settings.value(QLatin1String(kGeometryKey)).toByteArray())) {
        restoreState(settings.value(QLatin1String(kStateKey)).toByteArray());
        // Saved on a larger screen, perhaps: what shows of it is fitted to this one.
        if (!isMaximized() && !isFullScreen())
            fitToScreen(geometry());
        return;
    }
    const QScreen* shown = screen();
    QRect first(QPoint(0, 0), kInitialSize);
    if (shown)
        first.moveCenter(shown->availableGeometry().center());
    fitToScreen(first);
}

void CHostMainWindow::setFrameReport(std::function<QMargins()> report) {
    m_frameReport = std::move(report);
}

QMargins CHostMainWindow::reportedFrame() const {
    if (m_frameReport)
        return m_frameReport();
    const QWindow* handle = windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void CHostMainWindow::fitToScreen(const QRect& wanted, bool again) {
    m_fitsLeft = again ? m_fitsLeft - 1 : kFitsAgain;
    // The frame the window manager adds stays on the screen too, its title bar above all.
    const QMargins frame = reportedFrame();
    m_fittedFrame = frame;
    const QScreen* shown = screen();
    m_fitting = true;
    setGeometry(shown ? NSFrameFit::fitted(wanted, shown->availableGeometry().marginsRemoved(frame))
                      : wanted);
    m_fitting = false;
    // The size asked for, as the window's least size lets it be.
    m_askedSize = size();
}

void CHostMainWindow::resizeEvent(QResizeEvent* event) {
    // A size set in the editor itself, not the window manager's answer, is the size wanted now:
    // what the last fit asked is not asked again.
    if (!m_fitting && !event->spontaneous())
        m_fitsLeft = 0;
    QMainWindow::resizeEvent(event);
}

bool CHostMainWindow::refusedFit() const {
    // A window manager may keep a window at its earlier size, or answer a resize with a size it
    // reported before: what the window holds now is checked, not what was asked. A user's move
    // keeps the size asked, and is left alone.
    const QScreen* shown = screen();
    return m_fitsLeft > 0 && shown && size() != m_askedSize &&
           !shown->availableGeometry().contains(geometry().marginsAdded(reportedFrame()));
}

void CHostMainWindow::fitToNewFrame() {
    m_refitQueued = false;
    // A maximised window's frame is the window manager's; its normal frame is fitted when it
    // comes back, with the frame it has then.
    if (!isVisible() || isMaximized() || isFullScreen() || isMinimized())
        return;
    if (reportedFrame() != m_fittedFrame)
        fitToScreen(geometry());
    else if (refusedFit())
        fitToScreen(geometry(), true);
}

void CHostMainWindow::saveFrame(QSettings& settings) const {
    settings.setValue(QLatin1String(kGeometryKey), saveGeometry());
    settings.setValue(QLatin1String(kStateKey), saveState());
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
    m_skipped->setText(reasons.size() == 1 ? tr("1 add-on skipped")
                                           : tr("%1 add-ons skipped").arg(reasons.size()));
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
    // The frame as the window manager gave it, once it shows, moved or resized: a frame other
    // than the one the window was fitted with is fitted anew (once; the user's own moves keep
    // the frame and are left alone).
    const QEvent::Type type = event->type();
    if (watched == windowHandle() && !m_refitQueued &&
        (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize) &&
        (reportedFrame() != m_fittedFrame || refusedFit())) {
        m_refitQueued = true;
        QMetaObject::invokeMethod(this, &CHostMainWindow::fitToNewFrame, Qt::QueuedConnection);
    }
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
