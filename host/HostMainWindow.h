// The host's main window: the menu bar, the MDI workspace that holds the
// editor windows, and the status bar (console warnings, host messages and,
// as permanent widgets, indicators such as the console's online state).
#pragma once

#include <QMainWindow>
#include <functional>

class QMdiArea;

class CHostMainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit CHostMainWindow(QWidget* parent = nullptr);
    ~CHostMainWindow() override;

    QMdiArea* workspace() const { return m_workspace; }
    void showMessage(const QString& text);
    // Answers whether the window may close; asked on every close request.
    void setCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* m_workspace;
    std::function<bool()> m_closeHandler;
};
