// The host's main window: the menu bar, the MDI workspace that holds the
// editor windows, and the status bar (console warnings, host messages and,
// as permanent widgets, indicators such as the console's online state).
//
// The console's warnings restyle the status bar while they show and hide
// it when they end; the bar comes back at once, in its own looks, so that
// the indicators stay in view.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>

class QLabel;
class QMdiArea;

class CHostMainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit CHostMainWindow(QWidget* parent = nullptr);
    ~CHostMainWindow() override;

    QMdiArea* workspace() const { return m_workspace; }
    // Shows a host message in the status bar and keeps it in the history, which the status
    // bar's tool tip lists: a message replaced by the next one stays there to be read.
    void showMessage(const QString& text);
    const QStringList& messageHistory() const { return m_history; }
    void addIndicator(QWidget* indicator);
    // chosen: a permanent indicator "n add-ons skipped", whose tool tip
    // lists each reason; there is none while the list is empty.
    void setSkippedAddOns(const QStringList& reasons);
    QLabel* skippedIndicator() const { return m_skipped; }
    // Answers whether the window may close; asked on every close request.
    void setCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreStatusLooks(const QString& message);

    QMdiArea* m_workspace;
    QFont m_statusFont;
    QPalette m_statusPalette;
    std::function<bool()> m_closeHandler;
    QStringList m_history;
    QLabel* m_skipped = nullptr;
};
