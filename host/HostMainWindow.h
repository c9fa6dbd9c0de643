// The host's main window: the menu bar, the MDI workspace that holds the
// editor windows, and the status bar (console warnings, host messages and,
// as permanent widgets, indicators such as the console's online state).
//
// The console's warnings restyle the status bar while they show and hide
// it when they end; the bar comes back at once, in its own looks, so that
// the indicators stay in view.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QStringList>
#include <functional>

class QLabel;
class QMdiArea;
class QSettings;

class CHostMainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit CHostMainWindow(QWidget* parent = nullptr);
    ~CHostMainWindow() override;

    QMdiArea* workspace() const { return m_workspace; }
    // Shows a host message in the status bar and keeps it in the history, which the status
    // bar's tool tip lists: a message replaced by the next one stays there to be read.
    void showMessage(const QString& text);
    // Keeps a text in the history without showing it: one the bar shows already, as the standing
    // hint, is not drawn a second time over it (on one line, where the hint may take two).
    void keepInHistory(const QString& text);
    const QStringList& messageHistory() const { return m_history; }
    // The status bar's message as the bar draws it: whole, or elided with "…" where its room
    // beside the indicators is too narrow (empty: none shows).
    QString shownStatusMessage() const;
    void addIndicator(QWidget* indicator);
    // chosen: a permanent indicator "n add-ons skipped", whose tool tip
    // lists each reason; there is none while the list is empty.
    void setSkippedAddOns(const QStringList& reasons);
    QLabel* skippedIndicator() const { return m_skipped; }
    // A hint that stands in the status bar while it is set (empty: none); a
    // message covers it for its time, and it shows again after.
    void setStandingHint(const QString& text);
    QString standingHint() const;

    // The window's own frame (size, place, maximised) and its state, kept in
    // the host's settings, never in the workspace an editor file carries.
    // Without a saved frame the window takes its first size: room for the
    // largest strip window where the screen allows. Restored before it shows, and fitted to the
    // screen again once the window manager has framed it, so that its title bar can be grabbed.
    void restoreFrame(QSettings& settings);
    void saveFrame(QSettings& settings) const;
    static constexpr const char* kGeometryKey = "mainWindow/geometry";
    static constexpr const char* kStateKey = "mainWindow/state";
    // The margins of the frame the window manager puts round the window, as the window system
    // reports them now (none before the window is framed). Tests stand in for a window manager.
    void setFrameReport(std::function<QMargins()> report);

    // Answers whether the window may close; asked on every close request.
    void setCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restoreStatusLooks(const QString& message);
    // The standing hint shows while it is set and no message covers it.
    void showHintUnlessCovered();
    // Takes the frame wanted, moved onto the screen and shrunk where the screen is smaller, with
    // the window manager's frame as it is reported now; again: the window manager did not give
    // the last fit its size.
    void fitToScreen(const QRect& wanted, bool again = false);
    // Whether the window manager left the window at a size other than the last fit's, off the
    // screen, while the fit may still be asked again.
    bool refusedFit() const;
    // Fits the window again once its frame is other than the one it was fitted with, or once the
    // window manager has refused the fit's size.
    void fitToNewFrame();
    QMargins reportedFrame() const;

    QMdiArea* m_workspace;
    QFont m_statusFont;
    QPalette m_statusPalette;
    std::function<bool()> m_closeHandler;
    QStringList m_history;
    QLabel* m_skipped = nullptr;
    QLabel* m_hint;
    std::function<QMargins()> m_frameReport;
    QMargins m_fittedFrame;
    QSize m_askedSize;
    int m_fitsLeft = 0;
    bool m_fitting = false;
    bool m_refitQueued = false;
};
