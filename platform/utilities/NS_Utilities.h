// Small services every library of the editor uses: thread test, delays,
// atomic counting, GUID values, image collections and drawing helpers,
// input helpers and the confirmation hook.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QtGlobal>

class QPainter;
class QWidget;

// Adds delta to *target atomically and answers the value before the add.
ZEL7A_UTILITIES_EXPORT long InterlockedExchangeAdd(long* target, long delta);

namespace NS_Utilities {

// True exactly on the GUI thread (the thread of the Qt application object).
ZEL7A_UTILITIES_EXPORT bool mainThreadRunning();

// Blocks the calling thread for about ms milliseconds.
ZEL7A_UTILITIES_EXPORT void milisecondDelay(long ms);

// True for the result codes that mean the user cancelled
// (0x80000007 and 1223).
ZEL7A_UTILITIES_EXPORT bool aborted(long code);

// Closes every open pop-up widget; false when one stays open.
ZEL7A_UTILITIES_EXPORT bool cancelPopupWidgets();

// Image collections: each add-on registers the Qt resource folder that holds
// its images under the collection's name; loadPixmap looks a file name up in
// every registered collection, newest first, and answers a null pixmap when
// none has it. A name@2x.png beside name.png serves high-DPI screens.
ZEL7A_UTILITIES_EXPORT void registerImageCollection(const QString& collection, const QString& resourceFolder);
ZEL7A_UTILITIES_EXPORT void unregisterImageCollection(const QString& collection);
ZEL7A_UTILITIES_EXPORT QPixmap loadPixmap(const QString& name);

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
