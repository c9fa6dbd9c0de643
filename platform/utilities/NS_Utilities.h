// Small services every library of the editor uses: thread test, delays,
// atomic counting, GUID values, image collections and drawing helpers,
// input helpers and the confirmation hook.
#pragma once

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

// The heap keeps memory freed up to a large window's worth for what is made
// next, and hands more back: called first thing in main(). The allocator
// would otherwise hand back every few megabytes freed at its end (raising its
// own thresholds as it goes), and a window opened again would fault its pages
// in anew. Nothing trims the heap when windows close: a trim costs the close
// up to seconds of the kernel's time, and the next opening faulted the pages
// in again. The editor gives them back once it is left alone after closes
// (IdleGiveBack.h).
ZEL7A_UTILITIES_EXPORT void setUpHeap();
// The process's resident memory, in bytes (0 where the system does not say).
ZEL7A_UTILITIES_EXPORT qint64 residentBytes();

// Makes the whole pages within [start, start + bytes) resident and written, in one call to the
// kernel rather than one fault at the first touch of each (on a virtual machine a fault costs tens
// of microseconds, half of it in the fault's own way in and out). False where the kernel refuses
// (before Linux 5.14): the pages then come in as they are touched, as before; after one refusal
// it is not asked again.
ZEL7A_UTILITIES_EXPORT bool makeResident(void* start, std::size_t bytes);
// As makeResident, but the parts of the range that hold whole large pages (2 MB on x86-64) come in
// as large pages where the system offers them on request: one fault and one mapping each instead
// of 512. On a virtual machine each page's first touch costs some 15 microseconds even when it
// was brought in beforehand, a large page's a few. The request is withdrawn once they are in, so
// the kernel never gathers pages into large ones there later (not even what a give-back handed
// back). A large page a give-back hands back in part stays whole, off the process's resident
// count, until the system runs short and splits it, or the give-back does
// (splitLargePagesHandedBack). False as makeResident.
ZEL7A_UTILITIES_EXPORT bool makeResidentInLargePages(void* start, std::size_t bytes);
// After a give-back: the large pages makeResidentInLargePages brought in are split, so that what
// the give-back handed back of them is free for the system at once, then forgotten. A large page
// still whole in use stays as it is, and every page still in use keeps its contents. One large
// page at a time until budgetNs has passed (at least one each call); true once none is left.
ZEL7A_UTILITIES_EXPORT bool splitLargePagesHandedBack(qint64 budgetNs);
// The pages makeResident brought in so far (those already resident not counted): the system counts
// each as a fault, though none was taken where the page was touched (what the benchmarks tell
// apart).
ZEL7A_UTILITIES_EXPORT long pagesMadeResident();
// Before a window is made and again before it shows: the free part the heap keeps at its end for
// the next window (setUpHeap) is made resident at once, up to just below the size at which freeing
// would hand it back, since the opening is about to build on it. What the opening leaves of it
// stays resident (at most that size, within what the heap keeps after a close anyway) until the
// idle give-back trims it; after a give-back, only up to where the end stood before it, so that
// closing the same windows again leaves the memory as it was. The bytes made resident (0 where the
// heap is not the system's, as under a sanitizer, where the block came from a free stretch inside
// the heap, or the kernel refuses).
ZEL7A_UTILITIES_EXPORT std::size_t readyHeapForAWindow();
// Before a block of bytes is made and written whole at once (a picture uncompressed): the heap's
// pages where the allocator is about to put it (where it puts a block of that size made and freed
// just before) are made resident in one call, rather than one fault each as they are written.
// After a give-back such a block often lands on pages handed back: in a free stretch inside the
// heap, which readyHeapForAWindow leaves alone since which of them a window's blocks take cannot
// be known beforehand, or at the heap's end; this block's place is known, and every page of it is
// written. It costs no memory beyond the block's own pages. The bytes made resident: 0 for a
// block of a few pages, one the allocator maps on its own or that would bring the heap's free end
// to the trim threshold, where the heap is not the system's or the kernel refuses.
ZEL7A_UTILITIES_EXPORT std::size_t readyHeapForABlock(std::size_t bytes);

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
