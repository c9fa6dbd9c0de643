#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureIndex.h"
#include "platform/utilities/PictureStore.h"
#include "platform/utilities/PictureStoreParts.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QResource>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Where a name was found: the path and whether it is the high-DPI picture.
struct Found {
    QString path;
    bool highDpi = false;
};

// A registered collection: its folder and, where the build wrote one, the index of the folder's names.
struct Collection {
    QString name;
    QString folder;
    const NS_Utilities::PictureIndex* index = nullptr;
};

struct CollectionRegistry {
    QMutex mutex;
    // Oldest first; lookups walk it backwards so the newest wins.
    std::vector<Collection> folders;
    // Names already found (keyed by name and DPI), so that a picture loaded
    // again goes straight to the pixmap cache instead of asking every folder
    // for its file. Emptied whenever the folders change.
    QHash<QString, Found> found;
    // The files of each resource folder without an index asked so far, listed once: asking
    // Qt's resources for one path asks every resource of the process (every
    // add-on's) in turn, and a name is looked for in folder after folder.
    // Each name maps to the file its picture is stored in (itself, or the
    // picture it is an alias of). Emptied whenever the folders change.
    QHash<QString, QHash<QString, QString>> listed;
    // The resource each picture read from the resources was found in, kept when its pixels are let
    // go: a picture read again is uncompressed from it instead of being looked up in every
    // resource of the process (every add-on's) once more. No pixels, a few hundred bytes each, at
    // most one per picture file of the registered collections. A kept resource holds on to the
    // resource data it was found in, so they go whenever the folders change: a collection replaced
    // or an add-on's unregistered is never read through its old resources. GUI thread only.
    QHash<QString, std::shared_ptr<const QResource>> resources;
    // Counts the changes of the folders; changed under the mutex, read without it by the pictures
    // read, which are only served under the folders they were read under.
    std::atomic<quint64> generation = 0;
};

CollectionRegistry& registry() {
    static CollectionRegistry r;
    return r;
}

QString foundKey(const QString& name, bool highDpi) {
    return highDpi ? name + QStringLiteral("@2x?") : name;
}

bool knownPlace(const QString& name, bool highDpi, Found* out) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.found.constFind(foundKey(name, highDpi));
    if (it == r.found.constEnd())
        return false;
    *out = *it;
    return true;
}

// Only while the folders are those the search went through.
void rememberPlace(const QString& name, bool highDpi, const Found& place, quint64 generation) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (r.generation == generation)
        r.found.insert(foundKey(name, highDpi), place);
}

std::vector<Collection> foldersNewestFirst(quint64* generation) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    *generation = r.generation;
    return {r.folders.rbegin(), r.folders.rend()};
}

// The names a resource folder holds, read from the resource itself in one
// lookup (listing it as a QDir looks every entry up again, in every resource).
class ResourceFolder : public QResource {
public:
    using QResource::children;
    using QResource::QResource;
};

// The names a resource folder's aliases file lists, each with the picture it
// is stored as (only those the folder holds: names, a list or a table keyed
// by name).
template <typename Names> QHash<QString, QString> aliasesIn(const QString& folder, const Names& names) {
    QHash<QString, QString> aliases;
    const QString file = QLatin1String(NS_Utilities::kPictureAliasesFile);
    if (!names.contains(file))
        return aliases;
    const QResource list(folder + QLatin1Char('/') + file);
    for (const QByteArray& line : list.uncompressedData().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        const QString stored = QString::fromUtf8(line.mid(tab + 1));
        if (tab > 0 && names.contains(stored))
            aliases.insert(QString::fromUtf8(line.left(tab)), stored);
    }
    return aliases;
}

// name against an index's name, in the order the index is sorted in (its names are ASCII): unit by
// unit, as a name is asked of every folder in turn.
int compareName(QStringView name, const char* indexed) {
    const QChar* unit = name.begin();
    for (; unit != name.end() && *indexed; ++unit, ++indexed)
        if (unit->unicode() != uchar(*indexed))
            return unit->unicode() < uchar(*indexed) ? -1 : 1;
    if (unit != name.end())
        return 1;
    return *indexed ? -1 : 0;
}

// A name asked of the folders, hashed once for all of them.
struct Asked {
    QString name;
    std::uint32_t hash = 0;

    explicit Asked(const QString& asked)
        : name(asked),
          hash(NS_Utilities::pictureNameHash(QStringView(asked).utf16(), std::size_t(asked.size()))) {}
};

// The entry of name in index; null when the folder does not answer name.
const NS_Utilities::PictureIndexEntry* entryOf(const NS_Utilities::PictureIndex& index, const Asked& name) {
    const auto* end = index.entries + index.count;
    auto* at = std::lower_bound(index.entries, end, name.hash,
                                [](const auto& entry, std::uint32_t hash) { return entry.hash < hash; });
    for (; at != end && at->hash == name.hash; ++at)
        if (compareName(name.name, at->name) == 0)
            return at;
    return nullptr;
}

// Whether collection's folder holds file, and the file its picture is stored
// in. A resource folder does not change while it is registered; a folder on
// disk is asked each time.
bool holds(const Collection& collection, const Asked& asked, QString* stored) {
    const QString& file = asked.name;
    *stored = file;
    const QString& folder = collection.folder;
    if (collection.index) {
        const NS_Utilities::PictureIndexEntry* entry = entryOf(*collection.index, asked);
        // Most names are stored under themselves: file serves as it is.
        if (entry && std::strcmp(entry->stored, entry->name) != 0)
            *stored = QLatin1String(entry->stored);
        return entry;
    }
    if (!folder.startsWith(QLatin1Char(':')))
        return QFileInfo::exists(folder + QLatin1Char('/') + file);
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.listed.find(folder);
    if (it == r.listed.end()) {
        const QStringList names = ResourceFolder(folder).children();
        QHash<QString, QString> files;
        files.reserve(names.size());
        for (const QString& name : names)
            files.insert(name, name);
        // Each alias is checked against the table, not the list: a folder of a hundred pictures
        // with half as many aliases would otherwise compare thousands of names.
        // A file of the alias's own name comes first.
        const QHash<QString, QString> aliases = aliasesIn(folder, files);
        for (auto alias = aliases.cbegin(); alias != aliases.cend(); ++alias)
            if (!files.contains(alias.key()))
                files.insert(alias.key(), alias.value());
        it = r.listed.insert(folder, std::move(files));
    }
    const auto found = it->constFind(file);
    if (found == it->constEnd())
        return false;
    *stored = *found;
    return true;
}

QString highDpiName(const QString& name) {
    const QFileInfo info(name);
    const QString suffix = info.completeSuffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    return suffix.isEmpty() ? base + QStringLiteral("@2x") : base + QStringLiteral("@2x.") + suffix;
}

// The folders changed (the registry's mutex held): what was found or read through them may stand
// for something else now. On the GUI thread the pictures read go at once; a change made elsewhere
// leaves them to go at the next read of their path or at the give-back, never served again.
void forgetWhatTheFoldersGave(CollectionRegistry& r) {
    r.found.clear();
    r.listed.clear();
    r.resources.clear();
    r.generation.fetch_add(1, std::memory_order_release);
    if (NS_Utilities::mainThreadRunning())
        NS_Utilities::picture_store::forgetAll();
}

// ---- pictures stored as their pixels
//
// A picture is stored as the pixmap holds its pixels, so that reading it is
// no decoding: a header of four 32-bit words (kStoredTag, the width, the
// height, the QImage format), then the rows, each width * 4 bytes, all in the
// byte order of the machine that wrote them (the build draws the pictures on
// the machine it builds for). rcc compresses them into the add-ons'
// resources; uncompressing is a small part of what decoding a PNG file was.
constexpr quint32 kStoredTag = 0x5a375058; // "XP7Z" in memory
constexpr qsizetype kStoredHeader = 4 * sizeof(quint32);

bool storedFormat(quint32 format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// A picture in the form a pixmap keeps it: premultiplied where a pixel is not
// opaque, else without alpha channel (as QPixmap finds it opaque, looking at
// every pixel, unless told it need not).
QImage pixmapForm(const QImage& image) {
    QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bool opaque = true;
    for (int y = 0; y < pixels.height() && opaque; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        opaque = std::all_of(line, line + pixels.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; });
    }
    return opaque ? pixels.convertToFormat(QImage::Format_RGB32) : pixels;
}

// The picture of bytes stored by NS_Utilities::storedPicture, holding bytes
// (no copy); null when they are no such picture.
QImage storedImage(const QByteArray& bytes) {
    if (bytes.size() < kStoredHeader)
        return QImage();
    quint32 header[4];
    std::memcpy(header, bytes.constData(), sizeof header);
    const quint32 width = header[1];
    const quint32 height = header[2];
    if (header[0] != kStoredTag || !storedFormat(header[3]) || width == 0 || height == 0 || width > 0x8000 ||
        height > 0x8000 || bytes.size() - kStoredHeader != qsizetype(width) * height * 4)
        return QImage();
    const auto format = QImage::Format(header[3]);
    const auto* pixels = reinterpret_cast<const uchar*>(bytes.constData()) + kStoredHeader;
    // A compressed resource is uncompressed into bytes of its own; rcc leaves
    // a picture that does not shrink as it is, maybe at an odd place.
    if (quintptr(pixels) % alignof(quint32) != 0)
        return QImage(pixels, int(width), int(height), qsizetype(width) * 4, format).copy();
    auto* held = new QByteArray(bytes);
    return QImage(
        pixels, int(width), int(height), qsizetype(width) * 4, format,
        [](void* info) { delete static_cast<QByteArray*>(info); }, held);
}

// The bytes of the heap block a resource's bytes are uncompressed into: 0 where rcc left them as
// they are (read in place).
std::size_t uncompressedBlock(const QResource& resource) {
    return resource.compressionAlgorithm() != QResource::NoCompression
               ? std::size_t(std::max<qint64>(resource.uncompressedSize(), 0))
               : 0;
}

// A resource's bytes, uncompressed when rcc compressed it (else its own bytes, not copied).
QByteArray resourceBytes(const QResource& resource) {
    // Uncompressing writes every page of a block just made, which after a give-back mostly lies
    // where pages were handed back: they come in at once.
    if (const std::size_t block = uncompressedBlock(resource))
        NS_Utilities::readyHeapForABlock(block);
    return resource.uncompressedData();
}

// The bytes of a collection's file: a resource's (resourceBytes), or a file's.
QByteArray fileBytes(const QString& path) {
    if (path.startsWith(QLatin1Char(':'))) {
        const QResource resource(path);
        return resource.isValid() ? resourceBytes(resource) : QByteArray();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture of a file's bytes: stored as its pixels, or decoded as QPixmap decodes a file.
QImage pictureOf(const QByteArray& bytes) {
    if (QImage stored = storedImage(bytes); !stored.isNull())
        return stored;
    return pixmapForm(QImage::fromData(bytes));
}

// The resource of path, kept for the next reading (GUI thread); null for a file on disk or a path
// no resource holds.
std::shared_ptr<const QResource> keptResource(const QString& path) {
    if (!path.startsWith(QLatin1Char(':')))
        return nullptr;
    CollectionRegistry& r = registry();
    quint64 generation = 0;
    {
        QMutexLocker lock(&r.mutex);
        if (const auto it = r.resources.constFind(path); it != r.resources.constEnd())
            return *it;
        generation = r.generation;
    }
    auto resource = std::make_shared<const QResource>(path);
    if (!resource->isValid())
        return nullptr;
    QMutexLocker lock(&r.mutex);
    // Only while the resources are those it was found among.
    if (r.generation == generation)
        r.resources.insert(path, resource);
    return resource;
}

QPixmap loadFound(const Found& place) {
    // Pixmaps are kept for the GUI thread only.
    const bool cached = QThread::currentThread() == QCoreApplication::instance()->thread();
    // Taken before the read: a picture read while the folders change is not served again.
    const quint64 generation = registry().generation.load(std::memory_order_acquire);
    if (cached) {
        if (std::optional<QPixmap> kept = NS_Utilities::picture_store::find(place.path, generation))
            return *kept;
    }
    // Read in the form the pixmap keeps: nothing for it to look at or convert.
    const std::shared_ptr<const QResource> resource = cached ? keptResource(place.path) : nullptr;
    QPixmap pixmap = QPixmap::fromImage(resource ? pictureOf(resourceBytes(*resource))
                                                 : NS_Utilities::readPicture(place.path),
                                        Qt::NoOpaqueDetection);
    if (place.highDpi && !pixmap.isNull())
        pixmap.setDevicePixelRatio(2.0);
    if (cached && !pixmap.isNull())
        NS_Utilities::picture_store::keep(place.path, pixmap, generation,
                                          resource ? uncompressedBlock(*resource) : 0);
    return pixmap;
}

// A name as the folders are asked for it: itself and, on a high-DPI screen, its @2x picture first.
struct AskedName {
    Asked plain;
    std::optional<Asked> highDpi;

    AskedName(const QString& name, bool highDpi) : plain(name) {
        if (highDpi)
            this->highDpi.emplace(highDpiName(name));
    }
};

QPixmap loadFrom(const Collection& collection, const AskedName& name, Found* place) {
    const QString& folder = collection.folder;
    QString stored;
    if (name.highDpi) {
        if (holds(collection, *name.highDpi, &stored)) {
            const Found hi{folder + QLatin1Char('/') + stored, true};
            QPixmap pixmap = loadFound(hi);
            if (!pixmap.isNull()) {
                *place = hi;
                return pixmap;
            }
        }
    }
    if (!holds(collection, name.plain, &stored))
        return QPixmap();
    const Found plain{folder + QLatin1Char('/') + stored, false};
    *place = plain;
    return loadFound(plain);
}

} // namespace

namespace NS_Utilities {

void registerImageCollection(const QString& collection, const QString& resourceFolder,
                             const PictureIndex* index) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    std::erase_if(r.folders, [&](const auto& entry) { return entry.name == collection; });
    forgetWhatTheFoldersGave(r);
    QString folder = resourceFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    r.folders.push_back({collection, folder, index});
}

const PictureIndex* pictureIndexOf(const QString& collection) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = std::find_if(r.folders.cbegin(), r.folders.cend(),
                                 [&](const auto& entry) { return entry.name == collection; });
    return it == r.folders.cend() ? nullptr : it->index;
}

void unregisterImageCollection(const QString& collection) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    std::erase_if(r.folders, [&](const auto& entry) { return entry.name == collection; });
    forgetWhatTheFoldersGave(r);
}

QImage readPicture(const QString& path) {
    QByteArray bytes = fileBytes(path);
    // A resource picture stored once under another name.
    if (bytes.isEmpty() && path.startsWith(QLatin1Char(':'))) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString folder = path.left(slash);
        const QString stored =
            aliasesIn(folder, ResourceFolder(folder).children()).value(path.mid(slash + 1));
        if (!stored.isEmpty())
            bytes = fileBytes(folder + QLatin1Char('/') + stored);
    }
    return pictureOf(bytes);
}

QByteArray storedPicture(const QImage& image) {
    if (image.isNull())
        return QByteArray();
    const QImage pixels = pixmapForm(image);
    const quint32 header[4] = {kStoredTag, quint32(pixels.width()), quint32(pixels.height()),
                               quint32(pixels.format())};
    QByteArray bytes(kStoredHeader + qsizetype(pixels.width()) * pixels.height() * 4, Qt::Uninitialized);
    std::memcpy(bytes.data(), header, sizeof header);
    char* row = bytes.data() + kStoredHeader;
    for (int y = 0; y < pixels.height(); ++y, row += pixels.width() * 4)
        std::memcpy(row, pixels.constScanLine(y), std::size_t(pixels.width()) * 4);
    return bytes;
}

QPixmap loadPixmap(const QString& name) {
    // Pixmaps exist only with a GUI application.
    if (name.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QPixmap();
    const bool highDpi = qGuiApp->devicePixelRatio() > 1.0;
    Found place;
    if (knownPlace(name, highDpi, &place)) {
        QPixmap pixmap = loadFound(place);
        if (!pixmap.isNull())
            return pixmap;
    }
    const bool bare = QFileInfo(name).suffix().isEmpty();
    quint64 generation = 0;
    const AskedName asked(name, highDpi);
    // chosen: a name given without suffix also finds its PNG.
    const std::optional<AskedName> png =
        bare ? std::optional<AskedName>(std::in_place, name + QStringLiteral(".png"), highDpi) : std::nullopt;
    for (const Collection& collection : foldersNewestFirst(&generation)) {
        QPixmap pixmap = loadFrom(collection, asked, &place);
        if (pixmap.isNull() && png)
            pixmap = loadFrom(collection, *png, &place);
        if (!pixmap.isNull()) {
            rememberPlace(name, highDpi, place, generation);
            return pixmap;
        }
    }
    return QPixmap();
}

namespace picture_store {

quint64 collectionsGeneration() {
    return registry().generation.load(std::memory_order_acquire);
}

void forgetFoundPlaces() {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.found = {};
}

int keptResourceCount() {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    return int(r.resources.size());
}

} // namespace picture_store

void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& image, const QSize& grid,
                       const QPoint* at) {
    if (image.isNull() || grid.width() <= 0 || grid.height() <= 0)
        return;
    if (cell.x() < 0 || cell.y() < 0 || cell.x() >= grid.width() || cell.y() >= grid.height())
        return;
    // Source cells are cut in device pixels; the target is in the painter's
    // logical units, so a high-DPI image draws at its logical size.
    const int cellWidth = image.width() / grid.width();
    const int cellHeight = image.height() / grid.height();
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    const QRectF source(cell.x() * cellWidth, cell.y() * cellHeight, cellWidth, cellHeight);
    const qreal ratio = image.devicePixelRatio();
    const QPointF origin = at ? QPointF(*at) : QPointF(0, 0);
    painter.drawPixmap(QRectF(origin, QSizeF(cellWidth / ratio, cellHeight / ratio)), image, source);
}

} // namespace NS_Utilities
