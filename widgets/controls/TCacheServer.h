// The widget image cache: the copies of one control in one window (a button
// of each kind per channel strip) share one private-data object instead of
// each cutting its own images. The window is the cache server; a control
// looks the nearest server up its parent chain at polish and exchanges its
// own private data for the one stored under its key (its object name).
//
// Ownership: a stored object is held by the server and by every control that
// took it; the last of them to let go deletes it. So a window's cache may be
// destroyed before or after its child controls.
#pragma once

#include "widgets/widgets_export.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <atomic>

class QWidget;

class ZEL7A_WIDGETS_EXPORT TCachedData {
public:
    TCachedData();
    virtual ~TCachedData();

    // How many controls have taken the object from a cache (never lowered;
    // images are prepared only while it is at most 1).
    int m_refCount = 0;
    // The key the object is stored under; null once stored.
    QString m_key;

    // Shared ownership: adds a holder, or drops one and deletes the object
    // when it was the last.
    void retain() { m_holders.fetch_add(1); }
    static void release(TCachedData* data);

    TCachedData(const TCachedData&) = delete;
    TCachedData& operator=(const TCachedData&) = delete;

private:
    std::atomic<int> m_holders{1};
};

class ZEL7A_WIDGETS_EXPORT TCacheServer {
public:
    TCacheServer();
    // Lets go of every stored object; controls still holding one keep it.
    ~TCacheServer();

    // The first widget from start upward (start itself included) that is a
    // cache server; caption, when given and a server is found, receives its
    // window title. Callers pass their parent widget.
    static TCacheServer* findCacheServer(QWidget* start, QString* caption);
    // Null for a null candidate. Otherwise the object stored under key: the
    // candidate itself when the key is new (its key is cleared), else the
    // stored one (the candidate is released). Its reference count is raised
    // and the caller becomes one of its holders.
    static TCachedData* getCachedData(TCacheServer* server, const QString& key, TCachedData* candidate);

    int cachedCount() const;

    TCacheServer(const TCacheServer&) = delete;
    TCacheServer& operator=(const TCacheServer&) = delete;

private:
    mutable QRecursiveMutex m_mutex;
    QMap<QString, TCachedData*> m_data;
};
