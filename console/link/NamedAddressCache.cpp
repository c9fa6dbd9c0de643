#include "console/link/NamedAddressCache.h"

#include <QMutexLocker>

TNamedAddressCache::TNamedAddressCache(qsizetype capacity) : m_capacity(capacity > 0 ? capacity : 1) {}

TNamedAddressCache::Parsed TNamedAddressCache::parse(const QString& text, const INamedAddressLookup& lookup) {
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        const auto kept = m_kept.constFind(text);
        if (kept != m_kept.cend())
            return kept.value();
        generation = m_generation;
    }
    // Without the cache's lock: the lookup takes the memory mutex, and two
    // threads that parse the same text at once each get a whole parse.
    Parsed parsed = std::make_shared<const TNamedAddressParse>(parseNamedAddress(text, lookup));
    // Declared before the lock: a full cache's parses are freed after the lock is let go.
    QHash<QString, Parsed> dropped;
    QMutexLocker lock(&m_mutex);
    if (generation != m_generation)
        return parsed;
    if (m_kept.size() >= m_capacity && !m_kept.contains(text))
        dropped.swap(m_kept);
    m_kept.insert(text, parsed);
    return parsed;
}

void TNamedAddressCache::invalidate() {
    QHash<QString, Parsed> dropped;
    {
        QMutexLocker lock(&m_mutex);
        ++m_generation;
        dropped.swap(m_kept);
    }
    // The dropped parses are freed here, after the lock is let go.
}

QStringList TNamedAddressCache::texts() const {
    QMutexLocker lock(&m_mutex);
    return m_kept.keys();
}

qsizetype TNamedAddressCache::size() const {
    QMutexLocker lock(&m_mutex);
    return m_kept.size();
}
