// One receiver registered directly on the observers of many parameters: any
// change of any of them runs one callback on the GUI thread. For watchers
// that only need to know that something in a set of parameters changed
// (they read what they need themselves), without a bound notifier, a named
// address or a value kept per parameter.
#pragma once

#include "memapi/MemAPIRef.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/memapi_export.h"

#include <QObject>
#include <functional>
#include <vector>

class ZEL7A_MEMAPI_EXPORT CKeyWatch_zel7a : public QObject, public TMemProxyBasic_zel7a {
    Q_OBJECT
public:
    // changed runs on the GUI thread, under the memory mutex, as a bound
    // object's refresh does. Changes told on another thread reach it through
    // one queued refresh at a time, which covers every change made meanwhile.
    explicit CKeyWatch_zel7a(std::function<void()> changed);
    ~CKeyWatch_zel7a() override;

    // Registers on the observers of keys (a key given twice counts once) in
    // api, after releasing what was watched before. Runs no callback.
    void watch(IMemAPI& api, std::vector<quint32> keys);
    // Unregisters every key, under the memory mutex so that no thread is in
    // process at that moment or enters it afterwards; nothing to do when the
    // memory API is gone (its observers went with it).
    void release();
    // The keys registered, ascending.
    const std::vector<quint32>& keys() const { return m_keys; }

public slots:
    void process(const quint8* data, int op, quint32 key) override;

private:
    std::function<void()> m_changed;
    std::vector<quint32> m_keys;
    MemAPIRef m_api;
};
