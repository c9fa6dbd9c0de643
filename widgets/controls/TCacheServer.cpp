#include "widgets/controls/TCacheServer.h"

#include <QHash>
#include <QThreadStorage>
#include <QWidget>

#include <typeinfo>

TCachedData::TCachedData() = default;
TCachedData::~TCachedData() = default;

void TCachedData::release(TCachedData* data) {
    if (data && data->m_holders.fetch_sub(1) == 1)
        delete data;
}

TCacheServer::TCacheServer() = default;

TCacheServer::~TCacheServer() {
    QMutexLocker lock(&m_mutex);
    for (TCachedData* data : std::as_const(m_data))
        TCachedData::release(data);
    m_data.clear();
}

namespace {

// Whether widgets of a class are cache servers, by the class. A failing cross
// cast walks the whole class tree of a deep widget class, and every control's
// polish asks it of each widget between the control and its window; the answer
// for one class never changes, so the cast is made only where it succeeds.
// Controls are polished on the thread that owns their widgets: one table each.
//
// The tables are kept in Qt's storage of each thread, not in a thread_local of this library's own:
// the library comes in with the add-ons, loaded after the program has started, and the C library
// then makes the library's thread-local block a heap allocation of its own on first use, a block
// the leak checker of the sanitized builds may read wrongly at exit and crash on, as it does on
// the heap layouts that put the block 16 bytes past a page's start.
bool mayServe(const QWidget& widget) {
    static QThreadStorage<QHash<const std::type_info*, bool>> tables;
    QHash<const std::type_info*, bool>& serves = tables.localData();
    const std::type_info* type = &typeid(widget);
    const auto known = serves.constFind(type);
    if (known != serves.cend())
        return *known;
    const bool result = dynamic_cast<const TCacheServer*>(&widget) != nullptr;
    serves.insert(type, result);
    return result;
}

} // namespace

TCacheServer* TCacheServer::findCacheServer(QWidget* start, QString* caption) {
    for (QWidget* widget = start; widget; widget = widget->parentWidget()) {
        if (!mayServe(*widget))
            continue;
        if (auto* server = dynamic_cast<TCacheServer*>(widget)) {
            if (caption)
                *caption = widget->windowTitle();
            return server;
        }
    }
    return nullptr;
}

TCachedData* TCacheServer::getCachedData(TCacheServer* server, const QString& keyText,
                                         TCachedData* candidate) {
    if (!candidate || !server)
        return candidate;
    // A copy: callers pass the candidate's own key, which is cleared below.
    const QString key = keyText;
    QMutexLocker lock(&server->m_mutex);
    TCachedData* result = server->m_data.value(key, nullptr);
    if (!result) {
        result = candidate;
        result->m_key = QString();
        server->m_data.insert(key, result);
        // The server holds it from now on, besides the control.
        result->retain();
    } else if (result != candidate) {
        TCachedData::release(candidate);
        result->retain();
    }
    ++result->m_refCount;
    return result;
}

int TCacheServer::cachedCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_data.size());
}
