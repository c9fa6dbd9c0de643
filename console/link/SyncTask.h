// A synchronisation with the console on a thread of its own: the console's
// information, the optional compression check, the prologue parameters, the
// read-only limits, the bulk pass over every library and collection, the
// current settings and the epilogue, with progress posted to the host.
//
// The task never holds the memory mutex while it waits for the console: it
// takes it only inside the memory API operations it calls. Progress reaches
// the host's handler only on the GUI thread, one post pending at a time.
#pragma once

#include "console/link/OrlanIMemAPI.h"
#include "console/link/SyncBlocks.h"

#include <QElapsedTimer>
#include <QRecursiveMutex>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

class IHostCodec;
class IMPClientProgressHandler;
class IUnknown;
struct RequestTriple;

// Option bits of a synchronisation.
enum : unsigned {
    kSyncNoLibraryEntries = 0x0001, // leave out the library-entry pass
    kSyncNoSlot1 = 0x0002,          // bits 1 to 4: leave out plug-in slot 1 to 4
    kSyncFast = 0x1000,             // compressed transfer wanted
};

// The console's codes of a synchronisation.
constexpr long kSyncStartupSyncBusy = -666; // the console's own start-up synchronisation runs
constexpr long kSyncConsoleLoading = -665;  // the console loads data
constexpr long kSyncLoadLocked = -664;      // upload while the console is load-locked
// chosen: the console turned busy under the run (its cascade synchronisation or a file access).
constexpr long kSyncConsoleBusy = -663;
constexpr long kSyncDialogCancelled = 1223;

class TTotalRecallTask : public QThread {
    Q_OBJECT
public:
    TTotalRecallTask(OrlanIMemAPI::TSelectiveList* selective, OrlanIMemAPI* api, bool upload,
                     unsigned options, IMPClientProgressHandler* progress, int device,
                     IUnknown* progressContext);
    ~TTotalRecallTask() override;

    void run() override;
    // Under the task mutex: sets cancelled and the code.
    void cancel(long code);

    // ---- progress, all under the task mutex
    QString text() const;
    void setText(const QString& text);
    // Adds count to the done steps (ignored once a code is set), takes text
    // when given, and posts unless a post is pending.
    void step(int count, const QString* text = nullptr);
    void finalStep();
    bool postPending() const;
    int totalSteps() const;
    int doneSteps() const;

    // ---- state
    OrlanIMemAPI& api() const { return *m_api; }
    bool upload() const { return m_upload; }
    unsigned options() const { return m_options; }
    int device() const { return m_device; }
    OrlanIMemAPI::TSelectiveList* selective() const { return m_selective; }
    long code() const;
    void setCode(long code);
    long softCode() const;
    void setSoftCode(long code);
    bool cancelled() const;
    bool aborted() const;
    // A record the memory refused (code), named as the progress named it ("COMP Library 40",
    // "Current Scene 512"): the end text names it when the run ends on that code. The first
    // refusal of a run is kept.
    void noteRefusedRecord(long code, const QString& record);
    // The block codec while compression is active on the console, else null.
    BulkCodec* activeCodec();
    bool hasCodec() const { return m_codec != nullptr; }
    int finishedCount() const { return m_finished.load(); }

    // The number of progress steps a list of parameter requests takes.
    int listSteps(std::span<const RequestTriple> list) const;
    // Reads (request and wait, stopping at the first failure) or, with
    // sendValues, sends the current values of every address of a list.
    void readList(std::span<const RequestTriple> list, const QString& stepText, int timeoutMs,
                  bool sendValues = false);

private:
    void deliverProgress();
    // The progress context and the codec, given back at the end of the run.
    void releaseHostObjects();
    void setConsoleValue(short element, short parameter, short channel, int value);
    void endRun();

    OrlanIMemAPI* m_api;
    bool m_upload;
    unsigned m_options;
    IMPClientProgressHandler* m_progress;
    int m_device;
    IUnknown* m_progressContext;
    long m_code = 0;
    long m_softCode = 0;
    long m_refusedCode = 0;
    QString m_refusedRecord;
    bool m_cancelled = false;
    std::atomic<int> m_finished{0};
    int m_totalSteps = 1;
    int m_doneSteps = 0;
    QString m_text;
    OrlanIMemAPI::TSelectiveList* m_selective;
    mutable QRecursiveMutex m_taskMutex;
    int m_pendingPosts = 0;
    QString m_postedText;
    IHostCodec* m_hostCodec = nullptr;
    std::unique_ptr<HostBulkCodec> m_codec;
    QElapsedTimer m_started;
};
