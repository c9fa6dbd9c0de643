#include "platform/utilities/NS_Utilities.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QPainter>
#include <QPixmapCache>
#include <QThread>
#include <utility>
#include <vector>

namespace {

struct CollectionRegistry {
    QMutex mutex;
    // Oldest first; lookups walk it backwards so the newest wins.
    std::vector<std::pair<QString, QString>> folders;
};

CollectionRegistry& registry() {
    static CollectionRegistry r;
    return r;
}

std::vector<QString> foldersNewestFirst() {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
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

// Decodes the image at path once: every later load of the same path is a
// shallow copy from the pixmap cache (the strips of a window all load the
// same images).
QPixmap cachedPixmap(const QString& path) {
    // The cache serves the GUI thread only.
    const bool cached = QThread::currentThread() == QCoreApplication::instance()->thread();
    QPixmap pixmap;
    if (cached && QPixmapCache::find(path, &pixmap))
        return pixmap;
    pixmap = QPixmap(path);
    if (cached && !pixmap.isNull())
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

QPixmap loadFrom(const QString& folder, const QString& name, bool highDpi) {
    const QString path = folder + QLatin1Char('/') + name;
    if (highDpi) {
        const QString hiPath = folder + QLatin1Char('/') + highDpiName(name);
        if (QFileInfo::exists(hiPath)) {
            QPixmap pixmap = cachedPixmap(hiPath);
            if (!pixmap.isNull()) {
                pixmap.setDevicePixelRatio(2.0);
                return pixmap;
            }
        }
    }
    if (!QFileInfo::exists(path))
        return QPixmap();
    return cachedPixmap(path);
}

} // namespace

namespace NS_Utilities {

void registerImageCollection(const QString& collection, const QString& resourceFolder) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    std::erase_if(r.folders, [&](const auto& entry) { return entry.first == collection; });
    QString folder = resourceFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    r.folders.emplace_back(collection, folder);
}

void unregisterImageCollection(const QString& collection) {
    CollectionRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    std::erase_if(r.folders, [&](const auto& entry) { return entry.first == collection; });
}

QPixmap loadPixmap(const QString& name) {
    // Pixmaps exist only with a GUI application.
    if (name.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QPixmap();
    const bool highDpi = qGuiApp->devicePixelRatio() > 1.0;
    const bool bare = QFileInfo(name).suffix().isEmpty();
    for (const QString& folder : foldersNewestFirst()) {
        QPixmap pixmap = loadFrom(folder, name, highDpi);
        // chosen: a name given without suffix also finds its PNG.
        if (pixmap.isNull() && bare)
            pixmap = loadFrom(folder, name + QStringLiteral(".png"), highDpi);
        if (!pixmap.isNull())
            return pixmap;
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
