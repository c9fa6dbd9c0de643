// One receiver registered directly on the observers of many parameters: a
// change of any of them runs one callback on the GUI thread. For watchers
// that only need to know that something in a set of parameters changed
// (they read what they need themselves), without a bound notifier or a
// named address per parameter.
//
// A watcher that keeps something per parameter (a cell per value) is told
// instead which watched values changed, each with its value: a change told
// on the GUI thread reads only its own parameter again, a queued or tree
// refresh reads them all and tells those that differ.
//
// It sits in its owner's object tree as a proxy bound to no address, so that
// a refresh of the tree (a window bound again, a rebuilt memory or a recall
// that tells no observer) reaches it too: then it runs the callback only
// when a watched value differs from the one it last read.
#pragma once

#include "memapi/MemAPIRef.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/memapi_export.h"

#include <QObject>
#include <functional>
#include <vector>

class ZEL7A_MEMAPI_EXPORT CKeyWatch_zel7a : public QObject, public TMemProxy_zel7a {
    Q_OBJECT
public:
    struct Address {
        short element;
        short parameter;
        short channel;
    };

    // changed runs on the GUI thread, under the memory mutex, as a bound
    // object's refresh does. Changes told on another thread reach it through
    // one queued refresh at a time, which covers every change made meanwhile.
    CKeyWatch_zel7a(QObject* parent, std::function<void()> changed);
    // changedAt runs as changed does, once for each watched value that
    // differs from the one last read, with that value.
    using ChangedAt = std::function<void(const Address& at, int value)>;
    CKeyWatch_zel7a(QObject* parent, ChangedAt changedAt);
    ~CKeyWatch_zel7a() override;

    // Registers on the observers of the addresses (one given twice counts
    // once) in api, after releasing what was watched before, and reads their
    // values. Runs no callback.
    void watch(IMemAPI& api, const std::vector<Address>& addresses);
    // Unregisters every key, under the memory mutex so that no thread is in
    // process at that moment or enters it afterwards; nothing to do when the
    // memory API is gone (its observers went with it).
    void release();
    // The observer keys registered, ascending.
    std::vector<quint32> keys() const;
    // The value last read at a watched address; 0 for one not watched.
    int value(const Address& at) const;

    // Registration is watch's alone: a bind finds no address here.
    void connectMemAPI() override;
    // Bound by another memory API, it lets go of the keys of the one before
    // and reads nothing more of it; its owner watches again where it is now.
    void leaveMemAPI() override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;

private:
    struct Watched {
        quint32 key;
        Address at;
        int value;
        // The memory API's observer of the key: the sender of its changes.
        const QObject* observer;
    };
    // Reads every watched value again; whether any differed.
    bool readAgain(IMemAPI& api);
    // Reads the one observer's value again (any observer: all of them) and
    // tells each that differs.
    void tellChanged(IMemAPI& api, const QObject* observer);

    std::function<void()> m_changed;
    ChangedAt m_changedAt;
    std::vector<Watched> m_watched;
    // Indexes into m_watched ordered by observer.
    std::vector<std::size_t> m_byObserver;
    // Where the keys are registered: read off the GUI thread only to queue
    // a refresh, and checked for life on the GUI thread.
    IMemAPI* m_watchedIn = nullptr;
    MemAPIRef m_api;
};
