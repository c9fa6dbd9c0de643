#include "platform/utilities/PictureStore.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureStoreParts.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The picture of a place is read once while any window shows it: every later
// load of the same place is a shallow copy (the strips of a window all load
// the same pictures, windows share them), its device pixel ratio set already.
// A window's controls keep the copies they were given, so a picture of which
// the store holds the only copy serves no window any more: letGoOfUnusedPictures
// lets those go, and a window opened later reads its pictures again. Kept
// apart from Qt's pixmap cache, which evicts pictures windows still show once
// other pictures fill it.
//
// A picture is kept by its path under the folders it was read under: a collection registered or
// unregistered may change what a path holds (an add-on's resources replaced by another's under the
// same folder), so a picture read before is never served after, even while windows still hold
// copies of it (those stay the pictures they were).
struct ReadPicture {
    QPixmap pixmap;
    quint64 generation = 0;
    // The bytes of the heap block its reading uncompressed its resource into, where a stored
    // picture's pixels stay (0: none, the bytes read in place or from a file).
    std::size_t block = 0;
};

QHash<QString, ReadPicture>& readPictures() {
    // Emptied with the application: pixmaps go before it.
    static QHash<QString, ReadPicture>* read = [] {
        auto* made = new QHash<QString, ReadPicture>;
        qAddPostRoutine([] { readPictures().clear(); });
        return made;
    }();
    return *read;
}

// Of the pictures let go, those not read again since the heap was last given back: their paths and
// the bytes of the blocks their resources were uncompressed into, which a reading takes again (GUI
// thread).
QHash<QString, std::size_t>& blocksLetGo() {
    static QHash<QString, std::size_t> blocks;
    return blocks;
}

qint64 pictureBytes(const QPixmap& pixmap) {
    return qint64(pixmap.width()) * pixmap.height() * (pixmap.depth() / 8);
}

// No copy of it is held outside the store.
bool unused(const QPixmap& picture) {
    return picture.isDetached();
}

} // namespace

namespace NS_Utilities {

namespace picture_store {

std::optional<QPixmap> find(const QString& path, quint64 generation) {
    QHash<QString, ReadPicture>& read = readPictures();
    const auto found = read.find(path);
    if (found == read.end())
        return std::nullopt;
    if (found->generation == generation)
        return found->pixmap;
    read.erase(found);
    return std::nullopt;
}

void keep(const QString& path, const QPixmap& pixmap, quint64 generation, std::size_t block) {
    readPictures().insert(path, {pixmap, generation, block});
    blocksLetGo().remove(path);
}

void forgetAll() {
    readPictures().clear();
    blocksLetGo().clear();
}

} // namespace picture_store

PictureStoreSize pictureStoreSize() {
    PictureStoreSize size;
    if (!mainThreadRunning())
        return size;
    for (const ReadPicture& read : std::as_const(readPictures())) {
        const QPixmap& picture = read.pixmap;
        const qint64 bytes = pictureBytes(picture);
        size.held += bytes;
        size.unused += unused(picture) ? bytes : 0;
        ++size.pictures;
    }
    size.resources = picture_store::keptResourceCount();
    return size;
}

qint64 letGoOfUnusedPictures() {
    if (!mainThreadRunning())
        return 0;
    // The places found go too: they were found while windows opened, and kept they would hold the
    // pages around them once those windows' memory is freed. Found again, a name is a lookup in the
    // folders' listings.
    picture_store::forgetFoundPlaces();
    qint64 letGo = 0;
    const quint64 generation = picture_store::collectionsGeneration();
    QHash<QString, ReadPicture>& pictures = readPictures();
    for (auto it = pictures.begin(); it != pictures.end();) {
        // One read under folders since changed serves no later load either.
        if (unused(it->pixmap) || it->generation != generation) {
            // A picture still shown keeps its block; one read under other folders is not read again.
            if (unused(it->pixmap)) {
                letGo += pictureBytes(it->pixmap);
                if (it->block != 0 && it->generation == generation)
                    blocksLetGo().insert(it.key(), it->block);
            }
            it = pictures.erase(it);
        } else {
            ++it;
        }
    }
    return letGo;
}

std::vector<std::size_t> blocksOfPicturesLetGo(std::size_t atLeast) {
    std::vector<std::size_t> blocks;
    if (!mainThreadRunning())
        return blocks;
    for (const std::size_t block : std::as_const(blocksLetGo()))
        if (block >= atLeast)
            blocks.push_back(block);
    std::sort(blocks.begin(), blocks.end(), std::greater<>());
    return blocks;
}

void forgetBlocksOfPicturesLetGo() {
    if (mainThreadRunning())
        blocksLetGo().clear();
}

} // namespace NS_Utilities
