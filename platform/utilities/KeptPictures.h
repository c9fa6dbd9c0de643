// Process-wide caches of what windows drew or cut from pictures (the controls' shared looks, the
// buttons' cuts, the columns' stamps and bands, the style's scroll bars), each shared by every
// window that shows the same. One rule for all of them: a window that shows an entry holds it (the
// KeptHold the cache hands out with it) for as long as it shows it, and an entry whose last hold went,
// or that nobody took a hold on, is noted unheld. The give-back lets go of the entries noted unheld
// (it looks at no other), before the pictures (the last copy of a picture may be here) and the trim;
// until then an entry stays for the next window to find, and a window that asks for one let go
// draws it anew. Each cache is bounded in memory: it may drop an entry a window still holds, which the
// window's hold then no longer touches. All of them empty with the application, not after it. GUI
// thread only.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QCache>
#include <QSet>
#include <algorithm>
#include <memory>
#include <utility>

namespace NS_Utilities {

// What a window that shows a kept entry holds while it shows it; null for none. Copies share
// one hold.
using KeptHold = std::shared_ptr<const void>;

class ZEL7A_UTILITIES_EXPORT CKeptPicturesBase {
public:
    CKeptPicturesBase(const CKeptPicturesBase&) = delete;
    CKeptPicturesBase& operator=(const CKeptPicturesBase&) = delete;

    // Lets go of the entries noted unheld; answers how many went.
    virtual int letGoOfUnused() = 0;
    virtual void clear() = 0;
    virtual int size() const = 0;
    const char* name() const { return m_name; }

protected:
    // name: what the cache keeps, to find it by (keptPicturesCount).
    explicit CKeptPicturesBase(const char* name);
    virtual ~CKeptPicturesBase();

private:
    const char* m_name;
};

// Every cache of kept pictures lets go of what no window shows: the give-back's step.
ZEL7A_UTILITIES_EXPORT int letGoOfUnusedKeptPictures();
// How many entries the cache named name keeps (0 before it is first used; for tests and benchmarks).
ZEL7A_UTILITIES_EXPORT int keptPicturesCount(const char* name);

// Value is what is kept under Key.
template <class Key, class Value> class TKeptPictures final : public CKeptPicturesBase {
public:
    TKeptPictures(const char* name, int maxKilobytes) : CKeptPicturesBase(name), m_kept(maxKilobytes) {}

    // The value kept under key, hold set to a hold on it; null and a null hold when none is kept.
    const Value* find(const Key& key, KeptHold& hold) {
        Entry* entry = m_kept.object(key);
        if (!entry) {
            hold.reset();
            return nullptr;
        }
        hold = holdOn(*entry);
        return &entry->value;
    }
    // Keeps value under key when it fits the cache (bytes: what its pixels take), in place of one
    // kept before, and answers a hold on it (null when not kept). Dropped at once, it leaves the
    // entry unheld.
    KeptHold insert(const Key& key, const Value& value, qint64 bytes) {
        const qint64 kilobytes = std::max<qint64>(1, bytes / 1024);
        if (kilobytes > m_kept.maxCost())
            return {};
        auto* entry = new Entry(*this, key, value);
        KeptHold hold = holdOn(*entry);
        m_kept.insert(key, entry, int(kilobytes));
        return hold;
    }
    int size() const override { return int(m_kept.size()); }
    // How many entries the last let-go looked at.
    int examinedAtLastLetGo() const { return m_examined; }

    int letGoOfUnused() override {
        const QSet<Entry*> unheld = std::exchange(m_unheld, {});
        m_examined = int(unheld.size());
        int letGo = 0;
        for (Entry* entry : unheld) {
            if (!entry->holding.expired())
                continue;
            const Key key = entry->key;
            letGo += m_kept.remove(key) ? 1 : 0;
        }
        return letGo;
    }
    void clear() override { m_kept.clear(); }

private:
    struct Entry;
    // Shared by the holds on one entry; notes the entry unheld when the last goes, unless the
    // cache dropped the entry first.
    struct Holding {
        Entry* entry;
        explicit Holding(Entry* entry) : entry(entry) {}
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;
        ~Holding() {
            if (entry)
                entry->cache.m_unheld.insert(entry);
        }
    };
    struct Entry {
        TKeptPictures& cache;
        Key key;
        Value value;
        std::weak_ptr<Holding> holding;
        Entry(TKeptPictures& cache, const Key& key, const Value& value)
            : cache(cache), key(key), value(value) {}
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry() {
            if (const std::shared_ptr<Holding> held = holding.lock())
                held->entry = nullptr;
            cache.m_unheld.remove(this);
        }
    };

    KeptHold holdOn(Entry& entry) {
        std::shared_ptr<Holding> held = entry.holding.lock();
        if (!held) {
            held = std::make_shared<Holding>(&entry);
            entry.holding = held;
            m_unheld.remove(&entry);
        }
        return held;
    }

    // The entries no hold holds. Declared before the entries, which leave it as they go.
    QSet<Entry*> m_unheld;
    QCache<Key, Entry> m_kept;
    int m_examined = 0;
};

} // namespace NS_Utilities
