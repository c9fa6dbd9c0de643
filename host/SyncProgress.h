// Progress of a synchronisation as the host shows it: the memory API reports
// to CSyncProgress (IMPClientProgressHandler), which drives a progress view
// with a cancel button on the GUI thread. The view is a seam: the host uses a
// QProgressDialog, tests their own view.
//
// Cancelling, in the view or by closing the dialog early (the run then ends
// with 1223), sets the cancel flag the host hands to the run, so that the
// run stops. Calls that arrive off the GUI thread are carried there; those
// still under way when the handler goes are dropped.
#pragma once

#include "memapi/host/IMPClientProgressHandler.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

class IProgressView {
public:
    virtual ~IProgressView();
    virtual void setProgress(long done, long total, const QString& text) = 0;
    virtual bool cancelRequested() const = 0;
    virtual void close() = 0;
    // handler runs when the user cancels; the view may not tell at once.
    virtual void onCancel(std::function<void()> handler);
};

class CProgressDialogView : public IProgressView {
public:
    explicit CProgressDialogView(QWidget* parent);
    ~CProgressDialogView() override;

    void setProgress(long done, long total, const QString& text) override;
    bool cancelRequested() const override;
    void close() override;
    void onCancel(std::function<void()> handler) override;
    QProgressDialog* dialog() const { return m_dialog; }

private:
    QPointer<QProgressDialog> m_dialog;
};

class CSyncProgress : public IMPClientProgressHandler {
public:
    // The result of a run whose dialog closed before it ended.
    static constexpr long kClosedEarly = 1223;

    // report receives the line for the status bar when the run ends badly.
    CSyncProgress(IProgressView* view, std::function<void(const QString&)> report);
    virtual ~CSyncProgress();

    long progress(IUnknown* context, long done, long total, const char16_t* text) override;
    long finished(long reserved, long code) override;

    // The cancel flag handed to the memory API with the run: 0x80000007 once
    // the user asked to cancel.
    long* cancelFlag() { return &m_cancel; }
    bool isFinished() const { return m_finished; }
    long result() const { return m_result; }

private:
    void cancel();

    // Lives on the GUI thread; calls carried there die with it.
    std::unique_ptr<QObject> m_guiContext;
    IProgressView* m_view;
    std::function<void(const QString&)> m_report;
    long m_cancel = 0;
    long m_result = 0;
    bool m_finished = false;
};
