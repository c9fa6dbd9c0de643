// Named addresses parsed once per text. A window resolves the named address
// of every control each time it opens and each time it moves to another
// channel, and its controls name the same texts every time: the parse of a
// text is kept and answered again until what the parse reads changes.
//
// A parse reads the module and element names (a fixed table), and of the
// memory model each module's channel count and the maxima of the key-select
// parameters that count channels by their maximum. The owner calls
// invalidate() whenever that can change: when its memory model is replaced,
// created or dropped. One cache belongs to one memory API, so a parse made
// over another memory API's model is never answered.
//
// Threads: any thread may parse and invalidate. The cache's own lock is held
// only to look a text up, keep a parse or empty the cache, never while the
// lookup runs; so it is never held while the lookup takes the memory mutex,
// and a caller that holds the memory mutex may still take it (the order is
// always memory mutex, then cache lock).
#pragma once

#include "console/link/NamedAddress.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

class TNamedAddressCache {
public:
    // A parse, shared read-only between the cache and the callers it
    // answered: it is whole before anyone else sees it and never changes.
    using Parsed = std::shared_ptr<const TNamedAddressParse>;

    // chosen: every window of the editor opened in turn, the one-channel
    // windows on a channel of every kind, resolves about 1,400 distinct
    // texts (most name the bound channel; the strip windows name one per
    // strip channel). 2,048 keeps them all, every window open at once, at
    // about 250 bytes a text (some 500 KB at the most). A cache that fills
    // up is emptied and fills again with the texts the open windows use.
    static constexpr qsizetype kDefaultCapacity = 2048;

    explicit TNamedAddressCache(qsizetype capacity = kDefaultCapacity);

    // The parse of text: the one kept for it, else a fresh parse through
    // lookup, kept unless invalidate() ran while it was made. A malformed
    // text is kept too: its parse is the same error every time.
    Parsed parse(const QString& text, const INamedAddressLookup& lookup);

    // What a parse reads has changed: nothing kept before is answered again,
    // nor kept from a parse that was under way meanwhile.
    void invalidate();

    // The texts kept now, in no order.
    QStringList texts() const;
    qsizetype size() const;
    qsizetype capacity() const { return m_capacity; }

private:
    mutable QMutex m_mutex;
    QHash<QString, Parsed> m_kept;
    // Counts the invalidations: a parse is kept only when none ran while it
    // was made.
    quint64 m_generation = 0;
    const qsizetype m_capacity;
};
