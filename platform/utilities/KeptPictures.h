// Process-wide caches of what windows drew or cut from pictures (the controls' shared looks, the
// buttons' cuts, the columns' stamps and bands, the style's scroll bars), each shared by every
// window that shows the same. One rule for all of them: an entry stays while a window shows it
// (holds a copy of a picture in it), and the give-back lets go of those no window shows, before
// the pictures (the last copy of a picture may be here) and the trim; a window that asks again
// draws it anew. All of them empty with the application, not after it. GUI thread only.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QCache>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <functional>

namespace NS_Utilities {

class ZEL7A_UTILITIES_EXPORT CKeptPicturesBase {
public:
    CKeptPicturesBase(const CKeptPicturesBase&) = delete;
    CKeptPicturesBase& operator=(const CKeptPicturesBase&) = delete;

    // Lets go of the entries no window shows; answers how many went.
    virtual int letGoOfUnused() = 0;
    virtual void clear() = 0;

protected:
    CKeptPicturesBase();
    virtual ~CKeptPicturesBase();
};

// Every cache of kept pictures lets go of what no window shows: the give-back's step.
ZEL7A_UTILITIES_EXPORT int letGoOfUnusedKeptPictures();

// Whether a window shows a picture: another copy of it lives besides the cache's.
inline bool shownByAWindow(const QPixmap& picture) {
    return !picture.isNull() && !picture.isDetached();
}
inline bool shownByAWindow(const QImage& picture) {
    return !picture.isNull() && !picture.isDetached();
}

// Value is what is kept under a Key; shown tells whether a window shows it (by default, the
// picture Value is).
template <class Key, class Value> class TKeptPictures final : public CKeptPicturesBase {
public:
    using Shown = std::function<bool(const Value&)>;
    explicit TKeptPictures(
        int maxKilobytes, Shown shown = [](const Value& v) { return shownByAWindow(v); })
        : m_kept(maxKilobytes), m_shown(std::move(shown)) {}

    const Value* find(const Key& key) const { return m_kept.object(key); }
    // Kept when it fits the cache (bytes: what its pixels take).
    void insert(const Key& key, const Value& value, qint64 bytes) {
        const qint64 kilobytes = std::max<qint64>(1, bytes / 1024);
        if (kilobytes <= m_kept.maxCost())
            m_kept.insert(key, new Value(value), int(kilobytes));
    }
    int size() const { return int(m_kept.size()); }

    int letGoOfUnused() override {
        int letGo = 0;
        for (const Key& key : m_kept.keys()) {
            const Value* value = m_kept.object(key);
            if (value && !m_shown(*value)) {
                m_kept.remove(key);
                ++letGo;
            }
        }
        return letGo;
    }
    void clear() override { m_kept.clear(); }

private:
    QCache<Key, Value> m_kept;
    Shown m_shown;
};

} // namespace NS_Utilities
