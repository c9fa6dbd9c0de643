/*
 * Keeps one list of the caches, joined in a cache's constructor and left in its destructor, so
 * that the give-back, the count by name and the emptying at the application's end reach them
 * without knowing their key and value types.
 */
#include "platform/utilities/KeptPictures.h"

#include <QCoreApplication>
#include <cstring>
#include <vector>

namespace NS_Utilities {

namespace {

// Made inside the first cache's constructor, so the list outlives a cache that is itself static.
std::vector<CKeptPicturesBase*>& caches() {
    static std::vector<CKeptPicturesBase*> all;
    return all;
}

void clearAll() {
    for (CKeptPicturesBase* cache : caches())
        cache->clear();
}

} // namespace

CKeptPicturesBase::CKeptPicturesBase(const char* name) : m_name(name) {
    // The pictures go with the application, not after it.
    static const bool cleared = (qAddPostRoutine(clearAll), true);
    Q_UNUSED(cleared);
    caches().push_back(this);
}

CKeptPicturesBase::~CKeptPicturesBase() {
    std::vector<CKeptPicturesBase*>& all = caches();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

int letGoOfUnusedKeptPictures() {
    int letGo = 0;
    for (CKeptPicturesBase* cache : caches())
        letGo += cache->letGoOfUnused();
    return letGo;
}

int keptPicturesCount(const char* name) {
    for (const CKeptPicturesBase* cache : caches())
        if (std::strcmp(cache->name(), name) == 0)
            return cache->size();
    return 0;
}

} // namespace NS_Utilities
