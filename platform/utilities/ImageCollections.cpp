#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/ImagePrefetch.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Where a name was found: the path and whether it is the high-DPI picture.
struct Found {
    QString path;
    bool highDpi = false;
};

struct CollectionRegistry {
    QMutex mutex;
    // Oldest first; lookups walk it backwards so the newest wins.
    std::vector<std::pair<QString, QString>> folders;
    // Names already found (keyed by name and DPI), so that a picture loaded
    // again goes straight to the pixmap cache instead of asking every folder
    // for its file. Emptied whenever the folders change.
    QHash<QString, Found> found;
    // Counts the changes of the folders.
    quint64 generation = 0;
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

std::vector<QString> foldersNewestFirst(quint64* generation) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    *generation = r.generation;
    std::vector<QString> out;
    for (auto it = r.folders.rbegin(); it != r.folders.rend(); ++it)
        out.push_back(it->second);
    return out;
}

QString highDpiName(const QString& name) {
    const QFileInfo info(name);
    const QString suffix = info.completeSuffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    return suffix.isEmpty() ? base + QStringLiteral("@2x") : base + QStringLiteral("@2x.") + suffix;
}

// Decodes the image of a place once: every later load of the same place is
// a shallow copy (the strips of a window all load the same images, and
// windows open again and again), its device pixel ratio set already. The
// collections' pictures are a fixed set, so they are kept for the process's
// life rather than in Qt's pixmap cache, which evicts them once other
// pictures fill it.
QHash<QString, QPixmap>& decodedPictures() {
    // Emptied with the application: pixmaps go before it.
    static QHash<QString, QPixmap>* decoded = [] {
        auto* made = new QHash<QString, QPixmap>;
        qAddPostRoutine([] { decodedPictures().clear(); });
        return made;
    }();
    return *decoded;
}

// ---- decoding ahead
//
// Decoding the pictures is most of what a window's first opening costs beyond
// the later ones. Once the main window is up, a worker thread decodes the
// pictures of every registered collection (those a screen of this pixel ratio
// is given) into images; the GUI thread turns one into its pixmap when a
// window first asks for it. A picture asked for before the worker has it is
// decoded as before.
class Prefetch {
public:
    static Prefetch& instance() {
        // Stopped and emptied with the application: images go before it.
        static Prefetch* prefetch = [] {
            auto* made = new Prefetch;
            qAddPostRoutine([] { instance().stop(); });
            return made;
        }();
        return *prefetch;
    }

    // Decodes places unless a worker is at it already.
    void start(std::vector<Found> places) {
        QMutexLocker lock(&m_mutex);
        if ((m_worker && !m_done) || places.empty())
            return;
        if (m_worker)
            m_worker->wait(); // it has finished
        m_places = std::move(places);
        m_dropped.clear();
        m_stopping = false;
        m_done = false;
        m_worker.reset(QThread::create([this] { run(); }));
        m_worker->setObjectName(QStringLiteral("image prefetch"));
        m_worker->start(QThread::LowPriority);
    }

    // The decoded image of path, taken out of the store: null when the worker
    // has not decoded it (yet).
    QImage take(const QString& path) {
        QMutexLocker lock(&m_mutex);
        if (m_decoded.isEmpty())
            return QImage();
        return m_decoded.take(path);
    }

    // Drops what was decoded for pictures under folder.
    void forget(const QString& folder) {
        const QString prefix = folder + QLatin1Char('/');
        QMutexLocker lock(&m_mutex);
        m_dropped.push_back(prefix);
        m_decoded.removeIf([&prefix](const auto& entry) { return entry.key().startsWith(prefix); });
    }

    void wait() {
        QMutexLocker lock(&m_mutex);
        while (m_worker && !m_done)
            m_finished.wait(&m_mutex);
    }

    void stop() {
        std::unique_ptr<QThread> worker;
        {
            QMutexLocker lock(&m_mutex);
            m_stopping = true;
            worker = std::move(m_worker);
        }
        if (worker)
            worker->wait();
        QMutexLocker lock(&m_mutex);
        m_decoded.clear();
        m_places.clear();
        m_dropped.clear();
    }

private:
    void run() {
        for (std::size_t i = 0;; ++i) {
            Found place;
            {
                QMutexLocker lock(&m_mutex);
                if (m_stopping || i >= m_places.size())
                    break;
                place = m_places[i];
            }
            QImage image = decode(place);
            QMutexLocker lock(&m_mutex);
            const bool dropped =
                std::any_of(m_dropped.begin(), m_dropped.end(),
                            [&place](const QString& prefix) { return place.path.startsWith(prefix); });
            if (!image.isNull() && !dropped)
                m_decoded.insert(place.path, std::move(image));
        }
        QMutexLocker lock(&m_mutex);
        m_done = true;
        m_finished.wakeAll();
    }

    // As QPixmap decodes a file, up to the format the pixmap keeps.
    static QImage decode(const Found& place) {
        QImageReader reader(place.path);
        QImage image = reader.read();
        if (image.isNull())
            return image;
        if (image.hasAlphaChannel() && image.format() != QImage::Format_ARGB32_Premultiplied)
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (place.highDpi)
            image.setDevicePixelRatio(2.0);
        return image;
    }

    QMutex m_mutex;
    QWaitCondition m_finished;
    std::unique_ptr<QThread> m_worker;
    std::vector<Found> m_places;    // in the order they are decoded
    std::vector<QString> m_dropped; // folders unregistered since
    QHash<QString, QImage> m_decoded;
    bool m_stopping = false;
    bool m_done = false;
};

QPixmap loadFound(const Found& place) {
    // Pixmaps are kept for the GUI thread only.
    const bool cached = QThread::currentThread() == QCoreApplication::instance()->thread();
    QHash<QString, QPixmap>& decoded = decodedPictures();
    if (cached) {
        const auto found = decoded.constFind(place.path);
        if (found != decoded.constEnd())
            return *found;
    }
    QPixmap pixmap;
    if (QImage ahead = cached ? Prefetch::instance().take(place.path) : QImage(); !ahead.isNull())
        pixmap = QPixmap::fromImage(std::move(ahead));
    else
        pixmap = QPixmap(place.path);
    if (place.highDpi && !pixmap.isNull())
        pixmap.setDevicePixelRatio(2.0);
    if (cached && !pixmap.isNull())
        decoded.insert(place.path, pixmap);
    return pixmap;
}

QPixmap loadFrom(const QString& folder, const QString& name, bool highDpi, Found* place) {
    if (highDpi) {
        const Found hi{folder + QLatin1Char('/') + highDpiName(name), true};
        if (QFileInfo::exists(hi.path)) {
            QPixmap pixmap = loadFound(hi);
            if (!pixmap.isNull()) {
                *place = hi;
                return pixmap;
            }
        }
    }
    const Found plain{folder + QLatin1Char('/') + name, false};
    if (!QFileInfo::exists(plain.path))
        return QPixmap();
    *place = plain;
    return loadFound(plain);
}

} // namespace

namespace NS_Utilities {

void registerImageCollection(const QString& collection, const QString& resourceFolder) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    std::erase_if(r.folders, [&](const auto& entry) { return entry.first == collection; });
    r.found.clear();
    ++r.generation;
    QString folder = resourceFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    r.folders.emplace_back(collection, folder);
}

void unregisterImageCollection(const QString& collection) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (const auto& entry : r.folders)
        if (entry.first == collection)
            Prefetch::instance().forget(entry.second);
    std::erase_if(r.folders, [&](const auto& entry) { return entry.first == collection; });
    r.found.clear();
    ++r.generation;
}

void prefetchImageCollections() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const bool highDpi = qGuiApp->devicePixelRatio() > 1.0;
    quint64 generation = 0;
    std::vector<Found> places;
    const QHash<QString, QPixmap>& decoded = decodedPictures();
    for (const QString& folder : foldersNewestFirst(&generation)) {
        const QDir dir(folder);
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        const QSet<QString> names(files.begin(), files.end());
        for (const QString& file : files) {
            if (file.contains(QLatin1String("@2x")))
                continue;
            // The picture loadPixmap gives this screen for the name.
            const QString hi = highDpi ? highDpiName(file) : QString();
            Found place = highDpi && names.contains(hi) ? Found{dir.filePath(hi), true}
                                                        : Found{dir.filePath(file), false};
            if (!decoded.contains(place.path))
                places.push_back(std::move(place));
        }
    }
    Prefetch::instance().start(std::move(places));
}

void waitForImagePrefetch() {
    Prefetch::instance().wait();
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
    for (const QString& folder : foldersNewestFirst(&generation)) {
        QPixmap pixmap = loadFrom(folder, name, highDpi, &place);
        // chosen: a name given without suffix also finds its PNG.
        if (pixmap.isNull() && bare)
            pixmap = loadFrom(folder, name + QStringLiteral(".png"), highDpi, &place);
        if (!pixmap.isNull()) {
            rememberPlace(name, highDpi, place, generation);
            return pixmap;
        }
    }
    return QPixmap();
}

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
