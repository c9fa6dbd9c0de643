/*
 * Presents one library entry, and for scenes also its links, comment, MIDI message, GPI outputs,
 * transport and delay, as properties read and written through an ILibAccessor. Setters that keep
 * undo first call recordUndo(), which saves the present state as a CUndoData step, and then write
 * under the memory mutex. set_lib_undo() runs the steps; running one turns it into its opposite,
 * so the next call redoes. Nested calls take the mutex again, so one thread must be able to lock
 * it repeatedly. Changes to file entries are announced by a queued signal.
 */
#include "console/libraries/COrlanLibInfo.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/ILibAccessor.h"
#include "console/libraries/LibraryModules.h"
#include "memapi/IMemAPI.h"
#include "memapi/MemAPITask_zel7a.h"

#include <QMetaMethod>
#include <QMutexLocker>
#include "memapi/MemoryMutex.h"
#include <cstring>

namespace {

constexpr int kTitleChars = 16;
constexpr int kCommentChars = 32;
constexpr int kMessageBytes = 40;
constexpr int kTransportTextType = 259;
constexpr int kRemoteTextType = 258;

const quint8* bytesOf(const QByteArray& a) {
    return reinterpret_cast<const quint8*>(a.constData());
}

// The first n Latin-1 characters, padded with blanks to n.
QByteArray padded(const QString& text, int n) {
    // Latin-1 gives one byte per character, so the size is at most n and the blank count is never
    // negative: "Lead" with n 16 gets 12 blanks. The full width matters because setTitle() is
    // given no length.
    QByteArray out = text.left(n).toLatin1();
    out.append(QByteArray(n - out.size(), ' '));
    return out;
}

// Text up to the first zero of a buffer of n characters.
QString textOf(const char* buffer, int n) {
    // strnlen stops at n, so a buffer without a zero is not read past its end. Padding blanks stay
    // in the text.
    return QString::fromLatin1(buffer, qsizetype(strnlen(buffer, std::size_t(n))));
}

} // namespace

// ---- undo steps

class COrlanLibInfoBase::CUndoData : public QObject {
public:
    // One step of undo, bound to the entry number it was made for. It owns neither owner, accessor
    // nor mutex, and has to be deleted before the accessor.
    CUndoData(COrlanLibInfoBase* owner, ILibAccessor* accessor, int entry, TMemoryMutex* mutex)
        : m_owner(owner), m_accessor(accessor), m_entry(entry), m_mutex(mutex) {}

    // Saves what run() will need, so it must be called before the edit. A step that could not save
    // its state stays unready, and run() then does nothing.
    void prepare(int kind) {
        m_kind = kind;
        switch (kind) {
        case kStepImage:
        case kStepNoData:
            // Both kinds come here because captureImage() itself decides which of the two applies,
            // from whether the entry holds data.
            captureImage();
            m_ready = true;
            break;
        case kStepStoreUndo:
        case kStepRecall:
        case kStepClearUndo:
            m_ready = m_accessor->saveRecallUndoImage() == kMAPI_OK;
            break;
        case kStepTitle:
            m_title = readTitle();
            // An entry whose title is empty or cannot be read gives a step that does nothing.
            m_ready = !m_title.isEmpty();
            break;
        default:
            m_ready = false;
            break;
        }
    }

    // Applies the saved state and keeps the replaced one, so that the following run() goes the
    // other way. For the kinds that pair with another, the kind is switched only on success.
    void run() {
        if (!m_ready)
            return;
        QMutexLocker lock(m_mutex);
        bool ok = false;
        switch (m_kind) {
        case kStepImage: {
            // The copy is needed because captureImage() overwrites m_image. If A was edited to B,
            // this writes A and keeps B, and the next run writes B and keeps A.
            const QByteArray old = m_image;
            captureImage();
            ok = m_accessor->setEntryImage(m_entry, bytesOf(old), int(old.size()), kDirtyMaskAll, 1) ==
                 kMAPI_OK;
            break;
        }
        case kStepNoData:
            // For an entry that was empty before the edit: its present data is captured first,
            // which turns the step into an image step, and only then is it cleared. The next run
            // brings the data back.
            captureImage();
            ok = m_accessor->clear(m_entry) == kMAPI_OK;
            break;
        case kStepStoreUndo:
            ok = m_accessor->undoStore(0) == kMAPI_OK;
            if (ok)
                m_kind = kStepStoreRedo;
            break;
        case kStepStoreRedo:
            // The redo of a store stores the present memory again. It goes through storeEntryNow()
            // and not set_lib_store(), which would ask for a new undo step.
            ok = m_owner->storeEntryNow(m_entry) == kMAPI_OK;
            if (ok)
                m_kind = kStepStoreUndo;
            break;
        case kStepRecall:
        // Undo and redo of a recall are the same call, so the second kind only marks that it has
        // run.
        case kStepRecallDone:
            ok = m_accessor->undoRecall(kDirtyMaskAll, 1) == kMAPI_OK;
            if (ok)
                m_kind = kStepRecallDone;
            break;
        case kStepClearUndo:
            ok = m_accessor->undoClear(0) == kMAPI_OK;
            if (ok)
                m_kind = kStepClearRedo;
            break;
        case kStepClearRedo:
            ok = m_accessor->clear(m_entry) == kMAPI_OK;
            if (ok)
                m_kind = kStepClearUndo;
            break;
        case kStepTitle: {
            // Read before the write, so the two titles can change places.
            const QString present = readTitle();
            ok = m_accessor->setTitle(m_entry, padded(m_title, kTitleChars).constData()) == kMAPI_OK;
            if (ok)
                m_title = present;
            break;
        }
        default:
            break;
        }
        // After a failure the step stays unready, and later undo and redo calls pass over it.
        m_ready = ok;
    }

private:
    // The entry's present image as the saved one (kind 0), or kind 8 when it holds no data.
    void captureImage() {
        bool valid = false;
        QByteArray image;
        if (m_accessor->isValid(m_entry, &valid) == kMAPI_OK && valid &&
            m_accessor->getEntryImage(m_entry, &image) == kMAPI_OK) {
            m_image = image;
            m_kind = kStepImage;
        } else {
            // Without data there is nothing to write back, and the kind tells run() to clear the
            // entry instead.
            m_image.clear();
            m_kind = kStepNoData;
        }
    }
    QString readTitle() {
        char title[kTitleChars + 1] = {};
        return m_accessor->getTitle(m_entry, title) == kMAPI_OK ? textOf(title, kTitleChars) : QString();
    }

    COrlanLibInfoBase* m_owner;
    // Belongs to the COrlanLibInfoBase that holds this step.
    ILibAccessor* m_accessor;
    bool m_ready = false;
    QByteArray m_image;
    // A copy, so a later set_lib_index_buffer() does not turn the step to another entry.
    int m_entry;
    // Says what the next run() does, not what the edit was; run() and captureImage() change it.
    int m_kind = kStepImage;
    QString m_title;
    TMemoryMutex* m_mutex;
};

// ---- the base

COrlanLibInfoBase::COrlanLibInfoBase(IMemAPI* api, ILibAccessor* accessor, int entry, TMemoryMutex* mutex)
    : m_accessor(accessor), m_entry(entry), m_mutex(mutex), m_api(api) {}

COrlanLibInfoBase::~COrlanLibInfoBase() {
    // Listeners are told while the steps still exist, and only if there were some.
    if (!m_undo.isEmpty())
        emit undoHeldChanged(false);
    qDeleteAll(m_undo);
    // The accessor is owned here and goes after the steps that point to it. The API object and the
    // mutex are not deleted.
    delete m_accessor;
}

// True when nothing would be lost with this object: no undo steps, no undo in progress, no
// announcement waiting, no listener for undoHeldChanged and no state in the accessor. Connections
// to fileEntryChanged are not considered.
bool COrlanLibInfoBase::holdsNothingOfItsOwn() const {
    return m_undo.isEmpty() && !m_undoRunning && !m_announcing &&
           !isSignalConnected(QMetaMethod::fromSignal(&COrlanLibInfoBase::undoHeldChanged)) &&
           (m_accessor == nullptr || !m_accessor->holdsState());
}

// Joins many edits into one signal. While an announcement is waiting, further calls return at
// once, so undoing five steps is announced once, after control is back in the event loop.
void COrlanLibInfoBase::announceFileChange() {
    if (m_announcing || m_accessor == nullptr || m_accessor->isFileAccessor() == 0)
        return;
    m_announcing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the signal, so an edit made by a listener can queue an announcement of
            // its own.
            m_announcing = false;
            emit fileEntryChanged(m_entry);
        },
        Qt::QueuedConnection);
}

// Every edit of an entry begins here, so a file-side entry's edits are announced from here.
void COrlanLibInfoBase::recordUndo(int kind) {
    // Comes before the undo test, so an edit is announced even when no step is recorded for it.
    announceFileChange();
    // No step is added while an undo runs: set_lib_undo() is walking the list, and appending could
    // invalidate its iteration.
    if (m_accessor == nullptr || m_undoRunning)
        return;
    const bool first = m_undo.isEmpty();
    {
        QMutexLocker lock(m_mutex);
        auto* step = new CUndoData(this, m_accessor, m_entry, m_mutex);
        step->prepare(kind);
        m_undo.append(step);
    }
    // Sent for the first step only, and after the lock taken above is released.
    if (first)
        emit undoHeldChanged(true);
}

QString COrlanLibInfoBase::lib_title() {
    if (m_accessor == nullptr)
        return QString();
    QMutexLocker lock(m_mutex);
    char title[kTitleChars + 1] = {};
    return m_accessor->getTitle(m_entry, title) == kMAPI_OK ? textOf(title, kTitleChars) : QString();
}

void COrlanLibInfoBase::set_lib_title(const QString& title) {
    if (m_accessor == nullptr)
        return;
    // Must precede the write, because the step reads the title that is about to be replaced. The
    // other setters with undo keep the same order.
    recordUndo(kStepTitle);
    QMutexLocker lock(m_mutex);
    m_accessor->setTitle(m_entry, padded(title, kTitleChars).constData());
}

bool COrlanLibInfoBase::lib_protect() {
    if (m_accessor == nullptr)
        return false;
    QMutexLocker lock(m_mutex);
    quint16 on = 0;
    return m_accessor->getProtect(m_entry, &on) == kMAPI_OK && on != 0;
}

void COrlanLibInfoBase::set_lib_protect(const bool& on) {
    if (m_accessor == nullptr)
        return;
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    m_accessor->setProtect(m_entry, on);
}

// Read-only by either of two marks, the entry's own or the user's. The second test locks the mutex
// again while it is held here.
bool COrlanLibInfoBase::lib_read_only() {
    if (m_accessor == nullptr)
        return false;
    QMutexLocker lock(m_mutex);
    bool readOnly = false;
    if (m_accessor->isReadOnly(m_entry, &readOnly) == kMAPI_OK && readOnly)
        return true;
    return lib_user_read_only();
}

bool COrlanLibInfoBase::lib_user_read_only() {
    if (m_accessor == nullptr)
        return false;
    QMutexLocker lock(m_mutex);
    bool readOnly = false;
    return m_accessor->isUserReadOnly(m_entry, &readOnly) == kMAPI_OK && readOnly;
}

// Later reads and edits use the new entry, while undo steps already recorded keep the number they
// were made with.
void COrlanLibInfoBase::set_lib_index_buffer(const int entry) {
    m_entry = entry;
}

bool COrlanLibInfoBase::lib_valid() {
    if (m_accessor == nullptr)
        return false;
    QMutexLocker lock(m_mutex);
    bool valid = false;
    return m_accessor->isValid(m_entry, &valid) == kMAPI_OK && valid;
}

QByteArray COrlanLibInfoBase::lib_buffer() {
    // An empty result may mean no accessor, an entry without data or a failed read; the caller
    // cannot tell these apart.
    if (m_accessor == nullptr || !lib_valid())
        return QByteArray();
    QMutexLocker lock(m_mutex);
    QByteArray record;
    return m_accessor->getEntryData(m_entry, &record) == kMAPI_OK ? record : QByteArray();
}

int COrlanLibInfoBase::lib_check_buffer(const QByteArray& record) {
    if (m_accessor == nullptr)
        return int(kMAPI_Failed);
    // An empty record passes because set_lib_buffer() takes it as a request to clear the entry.
    if (record.isEmpty())
        return int(kMAPI_OK);
    QMutexLocker lock(m_mutex);
    return int(m_accessor->checkEntryData(m_entry, bytesOf(record), int(record.size()), 0));
}

void COrlanLibInfoBase::set_lib_buffer(const QByteArray& record) {
    if (m_accessor == nullptr)
        return;
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    if (record.isEmpty())
        m_accessor->clear(m_entry);
    else
        m_accessor->setEntryData(m_entry, bytesOf(record), int(record.size()), kDirtyMaskAll, 0);
}

void COrlanLibInfoBase::set_lib_clear(const bool) {
    if (m_accessor == nullptr)
        return;
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    m_accessor->clear(m_entry);
}

bool COrlanLibInfoBase::lib_undo() const {
    return m_accessor != nullptr && !m_undo.isEmpty();
}

// Undoes and redoes in turn. With steps 1, 2, 3 the backward pass runs 3, 2, 1, so each finds the
// state its edit left; the next call runs 1, 2, 3 to redo the edits in their first order.
void COrlanLibInfoBase::set_lib_undo(const bool) {
    if (m_accessor == nullptr || m_undo.isEmpty())
        return;
    announceFileChange();
    // Held over the whole pass, so that other holders of the mutex do not see a half-undone entry.
    QMutexLocker lock(m_mutex);
    m_undoRunning = true;
    if (m_undoBackwards) {
        for (qsizetype i = m_undo.size() - 1; i >= 0; i--)
            m_undo[i]->run();
    } else {
        for (CUndoData* step : m_undo)
            step->run();
    }
    m_undoRunning = false;
    m_undoBackwards = !m_undoBackwards;
}

void COrlanLibInfoBase::set_lib_clear_undo(const bool) {
    const bool held = !m_undo.isEmpty();
    if (held)
        announceFileChange();
    qDeleteAll(m_undo);
    // qDeleteAll() leaves the deleted pointers in the list, so it has to be emptied as well.
    m_undo.clear();
    // Steps recorded from now on must be undone first, newest to oldest, even if the last pass was
    // an undo.
    m_undoBackwards = true;
    if (held)
        emit undoHeldChanged(false);
}

void COrlanLibInfoBase::set_lib_recall_lib(const bool) {
    if (m_accessor == nullptr)
        return;
    // A recall through another kind of accessor, or from a file, is carried out without an undo
    // step.
    if (m_accessor->kind() == 0 && m_accessor->isFileAccessor() == 0)
        recordUndo(kStepRecall);
    QMutexLocker lock(m_mutex);
    m_accessor->recall(m_entry, kDirtyMaskAll);
}

// Stores without recording undo, for both set_lib_store() and the redo of a store. The accessor
// must not be null; both callers see to that.
long COrlanLibInfoBase::storeEntryNow(int entry) {
    QMutexLocker lock(m_mutex);
    if (CLibraryBase* library = m_accessor->library()) {
        // Every store is stamped: the current memory takes the present date and time first (a
        // library without scene fields refuses, and the store goes on).
        quint8 six[6];
        const QDateTime now = QDateTime::currentDateTime();
        ILibAccessor::packDateTime(now.date(), now.time(), six);
        // The stamp goes to the current settings before the store, so that the stored entry
        // carries it. The task is alerted only if the stamp was accepted.
        if (library->setDateTime(kCurrentSettings, six, kDirtyMaskAll) == kErrNone && m_api != nullptr)
            if (MemAPITask_zel7a* task = m_api->MAPI_task(nullptr))
                task->alert(true);
    }
    return m_accessor->store(entry, kDirtyMaskAll);
}

void COrlanLibInfoBase::set_lib_store(const bool) {
    if (m_accessor == nullptr)
        return;
    // The step keeps the whole old image of the entry, so undo writes that back instead of using
    // the library's own store undo.
    recordUndo(kStepImage);
    storeEntryNow(m_entry);
}

int COrlanLibInfoBase::lib_target() {
    if (m_accessor == nullptr)
        return NSLibraryTarget::kNone;
    QMutexLocker lock(m_mutex);
    return m_accessor->selectedTarget();
}

namespace {
// The accessor acts on target for one operation, while one lives.
class OperationOnTarget {
public:
    // Holds the target from construction to destruction, so it is released on every way out of the
    // operation. Copying is ruled out because a copy would release it a second time.
    OperationOnTarget(ILibAccessor* accessor, int target) : m_accessor(accessor) {
        accessor->holdTarget(target);
    }
    ~OperationOnTarget() { m_accessor->releaseTarget(); }
    OperationOnTarget(const OperationOnTarget&) = delete;
    OperationOnTarget& operator=(const OperationOnTarget&) = delete;

private:
    ILibAccessor* m_accessor;
};
} // namespace

void COrlanLibInfoBase::set_lib_store_from(const int target) {
    if (m_accessor == nullptr)
        return;
    // Has to live until the store below has returned, as the undo step is also recorded under this
    // target.
    const OperationOnTarget on(m_accessor, target);
    set_lib_store(true);
}

void COrlanLibInfoBase::set_lib_recall_to(const int target) {
    if (m_accessor == nullptr)
        return;
    const OperationOnTarget on(m_accessor, target);
    set_lib_recall_lib(true);
}

QDateTime COrlanLibInfoBase::lib_data_time() {
    if (m_accessor == nullptr)
        return QDateTime();
    QMutexLocker lock(m_mutex);
    QDate date;
    QTime time;
    return m_accessor->getDateTime(m_entry, &date, &time) == kMAPI_OK ? QDateTime(date, time) : QDateTime();
}

void COrlanLibInfoBase::set_lib_data_time(const QDateTime& stamp) {
    if (m_accessor == nullptr)
        return;
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    m_accessor->setDateTime(m_entry, stamp.date(), stamp.time(), kDirtyMaskAll);
}

bool COrlanLibInfoBase::lib_recallorsafe() {
    // Called for its side effect: one read fills both cached values, of which this method returns
    // the second.
    lib_recallsafeonoff();
    return m_recallOrSafe;
}

bool COrlanLibInfoBase::lib_recallsafeonoff() {
    // Cleared first, so an entry without data reports false for both and not the values of an
    // earlier read.
    m_recallSafeOn = m_recallOrSafe = false;
    if (m_accessor == nullptr || !lib_valid())
        return false;
    QMutexLocker lock(m_mutex);
    m_accessor->getRecallSafe(m_entry, &m_recallSafeOn, &m_recallOrSafe);
    return m_recallSafeOn;
}

void COrlanLibInfoBase::set_lib_recallsafeonoff(const bool on) {
    if (m_accessor == nullptr)
        return;
    // This change records no undo step, so it has to announce itself.
    announceFileChange();
    QMutexLocker lock(m_mutex);
    m_accessor->setRecallSafe(m_entry, on, kDirtyMaskAll);
}

QString COrlanLibInfoBase::lib_recallstoreerr() const {
    return m_accessor != nullptr ? m_accessor->errorText() : QString();
}

// Reads the entry image, the same form the undo steps save, where lib_buffer() reads the entry
// data.
QByteArray COrlanLibInfoBase::lib_buffer_all() {
    if (m_accessor == nullptr || !lib_valid())
        return QByteArray();
    QMutexLocker lock(m_mutex);
    QByteArray image;
    return m_accessor->getEntryImage(m_entry, &image) == kMAPI_OK ? image : QByteArray();
}

void COrlanLibInfoBase::set_lib_buffer_all(const QByteArray& image) {
    if (m_accessor == nullptr)
        return;
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    if (image.isEmpty())
        m_accessor->clear(m_entry);
    else
        m_accessor->setEntryImage(m_entry, bytesOf(image), int(image.size()), kDirtyMaskAll, 0);
}

QByteArray COrlanLibInfoBase::pluginBuffer(int slot) {
    if (m_accessor == nullptr)
        return QByteArray();
    QMutexLocker lock(m_mutex);
    QByteArray record;
    return m_accessor->getPluginData(m_entry, slot, &record) == kMAPI_OK ? record : QByteArray();
}

void COrlanLibInfoBase::setPluginBuffer(int slot, const QByteArray& record) {
    if (m_accessor == nullptr)
        return;
    // Plug-in data is written without an undo step, so the change is announced directly.
    announceFileChange();
    QMutexLocker lock(m_mutex);
    // An empty record clears the whole entry, whichever slot is given.
    if (record.isEmpty())
        m_accessor->clear(m_entry);
    else
        m_accessor->setPluginData(m_entry, slot, bytesOf(record), int(record.size()), kDirtyMaskAll, 0);
}

// Records no undo: the setter calling it has already saved the image with the old stamp, so one
// undo takes back the edit and its stamp together. The accessor must not be null.
void COrlanLibInfoBase::stampEntry() {
    const QDateTime now = QDateTime::currentDateTime();
    // A write of the memory like any other: the worker and the console's input run meanwhile.
    QMutexLocker lock(m_mutex);
    m_accessor->setDateTime(m_entry, now.date(), now.time(), kDirtyMaskAll);
}

// ---- scene entries

COrlanLibInfo::COrlanLibInfo(IMemAPI* api, ILibAccessor* accessor, int entry, TMemoryMutex* mutex)
    : COrlanLibInfoBase(api, accessor, entry, mutex) {}

// Link 0 is the input patch, 1 the output patch, and any other value the HA patch. The accessor
// must not be null; callers test it.
long COrlanLibInfo::readLink(int link, int* number, bool* on) {
    QMutexLocker lock(m_mutex);
    switch (link) {
    case 0:
        return m_accessor->getInPatchLink(m_entry, number, on);
    case 1:
        return m_accessor->getOutPatchLink(m_entry, number, on);
    default:
        return m_accessor->getHaPatchLink(m_entry, number, on);
    }
}

long COrlanLibInfo::writeLink(int link, int number, bool on) {
    QMutexLocker lock(m_mutex);
    switch (link) {
    case 0:
        return m_accessor->setInPatchLink(m_entry, number, on, kDirtyMaskAll);
    case 1:
        return m_accessor->setOutPatchLink(m_entry, number, on, kDirtyMaskAll);
    default:
        return m_accessor->setHaPatchLink(m_entry, number, on, kDirtyMaskAll);
    }
}

// Turns the stored number into one counted from zero: 5 gives 4. A stored 0 gives -1, which stays
// distinct from the -2 of a failed read.
int COrlanLibInfo::linkNumber(int link) {
    int number = 0;
    bool on = false;
    if (m_accessor == nullptr || readLink(link, &number, &on) != kMAPI_OK)
        return -2;
    return number - 1;
}

bool COrlanLibInfo::linkOn(int link) {
    int number = 0;
    bool on = false;
    return m_accessor != nullptr && readLink(link, &number, &on) == kMAPI_OK && on;
}

QString COrlanLibInfo::linkTitle(int link) {
    const int entry = linkNumber(link);
    // Covers both negative results of linkNumber(). The table below has three places, so link must
    // be 0 to 2.
    if (entry < 0 || m_api == nullptr)
        return QString();
    static constexpr int kLinkedLibrary[3] = {kLibraryInputPatch, kLibraryOutputPatch, kLibraryHa};
    IMemAPI::TLibraryGeometry geometry;
    COrlanLibInfoBase* linked = nullptr;
    // The live library's entry, also for a scene of a file.
    m_api->MAPI_libraryInfo(kLinkedLibrary[link], entry, &linked, &geometry, 0, 0);
    return linked != nullptr ? linked->lib_title() : QString();
}

void COrlanLibInfo::setLinkNumber(int link, int number) {
    if (m_accessor == nullptr)
        return;
    int present = 0;
    bool on = false;
    // The switch is read so that it can be written back unchanged with the new number.
    readLink(link, &present, &on);
    recordUndo(kStepImage);
    // The reverse of linkNumber(): 4 is stored as 5, and -1 as 0. The entry is stamped only if the
    // write succeeded.
    if (writeLink(link, number + 1, on) == kMAPI_OK)
        stampEntry();
}

void COrlanLibInfo::setLinkOn(int link, bool on) {
    if (m_accessor == nullptr)
        return;
    int number = 0;
    bool present = false;
    // The number stays in its stored form here, read and written back without the shift by one.
    readLink(link, &number, &present);
    recordUndo(kStepImage);
    if (writeLink(link, number, on) == kMAPI_OK)
        stampEntry();
}

QString COrlanLibInfo::lib_comment() {
    if (m_accessor == nullptr)
        return QString();
    QMutexLocker lock(m_mutex);
    // One character longer than the comment and zeroed, so the text is terminated even at full
    // length.
    char comment[kCommentChars + 1] = {};
    return m_accessor->getComment(m_entry, comment) == kMAPI_OK ? textOf(comment, kCommentChars) : QString();
}

void COrlanLibInfo::set_lib_comment(const QString& comment) {
    if (m_accessor == nullptr)
        return;
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    if (m_accessor->setComment(m_entry, padded(comment, kCommentChars).constData(), kCommentChars,
                               kDirtyMaskAll) == kMAPI_OK)
        stampEntry();
}

// Returns 40 bytes in all cases, so callers may copy into the result without checking its size.
QByteArray COrlanLibInfo::presentMessage(bool* transmit) {
    QMutexLocker lock(m_mutex);
    QByteArray message(kMessageBytes, 0);
    bool on = false;
    if (m_accessor->getMidiMessage(m_entry, reinterpret_cast<quint8*>(message.data()), &on) != kMAPI_OK) {
        // A failed call may have written part of the message, so the buffer is zeroed again.
        message.fill(0);
        on = false;
    }
    if (transmit != nullptr)
        *transmit = on;
    return message;
}

void COrlanLibInfo::writeMessage(const QByteArray& message, bool transmit) {
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    if (m_accessor->setMidiMessage(m_entry, bytesOf(message), transmit, kDirtyMaskAll) == kMAPI_OK) {
        // The cached message and switch follow the entry only after a successful write.
        m_message = message;
        m_transmit = transmit;
        m_transmitKnown = true;
        stampEntry();
    }
}

QByteArray COrlanLibInfo::lib_midi_msg() {
    if (m_accessor == nullptr || !lib_valid())
        return QByteArray();
    bool on = false;
    const QByteArray message = presentMessage(&on);
    m_message = message;
    m_transmit = on;
    m_transmitKnown = true;
    return message;
}

// A message of 10 bytes replaces the first 10 of the scene's 40 and leaves the other 30; one
// longer than 40 is cut.
void COrlanLibInfo::set_lib_midi_msg(const QByteArray& message) {
    if (m_accessor == nullptr)
        return;
    // A short message is completed from the scene's own, never read past its end.
    bool on = false;
    QByteArray full = presentMessage(&on);
    std::memcpy(full.data(), message.constData(),
                std::size_t(std::min<qsizetype>(message.size(), kMessageBytes)));
    // A switch value already known from an earlier read or write is used first, otherwise the one
    // just read.
    writeMessage(full, m_transmitKnown ? m_transmit : on);
}

bool COrlanLibInfo::lib_tx_on() {
    if (m_accessor == nullptr)
        return false;
    bool on = false;
    m_message = presentMessage(&on);
    m_transmit = on;
    m_transmitKnown = true;
    return on;
}

void COrlanLibInfo::set_lib_tx_on(const bool on) {
    if (m_accessor == nullptr)
        return;
    // Writes the present message back unchanged with the new switch, whose old value is not
    // needed.
    writeMessage(presentMessage(nullptr), on);
}

int COrlanLibInfo::gpi(int output) {
    if (m_accessor == nullptr)
        return 0;
    QMutexLocker lock(m_mutex);
    int value = 0;
    // A failed read gives 0, the same as a stored 0.
    return m_accessor->getGpiOut(m_entry, output, &value) == kMAPI_OK ? value : 0;
}

void COrlanLibInfo::setGpi(int output, int value) {
    if (m_accessor == nullptr)
        return;
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    if (m_accessor->setGpiOut(m_entry, output, value, kDirtyMaskAll) == kMAPI_OK)
        stampEntry();
}

// One read fills both the remote and the transport. lib_remote() and the two setters rely on this
// to refresh their cached values.
int COrlanLibInfo::lib_transport() {
    if (m_accessor == nullptr)
        return 0;
    QMutexLocker lock(m_mutex);
    m_accessor->getRemoteTransport(m_entry, &m_remote, &m_transport);
    return m_transport;
}

int COrlanLibInfo::lib_remote() {
    lib_transport();
    return m_remote;
}

QString COrlanLibInfo::lib_transport_string() {
    // Must come before the test of m_remote, which this call refreshes. Without a remote the
    // transport has no text.
    const int transport = lib_transport();
    QString text;
    if (m_remote == 0 || m_api == nullptr)
        return QString();
    m_api->MAPI_valueText(0, kTransportTextType, &text, nullptr, transport, false,
                          NSLibModule::kSceneRemoteTransport, NSLibModule::kRemoteTransport);
    return text;
}

QString COrlanLibInfo::lib_remote_string() {
    const int remote = lib_remote();
    QString text;
    if (remote == 0 || m_api == nullptr)
        return QString();
    m_api->MAPI_valueText(0, kRemoteTextType, &text, nullptr, remote, false,
                          NSLibModule::kSceneRemoteTransport, NSLibModule::kRemoteAssign);
    return text;
}

void COrlanLibInfo::set_lib_remote(const int remote) {
    if (m_accessor == nullptr)
        return;
    // The accessor writes remote and transport as a pair, so the transport is refreshed first and
    // goes back unchanged.
    lib_transport();
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    if (m_accessor->setRemoteTransport(m_entry, remote, m_transport, kDirtyMaskAll) == kMAPI_OK)
        stampEntry();
}

void COrlanLibInfo::set_lib_transport(const int transport) {
    if (m_accessor == nullptr)
        return;
    // The counterpart: here the remote is refreshed and kept.
    lib_transport();
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    if (m_accessor->setRemoteTransport(m_entry, m_remote, transport, kDirtyMaskAll) == kMAPI_OK)
        stampEntry();
}

int COrlanLibInfo::lib_midi_delay() {
    if (m_accessor == nullptr)
        return 0;
    QMutexLocker lock(m_mutex);
    int delay = 0;
    bool enable = false;
    return m_accessor->getProgramDelay(m_entry, &delay, &enable) == kMAPI_OK ? delay : 0;
}

bool COrlanLibInfo::lib_midi_delay_enable() {
    if (m_accessor == nullptr)
        return false;
    QMutexLocker lock(m_mutex);
    int delay = 0;
    bool enable = false;
    return m_accessor->getProgramDelay(m_entry, &delay, &enable) == kMAPI_OK && enable;
}

void COrlanLibInfo::set_lib_midi_delay(const int delay) {
    if (m_accessor == nullptr)
        return;
    // Delay and switch are written together, so the present switch is read first. A failed read
    // counts as off.
    const bool enable = lib_midi_delay_enable();
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    if (m_accessor->setProgramDelay(m_entry, delay, enable, kDirtyMaskAll) == kMAPI_OK)
        stampEntry();
}

void COrlanLibInfo::set_lib_midi_delay_enable(const bool enable) {
    if (m_accessor == nullptr)
        return;
    // Likewise the present delay is kept, or 0 if it cannot be read.
    const int delay = lib_midi_delay();
    recordUndo(kStepImage);
    QMutexLocker lock(m_mutex);
    if (m_accessor->setProgramDelay(m_entry, delay, enable, kDirtyMaskAll) == kMAPI_OK)
        stampEntry();
}
