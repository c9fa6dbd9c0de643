/*
 * Carries out library operations on the entries of the live memory by passing them to the library
 * object and turning its error codes into results through report(). Storing a scene is the longest
 * path: planSceneLinks decides which patch and head-amp entries the scene will link to,
 * applySceneLinks stores and links them, and then the scene itself is stored. Images are taken
 * apart and checked in putImage, which writes through the same record and card calls as single
 * edits. Successful changes that the console must receive end with wakeWorker, and refreshWindows
 * updates what is on screen.
 */
#include "console/libraries/CLibAccessMapi.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryModules.h"
#include "console/libraries/MemoryLibraries.h"
#include "console/model/CPlugin.h"
#include "memapi/IMemAPI.h"

using namespace NSLibModule;

namespace {
// The preference channel that lets a protected scene protect the patch entries it links to.
constexpr short kPreferenceProtectLinked = 14;
// Two bits that must both be set. An online value of 1 or 2 leaves 1 or 2 after the mask, not 3,
// and is treated as offline.
constexpr unsigned kOnlineAndAnswering = 3;
} // namespace

CLibAccessMapi::CLibAccessMapi(IMemAPI* api, int kind, CLibraryBase* library, CPlugin* pluginStore)
    : ILibAccessor(api, kind, library, pluginStore) {}

// Goes from checks to linked entries, then to the scene, then to card data. A linked store that
// fails late does not stop the scene from being stored.
long CLibAccessMapi::store(int entry, unsigned mask) {
    if (m_library == nullptr || m_api == nullptr)
        return report(kErrNotAvailable);
    int variant = 0, channel = 0;
    if (!selectedChannel(&variant, &channel))
        return kMAPI_Failed;
    const bool scene = m_kind == kLibraryScene;
    // Every check precedes every change: the scene entry and each linked store are checked before
    // a linked entry, a link or the scene is written.
    const int refused = m_library->storeRefusal(quint16(entry));
    if (refused != kErrNone)
        return report(refused);
    SceneLink links[3];
    if (scene && planSceneLinks(links) != kMAPI_OK)
        return kMAPI_Failed;
    const long linked = scene ? applySceneLinks(links, mask) : kMAPI_OK;
    // The text is saved now because the report() calls that follow replace m_errorText, and it is
    // needed again at the end.
    const QString linkText = m_errorText;
    // Read before the store, so that it names the scene that was last until now even if the store
    // moves kLibLast to the new entry.
    const int lastScene = m_api->MAPI_getValue(kBackupLibrary, kLibLast, 0, false, nullptr);
    const int r = m_library->storeEntry(quint16(variant), quint16(channel), quint16(entry), mask);
    long result = report(r);
    if (r == kErrNone && scene && (m_api->MAPI_online() & kOnlineAndAnswering) != kOnlineAndAnswering) {
        // Offline the console cannot send the new scene's card data: it is the last scene's.
        for (int slot = 0; slot < CPlugin::kSlots; slot++) {
            QByteArray data;
            // A slot that fails turns the result into a failure, but the loop goes on and the
            // remaining slots are still copied.
            if (getPluginData(lastScene, slot, &data) != kMAPI_OK ||
                setPluginData(entry, slot, reinterpret_cast<const quint8*>(data.constData()),
                              int(data.size()), mask, 0) != kMAPI_OK)
                result = kMAPI_Failed;
        }
    }
    refreshWindows();
    wakeWorker();
    // The scene is stored; a link that failed after all is reported with its own text.
    if (result == kMAPI_OK && linked != kMAPI_OK)
        return fail(linkText);
    return result;
}

// Fills in one plan per linked library and writes nothing, so a refusal here stops the whole scene
// store with the memory unchanged. Example: last entry 5, edited, first free entry 8 within the
// range gives target 8, to be stored and linked. With the same library unedited and entry 5 valid,
// the target is 5 and nothing is stored.
long CLibAccessMapi::planSceneLinks(SceneLink (&links)[3]) {
    static constexpr int kLinks[][2] = {{kLibraryInputPatch, kSceneInPatchLink},
                                        {kLibraryOutputPatch, kSceneOutPatchLink},
                                        {kLibraryHa, kSceneHALink}};
    for (int i = 0; i < 3; i++) {
        SceneLink& link = links[i];
        link.kind = kLinks[i][0];
        link.linkModule = kLinks[i][1];
        // A target of -1 marks a library that does not exist; applySceneLinks skips it.
        link.target = -1;
        CLibraryBase* linked = libraryOf(*m_library->memory(), link.kind);
        if (linked == nullptr)
            continue;
        // The backup library module keeps its values per library, with the library kind as channel
        // number.
        const auto channel = short(link.kind);
        const int last = m_api->MAPI_getValue(kBackupLibrary, kLibLast, channel, false, nullptr);
        const bool edited =
            m_api->MAPI_getValue(kBackupLibrary, kLibEditFlagAll, channel, false, nullptr) != 0;
        // Edited settings go to a free entry so that the last one keeps its content. If the first
        // free number lies above the maximum, the last entry remains the target and is
        // overwritten, provided storeRefusal allows it.
        int target = last;
        if (edited) {
            const int firstFree = linked->firstFreeEntry();
            if (m_api->MAPI_maxValue(kBackupLibrary, kLibLast, channel, nullptr) >= firstFree)
                target = firstFree;
        }
        link.target = target;
        // An unedited library still needs a store when its last entry is no longer valid, since
        // the link would otherwise point at an empty entry.
        link.store = edited || !linked->isValidEntry(quint16(target), false);
        if (link.store) {
            // A link to an entry that does not hold the settings would be worse than none.
            const int r = linked->storeRefusal(quint16(target));
            if (r != kErrNone)
                return fail(errorTextFor(r));
            link.on = true;
        } else {
            // Nothing was edited on this path, so the target is still the last entry and the
            // present link switch decides whether the link is on.
            link.on = target != last ||
                      m_api->MAPI_getValue(short(link.linkModule), kLinkOn, 0, false, nullptr) != 0;
        }
    }
    return succeed();
}

// Carries out the plans in order. A failed store leaves that link as it was and the next library
// is still handled; if several fail, the result carries the text of the last one.
long CLibAccessMapi::applySceneLinks(const SceneLink (&links)[3], unsigned mask) {
    long result = succeed();
    for (const SceneLink& link : links) {
        CLibraryBase* linked = link.target < 0 ? nullptr : libraryOf(*m_library->memory(), link.kind);
        if (linked == nullptr)
            continue;
        const auto channel = short(link.kind);
        if (link.store) {
            // The four title words of channel 0, the scene's, are copied to the linked library's
            // channel. This comes before storeEntry so that the title is in place when the linked
            // entry is stored.
            for (short word = 0; word < 4; word++)
                m_api->MAPI_setValue(kBackupLibraryTitle, word, channel,
                                     m_api->MAPI_getValue(kBackupLibraryTitle, word, 0, true, nullptr),
                                     kDirtyMaskAll, 1);
            // Variant 0 and channel 0 are fixed here; the selected channel matters only for the
            // library being stored by the user.
            const int r = linked->storeEntry(0, 0, quint16(link.target), mask);
            if (r != kErrNone) {
                result = fail(errorTextFor(r));
                continue;
            }
        }
        // Link numbers count from 1 and entries from 0, so target 8 is written as 9. getProtect
        // takes the 1 off again.
        m_api->MAPI_setValue(short(link.linkModule), kLinkNo, 0, link.target + 1, kDirtyMaskAll, 1);
        m_api->MAPI_setValue(short(link.linkModule), kLinkOn, 0, link.on ? 1 : 0, kDirtyMaskAll, 1);
    }
    // The worker sends the links (and copied titles) on its own thread, not under this lock.
    wakeWorker();
    return result;
}

long CLibAccessMapi::recall(int entry, unsigned mask) {
    if (m_library == nullptr || m_api == nullptr)
        return report(kErrNotAvailable);
    int variant = 0, channel = 0;
    if (!selectedChannel(&variant, &channel))
        return kMAPI_Failed;
    // The lock covers the recall and the wake-up together. The exits above come before it is
    // taken, so they have nothing to release; a new exit between here and the unlock would have to
    // release it.
    m_api->MAPI_lock(true);
    const int r = m_library->recallEntry(quint16(variant), quint16(channel), quint16(entry), mask, 0);
    if (r == kErrNone)
        wakeWorker();
    m_api->MAPI_lock(false);
    return report(r);
}

long CLibAccessMapi::clear(int entry) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    // A user's clear honours protection and the read-only scenes.
    const int r = m_kind == kLibraryScene
                      ? m_library->clearEntryWithEditUndo(quint16(entry), false, kDirtyMaskAll)
                      : m_library->clearEntry(quint16(entry), kDirtyMaskAll);
    return report(r);
}

// There is no entry number: the library itself knows which store it can undo.
long CLibAccessMapi::undoStore(unsigned mask) {
    return m_library != nullptr ? report(m_library->undoStore(mask)) : report(kErrNotAvailable);
}

long CLibAccessMapi::undoRecall(unsigned mask, int flag) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    const int r = m_library->undoRecall(mask, flag);
    // Windows and worker are served whatever the result, unlike in recall, where only a success
    // wakes the worker.
    refreshWindows();
    wakeWorker();
    return report(r);
}

long CLibAccessMapi::undoClear(unsigned mask) {
    return m_library != nullptr ? report(m_library->undoClear(mask)) : report(kErrNotAvailable);
}

// Nothing to save: undoRecall uses what the library keeps for itself. The call succeeds so that
// callers can treat both accessors alike.
long CLibAccessMapi::saveRecallUndoImage() {
    return succeed();
}

long CLibAccessMapi::getEntryData(int entry, QByteArray* out) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    // The buffer has the full record size and starts as zeros, and it is handed out only after a
    // successful read.
    QByteArray record(qsizetype(m_library->recordSize()), 0);
    const int r = m_library->getEntryRecord(quint16(entry), reinterpret_cast<quint8*>(record.data()),
                                            quint32(record.size()));
    if (r == kErrNone && out != nullptr)
        *out = record;
    return report(r);
}

long CLibAccessMapi::setEntryData(int entry, const quint8* data, int length, unsigned mask, int flag) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    if (data == nullptr || length <= 0)
        return report(kErrWrongDataSize);
    // The access flag is added to the caller's mask for record writes made through this class;
    // putImage does the same for its first write.
    const int r = m_library->putEntryRecord(quint16(entry), data, quint32(length), mask | kLibraryAccessFlag,
                                            flag != 0, true);
    if (r == kErrNone) {
        refreshWindows();
        wakeWorker();
    }
    return report(r);
}

long CLibAccessMapi::checkEntryData(int entry, const quint8* data, int length, int flag) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    if (data == nullptr || length <= 0)
        return report(kErrWrongDataSize);
    // The check changes the library's operation marks, so they are saved here and put back
    // whatever the answer is.
    const CCollectionBase::TOperationMarks marks = m_library->operationMarks();
    const int r = m_library->checkPutEntryRecord(quint16(entry), data, quint32(length), flag != 0);
    m_library->setOperationMarks(marks);
    return report(r);
}

long CLibAccessMapi::isValid(int entry, bool* out) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    if (out != nullptr)
        *out = m_library->isValidEntry(quint16(entry), false);
    // A plain answer, no library code: the last message stays.
    return kMAPI_OK;
}

// The record is required, but a card that cannot be read is just left out of the image. A scene
// without a plug-in store gives an image with the record alone.
long CLibAccessMapi::getEntryImage(int entry, QByteArray* out) {
    TEntryImage image;
    QByteArray record;
    if (getEntryData(entry, &record) != kMAPI_OK)
        return kMAPI_Failed;
    image.insert(NSEntryImage::blockCode(m_kind), record);
    if (m_kind == kLibraryScene && m_pluginStore != nullptr)
        for (int slot = 0; slot < CPlugin::kSlots; slot++) {
            QByteArray data;
            if (getPluginData(entry, slot, &data) == kMAPI_OK)
                image.insert(quint8(NSEntryImage::kFirstPluginBlock + slot), data);
        }
    if (out != nullptr)
        *out = NSEntryImage::encode(image);
    return succeed();
}

// Needs a library; setEntryImage tests that before it gets here. Read-only is asked first, so it
// is the reason given when both apply.
long CLibAccessMapi::checkUserWrite(int entry) {
    const auto e = quint16(entry);
    if (m_library->isUserReadOnlyEntry(e))
        return report(kErrReadOnly);
    // Protection counts only for an entry that holds data; an empty one can be filled whatever its
    // protect bit says.
    if (m_library->isValidEntry(e, false) && m_library->isProtected(e))
        return report(kErrProtected);
    return succeed();
}

// Writes in an order that limits damage: all blocks are checked, then the user's right to write,
// then the record, then the cards. A card that fails leaves the new record in place with the cards
// written so far.
long CLibAccessMapi::putImage(int entry, const TEntryImage& image, unsigned mask, bool force) {
    const quint8 code = NSEntryImage::blockCode(m_kind);
    const bool scene = m_kind == kLibraryScene;
    // Only what an entry image of this library may hold, before anything is written.
    if (!image.contains(code))
        return report(kErrWrongDataSize);
    for (auto it = image.cbegin(); it != image.cend(); ++it) {
        const bool plugin =
            it.key() >= NSEntryImage::kFirstPluginBlock && it.key() <= NSEntryImage::kLastPluginBlock;
        // Scenes may have card blocks beside the record; every other kind may have the record
        // block only.
        if (it.key() != code && !(scene && plugin))
            return report(kErrWrongDataSize);
        if (plugin && (it.value().size() != NSEntryImage::kPluginRecordBytes || m_pluginStore == nullptr))
            return report(kErrWrongDataSize);
    }
    // checkUserWrite has already reported its reason, so only the failure is passed on.
    if (!force && checkUserWrite(entry) != kMAPI_OK)
        return kMAPI_Failed;
    const QByteArray& record = image[code];
    const auto* bytes = reinterpret_cast<const quint8*>(record.constData());
    // The flag is 1 because protection was dealt with above, or the caller chose to force the
    // write.
    if (!scene)
        return setEntryData(entry, bytes, int(record.size()), mask, 1);
    // The scene record goes first, so that a record the library refuses ends the call before any
    // card is changed.
    const int r = m_library->putEntryRecord(quint16(entry), bytes, quint32(record.size()),
                                            mask | kLibraryAccessFlag, true, true);
    if (r != kErrNone)
        return report(r);
    // The slot is the distance from the first card block: kFirstPluginBlock + 3 is slot 3. The
    // record block is skipped.
    for (auto it = image.cbegin(); it != image.cend(); ++it)
        if (it.key() != code && setPluginData(entry, it.key() - NSEntryImage::kFirstPluginBlock,
                                              reinterpret_cast<const quint8*>(it.value().constData()),
                                              int(it.value().size()), mask, 1) != kMAPI_OK)
            return kMAPI_Failed;
    // The record is put once more after the cards. This call also refreshes the windows and wakes
    // the worker, which therefore happens when the cards are already there.
    return setEntryData(entry, bytes, int(record.size()), mask, 1);
}

long CLibAccessMapi::setEntryImage(int entry, const quint8* data, int length, unsigned mask, int flag) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    TEntryImage image;
    if (!NSEntryImage::decode(data, length, &image))
        return report(kErrWrongDataSize);
    return putImage(entry, image, mask, flag != 0);
}

long CLibAccessMapi::getPluginData(int entry, int slot, QByteArray* out) {
    if (m_pluginStore == nullptr || slot < 0 || slot >= CPlugin::kSlots)
        return report(kErrNotAvailable);
    QByteArray data(NSEntryImage::kPluginRecordBytes, 0);
    // The store takes the slot before the entry, the reverse of this method's own order. Both are
    // plain integers, so the compiler would not notice a swap.
    const int r = m_pluginStore->getEntry(slot, entry, data.data());
    if (r == kErrNone && out != nullptr)
        *out = data;
    return report(r);
}

long CLibAccessMapi::setPluginData(int entry, int slot, const quint8* data, int length, unsigned, int flag) {
    if (m_pluginStore == nullptr || slot < 0 || slot >= CPlugin::kSlots)
        return report(kErrNotAvailable);
    // The store copies a whole card record: nothing shorter or longer is one.
    if (data == nullptr || length != NSEntryImage::kPluginRecordBytes)
        return report(kErrWrongDataSize);
    return report(m_pluginStore->putEntry(slot, entry, data, flag != 0));
}

long CLibAccessMapi::setTitle(int entry, const char* title) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    const int r = m_library->setTitle(quint16(entry), title, kDirtyMaskAll);
    // Done after a refusal as well, so a window showing the rejected title returns to the stored
    // one.
    refreshWindows();
    wakeWorker();
    return report(r);
}

long CLibAccessMapi::getTitle(int entry, char* out) {
    return m_library != nullptr ? report(m_library->getTitle(quint16(entry), out)) : report(kErrNotAvailable);
}

long CLibAccessMapi::setProtect(int entry, bool on) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    const int r = m_library->setProtect(quint16(entry), on, kDirtyMaskAll);
    refreshWindows();
    return report(r);
}

long CLibAccessMapi::getProtect(int entry, quint16* out) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    const auto e = quint16(entry);
    bool on = false;
    // For the three linked kinds the answer comes from the scenes alone and the entry's own
    // protect bit is not asked. If the preference is off, the entry is empty or there is no scene
    // library, the answer is false.
    if (m_kind == kLibraryInputPatch || m_kind == kLibraryOutputPatch || m_kind == kLibraryHa) {
        // Such an entry is protected by a protected scene that links to it.
        CLibraryBase* scenes = libraryOf(*m_library->memory(), kLibraryScene);
        if (scenes != nullptr && m_library->isValidEntry(e, false) && m_api != nullptr &&
            m_api->MAPI_getValue(kSetupPreference, kPreference, kPreferenceProtectLinked, false, nullptr) !=
                0) {
            // The search ends at the first protected scene that fits. Each scene is asked for its
            // protection before its link, so unprotected ones cost no link lookup.
            for (int s = scenes->firstEntryNumber(); s <= scenes->lastEntryNumber() && !on; s++) {
                int number = 0;
                bool linkOn = false;
                // Entry 8 matches a link number of 9. A scene whose link cannot be read does not
                // count.
                on = scenes->isProtected(quint16(s)) &&
                     scenes->getPatchLink(m_kind, quint16(s), &number, &linkOn) == kErrNone &&
                     number - 1 == entry;
            }
        }
    } else {
        on = m_library->isProtected(e);
    }
    if (out != nullptr)
        *out = on ? 1 : 0;
    // A plain answer, no library code: the last message stays.
    return kMAPI_OK;
}

long CLibAccessMapi::isReadOnly(int entry, bool* out) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    if (out != nullptr)
        *out = m_library->isReadOnlyEntry(quint16(entry));
    // A plain answer, no library code: the last message stays.
    return kMAPI_OK;
}

long CLibAccessMapi::isUserReadOnly(int entry, bool* out) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    if (out != nullptr)
        *out = m_library->isUserReadOnlyEntry(quint16(entry));
    // A plain answer, no library code: the last message stays.
    return kMAPI_OK;
}

// The argument is the library method without its object. It is evaluated only when there is a
// library, so the conversions inside it need no test of their own.
#define ZEL7A_LIBRARY_CALL(call) (m_library != nullptr ? report(m_library->call) : report(kErrNotAvailable))

// The caller's mask is not used: like most setters below, this one passes kDirtyMaskAll to mark
// the change for all receivers.
long CLibAccessMapi::setInPatchLink(int entry, int number, bool on, unsigned) {
    return ZEL7A_LIBRARY_CALL(setInPatchLink(quint16(entry), number, on, kDirtyMaskAll));
}
long CLibAccessMapi::getInPatchLink(int entry, int* number, bool* on) {
    return ZEL7A_LIBRARY_CALL(getInPatchLink(quint16(entry), number, on));
}
long CLibAccessMapi::setOutPatchLink(int entry, int number, bool on, unsigned) {
    return ZEL7A_LIBRARY_CALL(setOutPatchLink(quint16(entry), number, on, kDirtyMaskAll));
}
long CLibAccessMapi::getOutPatchLink(int entry, int* number, bool* on) {
    return ZEL7A_LIBRARY_CALL(getOutPatchLink(quint16(entry), number, on));
}
long CLibAccessMapi::setHaPatchLink(int entry, int number, bool on, unsigned) {
    return ZEL7A_LIBRARY_CALL(setHaPatchLink(quint16(entry), number, on, kDirtyMaskAll));
}
long CLibAccessMapi::getHaPatchLink(int entry, int* number, bool* on) {
    return ZEL7A_LIBRARY_CALL(getHaPatchLink(quint16(entry), number, on));
}
long CLibAccessMapi::setComment(int entry, const char* text, int length, unsigned) {
    return ZEL7A_LIBRARY_CALL(setComment(quint16(entry), text, length, kDirtyMaskAll));
}
long CLibAccessMapi::getComment(int entry, char* out) {
    return ZEL7A_LIBRARY_CALL(getComment(quint16(entry), out));
}
// Here the caller's mask does reach the library; setProgramDelay is the other setter of this group
// that passes it on.
long CLibAccessMapi::setMidiMessage(int entry, const quint8* message, bool transmit, unsigned mask) {
    return ZEL7A_LIBRARY_CALL(setMidiMessage(quint16(entry), message, transmit, mask));
}
long CLibAccessMapi::getMidiMessage(int entry, quint8* message, bool* transmit) {
    return ZEL7A_LIBRARY_CALL(getMidiMessage(quint16(entry), message, transmit));
}
long CLibAccessMapi::setGpiOut(int entry, int output, int value, unsigned) {
    return ZEL7A_LIBRARY_CALL(setGpiOut(quint16(entry), output, value, kDirtyMaskAll));
}
long CLibAccessMapi::getGpiOut(int entry, int output, int* value) {
    return ZEL7A_LIBRARY_CALL(getGpiOut(quint16(entry), output, value));
}
long CLibAccessMapi::setRemoteTransport(int entry, int remote, int transport, unsigned) {
    return ZEL7A_LIBRARY_CALL(setRemoteTransport(quint16(entry), remote, transport, kDirtyMaskAll));
}
long CLibAccessMapi::getRemoteTransport(int entry, int* remote, int* transport) {
    return ZEL7A_LIBRARY_CALL(getRemoteTransport(quint16(entry), remote, transport));
}
// Sets the switch only. The mode that getRecallSafe returns beside it cannot be changed through
// this call.
long CLibAccessMapi::setRecallSafe(int entry, bool on, unsigned) {
    return ZEL7A_LIBRARY_CALL(setRecallSafeOn(quint16(entry), on, kDirtyMaskAll));
}
long CLibAccessMapi::setProgramDelay(int entry, int delay, bool enable, unsigned mask) {
    return ZEL7A_LIBRARY_CALL(setProgramDelay(quint16(entry), delay, enable, mask));
}
long CLibAccessMapi::getProgramDelay(int entry, int* delay, bool* enable) {
    return ZEL7A_LIBRARY_CALL(getProgramDelay(quint16(entry), delay, enable));
}

#undef ZEL7A_LIBRARY_CALL

long CLibAccessMapi::getRecallSafe(int entry, bool* on, bool* mode) {
    // The outputs are cleared before the library is tested, so a caller never reads an undefined
    // value after an error.
    if (on != nullptr)
        *on = false;
    if (mode != nullptr)
        *mode = false;
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    bool safe = false;
    int protectMode = 0;
    const int r = m_library->getRecallSafe(quint16(entry), &safe, &protectMode);
    if (r == kErrNone) {
        if (on != nullptr)
            *on = safe;
        if (mode != nullptr)
            *mode = protectMode != 0;
    }
    return report(r);
}

long CLibAccessMapi::setDateTime(int entry, const QDate& date, const QTime& time, unsigned) {
    if (m_library == nullptr || m_kind != kLibraryScene)
        return report(kErrNotAvailable);
    // Entry 0 is refused as read-only before the date is looked at, so even a bad date gets this
    // answer for it.
    if (entry == 0)
        return report(kErrReadOnly);
    // Both ends of the range are allowed. An invalid QDate or QTime is caught here, before
    // packDateTime would turn it into bytes.
    if (!date.isValid() || !time.isValid() || date.year() < 2000 || date.year() > 2255)
        return report(kErrOutOfRange);
    quint8 six[6];
    packDateTime(date, time, six);
    return report(m_library->setDateTime(quint16(entry), six, kDirtyMaskAll));
}

long CLibAccessMapi::getDateTime(int entry, QDate* date, QTime* time) {
    if (m_library == nullptr || m_kind != kLibraryScene)
        return report(kErrNotAvailable);
    // Reading is refused for entry 0 as well, with the same code as setting, and the caller's date
    // and time stay as they were.
    if (entry == 0)
        return report(kErrReadOnly);
    quint8 six[6];
    const int r = m_library->getDateTime(quint16(entry), six);
    if (r == kErrNone)
        unpackDateTime(six, date, time);
    return report(r);
}

long CLibAccessMapi::entrySize(int, int* out) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    // The entry number plays no part: the size is that of variant 0 for each entry.
    if (out != nullptr)
        *out = int(m_library->variantRecordSize(0));
    // A plain answer, no library code: the last message stays.
    return kMAPI_OK;
}
