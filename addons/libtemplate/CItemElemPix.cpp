/*
 * Draws cells whose state picks one picture out of a list of strip images, and steps that state on
 * a double click. On drawing, a cell reads its state from its properties, takes the image name at
 * that index and asks the shared cache for the normal or selected half. The cache cuts a half on
 * the first request and hands out the kept pixmap afterwards. A double click reads the state
 * again, steps it and writes it back through the properties, so the state member only mirrors what
 * the properties say.
 */
#include "addons/libtemplate/CItemElemPix.h"

#include "addons/libtemplate/CBaseListItem.h"
#include "platform/utilities/NS_Utilities.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QVariant>

// ---------------------------------------------------------------- strip cache

namespace {

// Pixmaps must not outlive the application object, while the add-on library may stay loaded
// to the end: the cache empties itself when the application goes.
void hookApplicationEnd(pixmapStripCache* cache) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QObject::destroyed, [cache] { cache->clear(); });
}

} // namespace

pixmapStripCache& initPixmapStripCache() {
    // The guarded pointer becomes null when the application object goes, so a later application
    // object in the same process is hooked in its turn, while one that lives on is hooked only
    // once.
    static pixmapStripCache cache;
    static QPointer<QCoreApplication> hooked;
    if (hooked.isNull() && QCoreApplication::instance() != nullptr) {
        hooked = QCoreApplication::instance();
        hookApplicationEnd(&cache);
    }
    return cache;
}

void cutStripPixmap(QPixmap& out, const QString& imageName, bool selected) {
    const QPixmap image = NS_Utilities::loadPixmap(imageName);
    if (image.isNull()) {
        out = QPixmap();
        return;
    }
    // Device pixels: on a 2x screen the image is the drawn @2x one; copy keeps its pixels and the
    // ratio tells the painter its logical size.
    const int half = image.height() / 2;
    QPixmap piece = image.copy(QRect(0, selected ? half : 0, image.width(), half));
    piece.setDevicePixelRatio(image.devicePixelRatio());
    out = piece;
}

QPixmap pixmapStripCache::lookup(const QString& imageName, bool selected) {
    QMutexLocker lock(&m_lock);
    auto found = m_ids.constFind(imageName);
    int id;
    if (found != m_ids.constEnd()) {
        id = found.value();
    } else {
        // The size before the insert is the next free id, so ids run 0, 1, 2 without gaps and stay
        // unique as long as no name is removed.
        id = int(m_ids.size());
        m_ids.insert(imageName, id);
    }
    // Both halves of an image get keys of their own: id 3 gives 12 for the normal half and 13 for
    // the selected one.
    const int key = id * 4 + (selected ? 1 : 0);
    auto picture = m_pictures.constFind(key);
    if (picture != m_pictures.constEnd())
        return picture.value();
    QPixmap cut;
    cutStripPixmap(cut, imageName, selected);
    ++m_cuts;
    // A null picture is kept too, so an image that can't be loaded is tried once per half and not
    // at each paint.
    m_pictures.insert(key, cut);
    return cut;
}

void pixmapStripCache::clear() {
    QMutexLocker lock(&m_lock);
    // The ids stay, so a name looked up after this keeps its keys and only its halves are cut
    // again.
    m_pictures.clear();
}

int pixmapStripCache::pictureCount() {
    QMutexLocker lock(&m_lock);
    return int(m_pictures.size());
}

QPixmap stripPixmap(const QString& imageName, bool selected) {
    return initPixmapStripCache().lookup(imageName, selected);
}

// ---------------------------------------------------------------- boolean states

CItemElemPix::CItemElemPix(int column, CBaseListItem* row, const QString& properties, bool clickable)
    : CBaseListItemElem(column, row, properties), m_clickable(clickable) {}

// The position of a name in the list is its state, and the last true one wins. For "None;A;B" with
// A and B both true the state is 2; with none true it is 0.
void CItemElemPix::updateState() {
    const QStringList names = m_property.split(u';');
    m_state = 0;
    for (int k = 0; k < names.size(); ++k) {
        if (names[k] == QLatin1String("None"))
            continue;
        if (get(names[k]).toBool())
            m_state = k;
    }
}

void CItemElemPix::makePixmap(QPixmap& out, const QString& imageName, bool selected) {
    // A state without an image (a GPI value beyond the list) paints nothing.
    out = imageName.isEmpty() ? QPixmap() : stripPixmap(imageName, selected);
}

QPixmap CItemElemPix::pixmap(bool selected) {
    if (m_row == nullptr || !m_row->isValid())
        return QPixmap();
    // The properties are read at each paint. A state beyond the image list gives an empty name,
    // which makePixmap turns into a null pixmap.
    updateState();
    QPixmap shown;
    makePixmap(shown, m_imageNames.value(m_state), selected);
    return shown;
}

void CItemElemPix::writeStateProperty(bool value) {
    const QStringList names = m_property.split(u';');
    // State 0 has no property to write, so it is shown by all the others being false.
    if (m_state == 0 || m_state >= names.size() || names[m_state] == QLatin1String("None"))
        return;
    put(names[m_state], value ? 1 : 0);
}

void CItemElemPix::stepState(int wrap) {
    ++m_state;
    if (m_state >= wrap || m_state < 0)
        m_state = 0;
}

bool CItemElemPix::doubleClicked(CListWidgeItem_zel7a&, CListWidge_zel7a&, QRect&, IMemAPI*, const QPoint&) {
    if (!m_clickable)
        return false;
    updateState();
    // The old property is cleared before the step and the new one set after it, as both writes go
    // by m_state. With three images, state 2 clears its property and steps to 0, which writes
    // nothing.
    writeStateProperty(false);
    stepState(int(m_imageNames.size()));
    writeStateProperty(true);
    return true;
}

// ---------------------------------------------------------------- group

CItemElemPixGroup::CItemElemPixGroup(int column, CBaseListItem* row, const QString& properties,
                                     const QString& groupProperty)
    : CItemElemPix(column, row, properties, true), m_groupProperty(groupProperty) {}

// The image index is 0 for off, 1 for on, and 2 for on with the group property true as well. The
// group is read only when the second name in the property list is true.
void CItemElemPixGroup::makePixmap(QPixmap& out, const QString&, bool selected) {
    bool on = false;
    const QStringList names = m_property.split(u';');
    if (!m_groupProperty.isEmpty() && !m_property.isEmpty()) {
        const QVariant second = get(names.value(1));
        if (!second.isNull() && second.toBool()) {
            m_state = 1;
            on = get(m_groupProperty).toBool();
        }
    }
    const int image = m_state + (on ? 1 : 0);
    out = image < m_imageNames.size() ? stripPixmap(m_imageNames[image], selected) : QPixmap();
}

bool CItemElemPixGroup::doubleClicked(CListWidgeItem_zel7a&, CListWidge_zel7a&, QRect&, IMemAPI*,
                                      const QPoint&) {
    if (!m_clickable)
        return false;
    updateState();
    writeStateProperty(false);
    // It wraps at 2 and not at the image count: the third picture depends on the group property
    // and is no state to step to.
    stepState(2);
    writeStateProperty(true);
    return true;
}

// ---------------------------------------------------------------- number

CItemElemPixNo::CItemElemPixNo(int column, CBaseListItem* row, const QString& property)
    : CItemElemPix(column, row, property, true) {}

void CItemElemPixNo::updateState() {
    const QVariant v = get(m_property);
    // A null value leaves the last known state in place.
    if (!v.isNull())
        m_state = v.toInt();
}

bool CItemElemPixNo::writeState() {
    return writeInt(m_state);
}

bool CItemElemPixNo::doubleClicked(CListWidgeItem_zel7a&, CListWidge_zel7a&, QRect&, IMemAPI*,
                                   const QPoint&) {
    // Any state at or above the image count (a value the console set) steps to 0.
    updateState();
    stepState(int(m_imageNames.size()));
    writeState();
    return true;
}
