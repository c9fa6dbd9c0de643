// The host's synchronisation window. From the host's menu (index 1) it asks
// which way to make the editor and the console equal and runs that full
// synchronisation; opened by the memory API for a selective run (index 5),
// it is handed the list of library entries ("recall_selective", the list's
// address as a number) and the direction ("recall_upload") and runs at once.
// Either way the run goes through IMemAPIxtnd::MAPI_runSync with the host's
// progress dialog and handler; the outcome goes to the window and to the
// host's status bar, and a full run that succeeded is told to the host.
#pragma once

#include "host/HostEditors.h"
#include "platform/utilities/WindowScreen.h"

#include <QDialog>
#include <functional>

class IMemAPI;
class QLabel;
class QPushButton;
class QRadioButton;

class CSyncWindow : public NS_Utilities::OnEditorScreen<QDialog>, public CHostEditorExtensions {
    Q_OBJECT
    Q_PROPERTY(qulonglong recall_selective READ selection WRITE setSelection)
    Q_PROPERTY(bool recall_upload READ upload WRITE setUpload)

public:
    using Reporter = std::function<void(const QString&)>;
    // Told after a full run that ended without a failure: from then on the
    // editor holds what the console holds, the racks' effects among it.
    using Settled = std::function<void()>;

    CSyncWindow(CHostEditorAddOn* owner, bool selective, Reporter report, QWidget* parent = nullptr);
    ~CSyncWindow() override;

    void setSettled(Settled settled) { m_settled = std::move(settled); }

    qulonglong selection() const { return m_selection; }
    void setSelection(qulonglong list) { m_selection = list; }
    bool upload() const;
    void setUpload(bool upload);

    long SetMemAPI(IMemAPI* memAPI) override;
    // Selective: runs at once and answers the run's code. Full: shows the
    // window until the user closes it or a run succeeded.
    long RunModal() override;

    // Runs one synchronisation in the chosen direction; the run's code.
    long start();
    QString statusText() const;
    // The library entries of a selective run.
    int selectedEntries() const;

public slots:
    void onlineChanged(bool online);

private:
    // The outcome of the last run, then what keeps Start disabled.
    void showStatus();
    void tell(const QString& text);

    IMemAPI* m_api = nullptr;
    Reporter m_report;
    Settled m_settled;
    qulonglong m_selection = 0;
    bool m_selective;
    bool m_online = false;
    bool m_running = false;
    QString m_outcome;
    QRadioButton* m_receive;
    QRadioButton* m_send;
    QLabel* m_status;
    QPushButton* m_start;
};
