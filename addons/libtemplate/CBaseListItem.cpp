/*
 * Serves a list row by turning its operations into property reads and writes on the entry's slot
 * object. These go through libInfo, which looks the object up again, refreshes m_geometry and
 * moves the row's undo subscription to the object found. Kind and entry must be set first, or
 * there is no object to reach. Display calls go to the cells instead, which the row owns by
 * column. Stores and recalls first look for a HeldTarget covering the row's window, kept in one
 * list shared by all rows.
 */
#include "addons/libtemplate/CBaseListItem.h"

#include "addons/libtemplate/CBaseListItemElem.h"
#include "addons/libtemplate/CItemElemPix.h"
#include "addons/libtemplate/UndoFollowers.h"
#include "console/libraries/COrlanLibInfo.h"
#include "memapi/LibraryKinds.h"
#include "platform/utilities/NS_Utilities.h"

#include <QVariant>
#include <algorithm>
#include <vector>

namespace {
// The error text of an operation on an entry that has no slot object (chosen: the library's
// own text for an entry it cannot serve).
QString notAvailable() {
    return QStringLiteral("Not available.");
}
} // namespace

CBaseListItem::CBaseListItem(int slotNumber, CListWidge_zel7a* list, IMemAPI* memApi)
    : CListWidgeItem_zel7a(slotNumber, list), m_memApi(memApi) {}

CBaseListItem::CBaseListItem(int slotNumber, CListWidge_zel7a* list, IMemAPI* memApi,
                             CListWidgeItem_zel7a::Detached detached)
    : CListWidgeItem_zel7a(slotNumber, list, detached), m_memApi(memApi) {}

// The row leaves CUndoFollowers before anything is freed; otherwise it could still be called
// through takeUndoHeld after its deletion.
CBaseListItem::~CBaseListItem() {
    followUndoOf(nullptr);
    qDeleteAll(m_cells);
    m_cells.clear();
    m_cellCount = 0;
}

QObject* CBaseListItem::libInfo() {
    // Without a full address no lookup is made and the last pointer is returned. For entry -1 that
    // is null, since setEntry clears m_info first.
    if (m_entry == -1 || m_kind == -1 || m_memApi == nullptr)
        return m_info;
    COrlanLibInfoBase* object = nullptr;
    // A nonzero result counts as no object, whatever the call left in the pointer.
    if (m_memApi->MAPI_libraryInfo(m_kind, qint16(m_entry), &object, &m_geometry, m_fromFile ? 1 : 0, 0) != 0)
        object = nullptr;
    m_info = object;
    followUndoOf(object);
    return m_info;
}

void CBaseListItem::followUndoOf(QObject* object) {
    // An object gone and another made at its address is another object: the guarded pointer
    // is null by then.
    if (object == m_undoSource)
        return;
    // Looked up on first need, and again if the followers object has been destroyed since.
    if (!m_undoFollowers)
        m_undoFollowers = CUndoFollowers::of(listWidge());
    // The old source must be left before m_undoSource is overwritten, as it is the sole record of
    // what the row follows. A source already destroyed reads as null and needs no leaving.
    if (m_undoSource && m_undoFollowers)
        m_undoFollowers->leave(this, m_undoSource);
    m_undoSource = object;
    if (object != nullptr && m_undoFollowers)
        m_undoFollowers->follow(this, object);
    // Sets the mark from the new object at once, since the followers report to the row only
    // through takeUndoHeld.
    setUndoHeld(CUndoFollowers::holdsUndo(object));
}

// The row stays on this entry afterwards, and later property access goes there.
QObject* CBaseListItem::setEntry(int entry) {
    m_entry = entry;
    if (entry == -1) {
        m_info = nullptr;
        followUndoOf(nullptr);
    }
    return libInfo();
}

// Asking also moves the row: lastEntryNumber(5) leaves entry() at 5. The same holds for
// firstEntryNumber and fixedReadOnlyMax. Their 0 means that no slot object was found.
int CBaseListItem::lastEntryNumber(int entry) {
    return setEntry(entry) != nullptr ? m_geometry.lastEntry : 0;
}

int CBaseListItem::firstEntryNumber(int entry) {
    return setEntry(entry) != nullptr ? m_geometry.firstEntry : 0;
}

int CBaseListItem::fixedReadOnlyMax(int entry) {
    return setEntry(entry) != nullptr ? m_geometry.fixedReadOnlyMax : 0;
}

void CBaseListItem::setCell(int column, CBaseListItemElem* cell) {
    // Ownership has passed to the row already, so a cell that cannot be placed is deleted here.
    if (column < 0) {
        delete cell;
        return;
    }
    // chosen: room for the widest row (a scene's 30 data columns) at once; an empty place reads
    // as no cell.
    if (column >= int(m_cells.size()))
        m_cells.resize(std::max<std::size_t>(std::size_t(column) + 1, 30), nullptr);
    // The reference is taken after the resize, which may move the storage.
    CBaseListItemElem*& held = m_cells[std::size_t(column)];
    // Setting the same cell again must stop here, or the delete below would free the cell being
    // kept.
    if (held == cell)
        return;
    // Filling an empty place adds 1 - 0 = 1, replacing a cell adds 0 - 0 = 0, and clearing one
    // with null adds 0 - 1 = -1.
    m_cellCount += (held == nullptr) - (cell == nullptr);
    delete held;
    held = cell;
}

void CBaseListItem::triggerListUpdate() {
    if (QTreeWidget* tree = treeWidget())
        tree->viewport()->update();
}

QVariant CBaseListItem::readProperty(const char* name) {
    QObject* object = libInfo();
    return object != nullptr ? object->property(name) : QVariant();
}

// QObject::setProperty also answers false for a name the class does not declare, although it then
// stores the value as a dynamic property.
bool CBaseListItem::writeProperty(const char* name, const QVariant& value) {
    QObject* object = libInfo();
    return object != nullptr && object->setProperty(name, value);
}

int CBaseListItem::compare(QTreeWidgetItem* other, int, bool) const {
    auto* row = dynamic_cast<CBaseListItem*>(other);
    if (row == nullptr)
        return 0;
    // The cast is needed because libSlotNumber is not const; it only reads here.
    auto* self = const_cast<CBaseListItem*>(this);
    const int mine = self->libSlotNumber();
    const int theirs = row->libSlotNumber();
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

// A filler row uses its own number. Other rows take theirs from the id cell in column 0, and until
// that cell exists they answer -1, which compare places before the numbered rows.
int CBaseListItem::libSlotNumber() {
    if (isFiller())
        return slotNumber();
    auto* id = dynamic_cast<CItemElemId*>(cell(0));
    return id != nullptr ? id->number() : -1;
}

void CBaseListItem::setSecondColumnNumber(int number) {
    if (CBaseListItemElem* c = cell(1))
        c->setNumberField(number);
}

QString CBaseListItem::columnText(int column, bool selected) {
    CBaseListItemElem* c = cell(column);
    // Asked for the unselected state even when the row is selected, unlike columnIsText, which
    // passes the selection on.
    if (c != nullptr && c->isText(false))
        return c->text(selected);
    return m_defaultText;
}

QPixmap CBaseListItem::columnPixmap(int column, bool selected) {
    CBaseListItemElem* c = cell(column);
    return c != nullptr ? c->pixmap(selected) : QPixmap();
}

bool CBaseListItem::columnIsText(int column, bool selected) {
    CBaseListItemElem* c = cell(column);
    return c != nullptr && c->isText(selected);
}

void CBaseListItem::setColumnValue(int column, int value, int tag) {
    if (CBaseListItemElem* c = cell(column))
        c->setValue(value, tag);
}

void CBaseListItem::setColumnText(int column, const QString& text) {
    if (CBaseListItemElem* c = cell(column))
        c->setText(text);
}

// On false the caller's buffer is left as it was; the other two buffer getters do the same.
bool CBaseListItem::getLibBuffer(QByteArray& buffer) {
    const QVariant v = readProperty("lib_buffer");
    if (v.isNull())
        return false;
    buffer = v.toByteArray();
    return true;
}

void CBaseListItem::setLibBuffer(const QByteArray& buffer) {
    writeProperty("lib_buffer", buffer);
}

bool CBaseListItem::takesLibBuffer(const QByteArray& buffer) {
    QObject* object = libInfo();
    // Starts as a refusal, and a slot object without lib_check_buffer makes invokeMethod fail, so
    // both cases answer false. The direct connection is what makes the result available on return.
    int result = -1;
    return object != nullptr &&
           QMetaObject::invokeMethod(object, "lib_check_buffer", Qt::DirectConnection,
                                     Q_RETURN_ARG(int, result), Q_ARG(QByteArray, buffer)) &&
           result == 0;
}

bool CBaseListItem::getLibBufferAll(QByteArray& buffer) {
    const QVariant v = readProperty("lib_buffer_all");
    if (v.isNull())
        return false;
    buffer = v.toByteArray();
    return true;
}

void CBaseListItem::setLibBufferAll(const QByteArray& buffer) {
    writeProperty("lib_buffer_all", buffer);
}

bool CBaseListItem::getLibBufferPlugin(int n, QByteArray& buffer) {
    // Plugins count from 0 here but from 1 in the property names: n = 0 reads lib_buffer_plugin1.
    const QByteArray name = QStringLiteral("lib_buffer_plugin%1").arg(n + 1).toLatin1();
    const QVariant v = readProperty(name.constData());
    if (v.isNull())
        return false;
    buffer = v.toByteArray();
    return true;
}

void CBaseListItem::setLibBufferPlugin(int n, const QByteArray& buffer) {
    const QByteArray name = QStringLiteral("lib_buffer_plugin%1").arg(n + 1).toLatin1();
    writeProperty(name.constData(), buffer);
}

QString CBaseListItem::command(const char* name, const QVariant& value) {
    QObject* object = libInfo();
    if (object == nullptr)
        return notAvailable();
    // The write carries out the operation. The error text is then read from the same pointer,
    // without a second libInfo call, so that it belongs to the object that did the work.
    object->setProperty(name, value);
    return object->property("lib_recallstoreerr").toString();
}

// With a held target of 5, recall writes 5 to lib_recall_to; with none held it writes 1 to
// lib_recall_lib.
QString CBaseListItem::heldCommand(const char* plain, const char* onTarget) {
    const HeldTarget* held = HeldTarget::of(treeWidget());
    return held != nullptr ? command(onTarget, held->target()) : command(plain);
}

QString CBaseListItem::store() {
    return heldCommand("lib_store", "lib_store_from");
}

QString CBaseListItem::recall() {
    return heldCommand("lib_recall_lib", "lib_recall_to");
}

int CBaseListItem::targetNow() {
    const QVariant target = readProperty("lib_target");
    return target.isValid() ? target.toInt() : NSLibraryTarget::kNone;
}

namespace {
// The targets held now, the newest last.
std::vector<const CBaseListItem::HeldTarget*>& heldTargets() {
    static std::vector<const CBaseListItem::HeldTarget*> held;
    return held;
}
} // namespace

CBaseListItem::HeldTarget::HeldTarget(const QWidget* window, int target)
    : m_window(window), m_target(target) {
    heldTargets().push_back(this);
}

CBaseListItem::HeldTarget::~HeldTarget() {
    // Removed by value rather than popped, so holders may end in any order.
    std::erase(heldTargets(), this);
}

const CBaseListItem::HeldTarget* CBaseListItem::HeldTarget::of(const QWidget* widget) {
    const std::vector<const HeldTarget*>& held = heldTargets();
    // Searched from the newest back, so where two held windows both contain the widget, the later
    // hold wins.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        if (NS_Utilities::liesWithin(widget, (*it)->m_window))
            return *it;
    return nullptr;
}

QString CBaseListItem::clear() {
    return command("lib_clear");
}

void CBaseListItem::undo() {
    writeProperty("lib_undo", 1);
}

QString CBaseListItem::protect() {
    QObject* object = libInfo();
    if (object == nullptr)
        return notAvailable();
    // The present state is read first because this call toggles: a protected entry gets 0, an
    // unprotected one gets 1.
    const bool on = object->property("lib_protect").toBool();
    object->setProperty("lib_protect", on ? 0 : 1);
    return object->property("lib_recallstoreerr").toString();
}

// Without a picture cell the answer is -1, so isReadOnly and isProtected are both false for such a
// row.
int CBaseListItem::entryState() {
    auto* mark = dynamic_cast<CItemElemPix*>(cell(2));
    if (mark == nullptr)
        return -1;
    mark->updateState();
    return mark->state();
}

bool CBaseListItem::isReadOnly() {
    // Recomputed rather than taken from the last paint: a preset row that was never painted
    // must not count as writable.
    return entryState() == 2;
}

bool CBaseListItem::isProtected() {
    return entryState() == 1;
}

// A row without a slot object reads a null variant, which converts to false; hasUndo relies on
// this too.
bool CBaseListItem::isValid() {
    return readProperty("lib_valid").toBool();
}

bool CBaseListItem::hasUndo() {
    return readProperty("lib_has_undo").toBool();
}

void CBaseListItem::clearUndo() {
    writeProperty("lib_clear_undo", 1);
}

QString CBaseListItem::libraryNameOf(int kind) {
    const NSLibraryKinds::KindNames* row = NSLibraryKinds::kindNames(kind);
    return row ? QString::fromLatin1(row->listName) : QString();
}

QString CBaseListItem::libraryName() {
    return libraryNameOf(m_kind);
}
