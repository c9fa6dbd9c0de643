// Small services every library of the editor uses: thread test, delays,
// atomic counting, GUID values, image collections and drawing helpers,
// input helpers and the confirmation hook.
#pragma once

#include "platform/utilities/Heap.h"
#include "platform/utilities/utilities_export.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <cstddef>

class QObject;
class QPainter;
class QWidget;

// Adds delta to *target atomically and answers the value before the add.
ZEL7A_UTILITIES_EXPORT long InterlockedExchangeAdd(long* target, long delta);

namespace NS_Utilities {

// True exactly on the GUI thread (the thread of the Qt application object).
ZEL7A_UTILITIES_EXPORT bool mainThreadRunning();

// Whether object is root or lies inside it (its parent chain, which also runs
// across windows of their own, as from a message box to the control it asks
// about).
ZEL7A_UTILITIES_EXPORT bool liesWithin(const QObject* object, const QObject* root);

// Blocks the calling thread for about ms milliseconds.
ZEL7A_UTILITIES_EXPORT void milisecondDelay(long ms);

// True for the result codes that mean the user cancelled
// (0x80000007 and 1223).
ZEL7A_UTILITIES_EXPORT bool aborted(long code);

// A noun with its indefinite article, as the editor's messages name a kind of file: "an Editor
// File", "a Console File", "an HA Library".
ZEL7A_UTILITIES_EXPORT QString withIndefiniteArticle(const QString& noun);

// Closes every open pop-up widget; false when one stays open.
ZEL7A_UTILITIES_EXPORT bool cancelPopupWidgets();

// Image collections: each add-on registers the Qt resource folder that holds
// its images under the collection's name; loadPixmap looks a file name up in
// every registered collection, newest first, and answers a null pixmap when
// none has it. A collection registered with the index the build wrote of its
// folder (PictureIndex.h) finds a name in the index; one without has its
// folder listed when first asked. A name@2x.png beside name.png serves high-DPI screens. A
// picture is read once and shared by every window that loads it, until no
// window holds it any more (PictureStore.h); one read
// from a resource stored uncompressed uses the resource's bytes in place, so
// the resource must stay registered.
struct PictureIndex;
ZEL7A_UTILITIES_EXPORT void registerImageCollection(const QString& collection, const QString& resourceFolder,
                                                    const PictureIndex* index = nullptr);
// The index collection is registered with; null when it has none or is not registered.
ZEL7A_UTILITIES_EXPORT const PictureIndex* pictureIndexOf(const QString& collection);
ZEL7A_UTILITIES_EXPORT void unregisterImageCollection(const QString& collection);
ZEL7A_UTILITIES_EXPORT QPixmap loadPixmap(const QString& name);
// The picture a collection's file holds (a resource or a file path), in the
// form a pixmap keeps it: stored as its pixels (storedPicture), whatever the
// file's name says, or in a format Qt decodes. Null when it holds none.
ZEL7A_UTILITIES_EXPORT QImage readPicture(const QString& path);
// A picture as the collections store it: its pixels as a pixmap keeps them
// (premultiplied where it has an alpha channel), so that reading it back
// decodes nothing.
ZEL7A_UTILITIES_EXPORT QByteArray storedPicture(const QImage& image);
// The file of a resource folder of pictures that names the pictures stored
// once under another name, their stored bytes being the same: a line
// "<name>\t<stored name>" each. The collections (and readPicture) read such a
// name from its stored picture, so both names share one read picture.
inline constexpr char kPictureAliasesFile[] = "picture_aliases.txt";

// Draws cell (column cell.x(), row cell.y()) of image cut into grid.width()
// columns by grid.height() rows of equal size, its top left at *at (the
// painter's origin when null).
ZEL7A_UTILITIES_EXPORT void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& image,
                                              const QSize& grid, const QPoint* at = nullptr);

// A greyed copy of a picture, for disabled controls.
ZEL7A_UTILITIES_EXPORT QImage applyGreyTransformation(const QPixmap& pixmap);

// The point size to use here for a font the forms give at pointSize.
ZEL7A_UTILITIES_EXPORT int adjustFontSizeForMac(int pointSize);

// Button-state bits of the keyboard modifiers held now:
// 0x100 Shift, 0x200 Control, 0x400 Alt, 0x800 Meta.
enum ModifierBits { ShiftButton = 0x100, ControlButton = 0x200, AltButton = 0x400, MetaButton = 0x800 };
ZEL7A_UTILITIES_EXPORT int modifierState();

// Confirmation hook a window installs on a control: 0 to go on, anything
// else keeps the old value.
class ZEL7A_UTILITIES_EXPORT IConfirmUserAction {
public:
    virtual int confirm(QWidget* sender, int oldValue, int newValue) = 0;
    virtual ~IConfirmUserAction();
};

} // namespace NS_Utilities
