// Scene fields (patch links, comment, MIDI event, time stamp, GPI outputs, remote and transport,
// recall safe, program-change delay) read and written inside a stored scene through the memory's
// scene view, on the current settings, or on a caller's scene record; and the partial recalls of a
// DCA and a mute master from a stored scene.
#include "console/libraries/CLibraryBase.h"

#include "console/libraries/LibraryModules.h"
#include "console/libraries/LibraryRuleHooks.h"
#include "console/libraries/LibraryScopes.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/RecordFormat.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace NSLibModule;

namespace {

// Stored as eight 4-byte words, from kComment1 to kComment1 + 7.
constexpr int kCommentBytes = 32;
// Twenty 2-byte values. This is the longest byte field, so it also sets the size of the buffer in
// FieldValues.
constexpr int kMidiBytes = 40;
constexpr int kDateBytes = 6;
// The elements of the recall-safe rules that decide a DCA's and a mute master's part in a recall.
constexpr int kRecallSafeDcaElement = 12;
constexpr int kRecallSafeMuteMasterElement = 13;
// Client mask for marking a recalled parameter dirty when its value did not change, so that the
// recall still leaves a mark.
constexpr std::uint32_t kClientRecallMarks = 64;

} // namespace

// One carrier for all the fields, so that a single check, write, read and event path serves them.
// The field decides which members count; the rest stay zero. For a GPI output, number is an input
// even when reading, as it selects the channel.
struct CLibraryBase::FieldValues {
    int number = 0; // link number, delay, GPI index, remote
    int value = 0;  // GPI value, transport, recall-safe mode
    bool on = false;
    std::array<std::uint8_t, kMidiBytes> bytes{}; // comment, MIDI message or date and time
    int length = 0;
};

namespace {

// Relies on the input patch link being field 0 and the output patch link field 1. Any other number
// gives the HA link, so callers pass only the three link fields.
int linkModule(int field) {
    return field == 0 ? kSceneInPatchLink : field == 1 ? kSceneOutPatchLink : kSceneHALink;
}

// The first real failure of a run of writes; an unchanged value is no failure.
TMemResult keepFailure(TMemResult sofar, TMemResult r) {
    // Callers go on writing after a failure, so the earliest one has to survive later results: an
    // out-of-range error followed by success stays an out-of-range error. A write answered with
    // kErrProcessedByException does not count as failed either.
    return sofar != kErrNone || r == kErrNone || r == kErrSameParam || r == kErrProcessedByException ? sofar
                                                                                                     : r;
}

} // namespace

// Largest link number accepted, the limit itself included. It comes from the linked library when
// that exists: a last entry of 200 gives 201. Otherwise the link element's own maximum is used,
// and without that element only 0 passes.
int CLibraryBase::linkLimit(Field field) const {
    const int linked = field == Field::InPatchLink    ? kLibraryInputPatch
                       : field == Field::OutPatchLink ? kLibraryOutputPatch
                                                      : kLibraryHa;
    CLibraryBase* const* libraries = m_memory->libraries();
    // The count is tested before the index is used, since the table of libraries may be shorter
    // than the linked kind's number.
    if (libraries != nullptr && m_memory->libraryCount() > std::uint32_t(linked) &&
        libraries[linked] != nullptr)
        return libraries[linked]->lastEntryNumber() + 1;
    const CElement* m = module(linkModule(int(field)));
    return m != nullptr ? m->maxValue(kLinkNo, 0) : 0;
}

// Checks the values before a view is selected or a byte is written, so a refused call leaves the
// scene as it was.
TMemResult CLibraryBase::checkFieldWrite(Field field, std::uint16_t, const FieldValues& v) const {
    switch (field) {
    case Field::InPatchLink:
    case Field::OutPatchLink:
    case Field::HaLink:
        return v.number < 0 || v.number > linkLimit(field) ? kErrOutOfRange : kErrNone;
    case Field::Comment:
        // This also catches text too long for the carrier's buffer: putBytes does not copy such
        // text but keeps its length, so a length of 50 is refused here.
        return v.length < 0 || v.length > kCommentBytes ? kErrOutOfRange : kErrNone;
    case Field::GpiOut: {
        const CElement* gpi = module(kSceneGPIOut);
        // The channel has to be proved valid first, because the value range below is asked for
        // that very channel.
        if (gpi == nullptr || v.number < 0 || v.number >= gpi->channelCount())
            return kErrOutOfRange;
        return v.value < gpi->minValue(kGPIOut, v.number) || v.value > gpi->maxValue(kGPIOut, v.number)
                   ? kErrOutOfRange
                   : kErrNone;
    }
    case Field::RemoteTransport: {
        const CElement* remote = module(kSceneRemoteTransport);
        if (remote == nullptr)
            return kErrOutOfRange;
        return v.number < 0 || v.number > remote->maxValue(kRemoteAssign, 0) || v.value < 0 ||
                       v.value > remote->maxValue(kRemoteTransport, 0)
                   ? kErrOutOfRange
                   : kErrNone;
    }
    // The MIDI message, time stamp, recall safe and program delay have no check here. The program
    // delay of a caller's record gets its range check in setRecordField.
    default:
        return kErrNone;
    }
}

// Writes into whatever image the elements are looking at: the current settings, a stored scene or
// a caller's record. The caller must select that view first and restore it afterwards. All parts
// of a field are attempted even if one fails, and the first real failure is returned.
TMemResult CLibraryBase::writeFieldValues(Field field, const FieldValues& v, std::uint32_t clientMask) {
    TMemResult r = kErrNone;
    switch (field) {
    case Field::InPatchLink:
    case Field::OutPatchLink:
    case Field::HaLink: {
        CElement* m = module(linkModule(int(field)));
        r = keepFailure(r, m->setValue(0, kLinkOn, v.on ? 1 : 0, clientMask, 2));
        r = keepFailure(r, m->setValue(0, kLinkNo, v.number, clientMask, 2));
        break;
    }
    case Field::Comment: {
        // Text is padded with spaces to the full width, so a shorter comment leaves nothing of the
        // old one: 5 characters are followed by 27 spaces, and length 0 blanks the comment.
        std::array<char, kCommentBytes> text;
        text.fill(' ');
        std::memcpy(text.data(), v.bytes.data(), std::size_t(std::clamp(v.length, 0, kCommentBytes)));
        r = keepFailure(
            r, module(kSceneComment)->writeParamRange(0, 0, 7, text.data(), kCommentBytes, clientMask));
        break;
    }
    case Field::MidiMessage: {
        CElement* message = module(kSceneMIDIMessage);
        // Each channel takes a big-endian byte pair: 0x12 0x34 becomes 0x1234. The second
        // condition keeps the pair inside the buffer; the last one possible is bytes 38 and 39 for
        // channel 19.
        for (int c = 0; c < message->channelCount() && 2 * c + 1 < kMidiBytes; c++)
            r = keepFailure(r, message->setValue(c, kMIDIMessage, NSRecord::readBE16(v.bytes.data() + 2 * c),
                                                 clientMask, 2));
        // The on flag belongs to a separate element, so the message and its switch are written one
        // after the other.
        r = keepFailure(r, module(kSceneMIDITx)->setValue(0, kMIDITxOn, v.on ? 1 : 0, clientMask, 2));
        break;
    }
    case Field::DateTime:
        for (int c = 0; c < kDateBytes; c++)
            r = keepFailure(
                r, module(kSceneDateTime)->setValue(c, kDateTime, v.bytes[std::size_t(c)], clientMask, 2));
        break;
    case Field::GpiOut:
        r = keepFailure(r, module(kSceneGPIOut)->setValue(v.number, kGPIOut, v.value, clientMask, 2));
        break;
    case Field::RemoteTransport:
        r = keepFailure(r,
                        module(kSceneRemoteTransport)->setValue(0, kRemoteAssign, v.number, clientMask, 2));
        r = keepFailure(r,
                        module(kSceneRemoteTransport)->setValue(0, kRemoteTransport, v.value, clientMask, 2));
        break;
    case Field::RecallSafe:
        // Only the on flag is written. The mode can be read back, but a value passed in v.value
        // has no effect here.
        r = keepFailure(r, module(0)->setModuleValueAndDirty(kSceneRecallSafeMaster, 0, kRecallSafeOn,
                                                             v.on ? 1 : 0, clientMask));
        break;
    case Field::ProgramDelay:
        r = keepFailure(r, module(kScenePGMDelay)->setValue(0, kPGMDelay, v.number, clientMask, 2));
        r = keepFailure(r, module(kScenePGMDelay)->setValue(0, kPGMDelayEnable, v.on ? 1 : 0, clientMask, 2));
        break;
    }
    return r;
}

// Counterpart of writeFieldValues, reading from the image currently in view. The caller selects
// the view and, for a GPI output, has already checked v.number against the channel count.
void CLibraryBase::readFieldValues(Field field, FieldValues& v) const {
    switch (field) {
    case Field::InPatchLink:
    case Field::OutPatchLink:
    case Field::HaLink: {
        const CElement* m = module(linkModule(int(field)));
        v.on = m->readRaw(0, kLinkOn, 2) != 0;
        v.number = m->readRaw(0, kLinkNo, 2);
        break;
    }
    case Field::Comment:
        // Writing each word big-endian puts the characters back in text order: 0x41424344 becomes
        // "ABCD". All 32 bytes are delivered, padding included.
        for (int i = 0; i < kCommentBytes / 4; i++)
            NSRecord::writeBE32(v.bytes.data() + 4 * i,
                                std::uint32_t(module(kSceneComment)->readRaw(0, kComment1 + i, 2)));
        v.length = kCommentBytes;
        break;
    case Field::MidiMessage: {
        const CElement* message = module(kSceneMIDIMessage);
        // If the element has fewer than 20 channels, the bytes past the last one keep the zeros
        // the carrier started with.
        for (int c = 0; c < message->channelCount() && 2 * c + 1 < kMidiBytes; c++)
            NSRecord::writeBE16(v.bytes.data() + 2 * c, std::uint32_t(message->readRaw(c, kMIDIMessage, 2)));
        v.on = module(kSceneMIDITx)->readRaw(0, kMIDITxOn, 2) != 0;
        v.length = kMidiBytes;
        break;
    }
    case Field::DateTime:
        for (int c = 0; c < kDateBytes; c++)
            v.bytes[std::size_t(c)] = std::uint8_t(module(kSceneDateTime)->readRaw(c, kDateTime, 2));
        v.length = kDateBytes;
        break;
    case Field::GpiOut:
        v.value = module(kSceneGPIOut)->readRaw(v.number, kGPIOut, 2);
        break;
    case Field::RemoteTransport:
        v.number = module(kSceneRemoteTransport)->readRaw(0, kRemoteAssign, 2);
        v.value = module(kSceneRemoteTransport)->readRaw(0, kRemoteTransport, 2);
        break;
    case Field::RecallSafe:
        v.on = module(kSceneRecallSafeMaster)->readRaw(0, kRecallSafeOn, 2) != 0;
        v.value = module(kSceneRecallSafeMaster)->readRaw(0, kRecallSafeMode, 2);
        break;
    case Field::ProgramDelay:
        v.number = module(kScenePGMDelay)->readRaw(0, kPGMDelay, 2);
        v.on = module(kScenePGMDelay)->readRaw(0, kPGMDelayEnable, 2) != 0;
        break;
    }
}

// Most events carry the new values themselves. Those for the comment and the MIDI message do not
// have room for the bytes, so a receiver has to read the field to learn the content.
void CLibraryBase::raiseFieldEvent(Field field, std::uint16_t entry, const FieldValues& v,
                                   std::uint32_t clientMask) {
    const auto& b = v.bytes;
    switch (field) {
    case Field::InPatchLink:
        raise(kLibEventInPatchLink, entry, v.on, v.number, 0, clientMask);
        break;
    case Field::OutPatchLink:
        raise(kLibEventOutPatchLink, entry, v.on, v.number, 0, clientMask);
        break;
    case Field::HaLink:
        raise(kLibEventHaLink, entry, v.on, v.number, 0, clientMask);
        break;
    case Field::Comment:
        raise(kLibEventComment, entry, 0, 0, 0, clientMask);
        break;
    case Field::MidiMessage:
        raise(kLibEventMidiMessage, entry, kMidiBytes, v.on, 0, clientMask);
        break;
    case Field::DateTime:
        // Six bytes travel as two 24-bit numbers, first byte highest: 24, 12, 31 gives 0x180C1F
        // and 23, 59, 58 gives 0x173B3A.
        raise(kLibEventDateTime, entry, b[0] << 16 | b[1] << 8 | b[2], b[3] << 16 | b[4] << 8 | b[5], 0,
              clientMask);
        break;
    case Field::GpiOut:
        raise(kLibEventGpiOut, entry, v.number, v.value, 0, clientMask);
        break;
    case Field::RemoteTransport:
        raise(kLibEventRemoteTransport, entry, v.number, v.value, 0, clientMask);
        break;
    case Field::RecallSafe:
        raise(kLibEventRecallSafe, entry, v.on, 0, 0, clientMask);
        break;
    case Field::ProgramDelay:
        raise(kLibEventProgramDelay, entry, v.number, v.on, 0, clientMask);
        break;
    }
}

// There are two routes. The current settings, and the time stamp of a fixed read-only scene, are
// written through the view already in place. A stored scene has its record put in view, is written
// silently and rechecksummed, and then one field event stands for the change.
TMemResult CLibraryBase::setField(Field field, std::uint16_t entry, const FieldValues& v,
                                  std::uint32_t clientMask) {
    if (!m_ready || !isSceneClass())
        return kErrNotAvailable;
    // Counts the fixed read-only scenes from the first entry number. With both limits at 0 the
    // bound is 1, so just entry 0 qualifies; with a first entry of 1 and a fixed maximum of 0 the
    // bound is 0 and no entry does.
    const bool readOnlyScene = entry < int(fixedReadOnlyMax()) - int(firstEntryNumber()) + 1;
    if (readOnlyScene && field != Field::DateTime)
        return kErrOutOfRange;
    TMemResult r = checkFieldWrite(field, entry, v);
    if (r != kErrNone)
        return r;
    // Tested before the range and validity checks below, as the current settings are not a library
    // entry and have neither.
    if (entry == kCurrentSettings || readOnlyScene) {
        r = writeFieldValues(field, v, clientMask);
        // The current settings get no field event from here; the writes themselves already carry
        // the client mask.
        if (readOnlyScene)
            raiseFieldEvent(field, entry, v, clientMask);
        return r;
    }
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    if (!validBit(entry))
        return kErrNotAvailable;
    // Only store slots are written: a preset's record is the console's constant initial data.
    if (isPresetStorage(storageIndex(entry)))
        return kErrReadOnly;
    CElement* first = module(0);
    // From here the elements look at the stored record. Every later path has to set the live image
    // base again, or further reads and writes would land in this scene.
    r = first->selectSceneEntryImage(entry);
    if (r != kErrNone)
        return r;
    {
        const bool savedFlag = m_memory->viewFlag4();
        // The scope gets a null element for a GPI output, so that field is written without the
        // unlocked, silent mode the others use. Both scopes end at the closing brace, before the
        // field event is raised.
        ScopedUnlockedSilentWrites internal(field != Field::GpiOut ? first : nullptr);
        ScopedImageAccess image(first, true);
        // The flag is set for the time stamp alone and put back to its saved value, not simply
        // cleared, in case it was already set.
        if (field == Field::DateTime)
            m_memory->setViewFlag4(true);
        r = writeFieldValues(field, v, clientMask);
        // Runs whatever the writes returned, since one part of a field may have been stored before
        // another failed. Without it the record would no longer match its checksum.
        rechecksumEntry(entry);
        first->setActiveImageBase(m_memory->liveImageBase());
        if (field == Field::DateTime)
            m_memory->setViewFlag4(savedFlag);
    }
    // An unchanged value also leads to this event, because the writes are not compared with the
    // old content here.
    raiseFieldEvent(field, entry, v, clientMask);
    return r;
}

// v is input and output: its number selects the GPI channel and is kept, while everything else is
// zeroed before the first check. A failed read therefore never hands back leftovers from an
// earlier use of v.
TMemResult CLibraryBase::getField(Field field, std::uint16_t entry, FieldValues& v) {
    const int index = v.number;
    v = FieldValues{};
    v.number = index;
    if (!m_ready || !isSceneClass())
        return kErrNotAvailable;
    if (field == Field::GpiOut) {
        const CElement* gpi = module(kSceneGPIOut);
        if (gpi == nullptr || index < 0 || index >= gpi->channelCount())
            return kErrOutOfRange;
    }
    const bool readOnlyScene = entry < int(fixedReadOnlyMax()) - int(firstEntryNumber()) + 1;
    // Mirrors the write side: the time stamp of a fixed read-only scene is found in the current
    // view, not in its record.
    if (entry == kCurrentSettings || (readOnlyScene && field == Field::DateTime)) {
        readFieldValues(field, v);
        return kErrNone;
    }
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    if (!validBit(entry))
        return kErrNotAvailable;
    // For a fixed read-only scene these two fields come from the elements' static defaults, so no
    // view is selected and none has to be restored.
    if (readOnlyScene && (field == Field::RecallSafe || field == Field::ProgramDelay)) {
        const CElement* m = module(field == Field::RecallSafe ? kSceneRecallSafeMaster : kScenePGMDelay);
        if (field == Field::RecallSafe) {
            v.on = m->staticDefault(kRecallSafeOn) != 0;
            v.value = m->staticDefault(kRecallSafeMode);
        } else {
            v.number = m->staticDefault(kPGMDelay);
            v.on = m->staticDefault(kPGMDelayEnable) != 0;
        }
        return kErrNone;
    }
    // The scene view reads a stored scene, the read-only one included, where the record holds it.
    CElement* first = module(0);
    const TMemResult r = first->selectSceneEntryImage(entry);
    if (r != kErrNone)
        return r;
    {
        ScopedImageAccess image(first, true);
        readFieldValues(field, v);
    }
    // Puts the elements back on the live settings once the values have been copied into v.
    first->setActiveImageBase(m_memory->liveImageBase());
    return kErrNone;
}

// Same write as for a stored scene, but on a record the caller owns. No entry number is involved,
// so validity, read-only limits and presets play no part, and no field event is raised.
TMemResult CLibraryBase::setRecordField(Field field, std::uint8_t* record, const FieldValues& v,
                                        std::uint32_t clientMask) {
    if (!m_ready || !isSceneClass() || record == nullptr)
        return kErrNotAvailable;
    TMemResult r = checkFieldWrite(field, 0, v);
    // checkFieldWrite lets every delay through, so the range is tested here, before the record is
    // touched. The enable flag is compared as 0 or 1 with its own maximum.
    if (r == kErrNone && field == Field::ProgramDelay) {
        const CElement* delay = module(kScenePGMDelay);
        if (v.number < 0 || v.number > delay->maxValue(kPGMDelay, 0) ||
            int(v.on) > delay->maxValue(kPGMDelayEnable, 0))
            r = kErrOutOfRange;
    }
    if (r != kErrNone)
        return r;
    CElement* first = module(0);
    {
        // The record is not the memory: as for a stored scene, its writes raise no value events.
        ScopedUnlockedSilentWrites internal(first);
        ScopedImageAccess image(first, true);
        // The view starts at the record's body, so the header in front has to be skipped.
        first->setActiveImageBase(record + NSRecord::kHeaderBytes);
        // Only the MIDI message passes the caller's mask on to the element writes; the other
        // fields use 0.
        r = writeFieldValues(field, v, field == Field::MidiMessage ? clientMask : 0);
        first->setActiveImageBase(m_memory->liveImageBase());
    }
    // Done last, when the body has its final content, and also after a partly failed write.
    rechecksumRecord(record);
    return r;
}

// Keeps v.number as the GPI channel and clears the rest, as getField does. The record is put in
// view only for the read, and the live base is restored before returning.
TMemResult CLibraryBase::getRecordField(Field field, const std::uint8_t* record, FieldValues& v) {
    const int index = v.number;
    v = FieldValues{};
    v.number = index;
    if (!m_ready || !isSceneClass() || record == nullptr)
        return kErrNotAvailable;
    if (field == Field::GpiOut && (index < 0 || index >= module(kSceneGPIOut)->channelCount()))
        return kErrOutOfRange;
    CElement* first = module(0);
    {
        ScopedImageAccess image(first, true);
        // Only read through this view.
        first->setActiveImageBase(const_cast<std::uint8_t*>(record) + NSRecord::kHeaderBytes);
        readFieldValues(field, v);
        first->setActiveImageBase(m_memory->liveImageBase());
    }
    return kErrNone;
}

// ---- the fields of an entry or of a record

TMemResult CLibraryBase::writeField(Field field, FieldTarget target, const FieldValues& v,
                                    std::uint32_t clientMask) {
    // A record pointer takes precedence over the entry number. The entry operations set it to
    // null, and the record twins fill in entry 0, which is not used once a record is given.
    return target.record != nullptr ? setRecordField(field, target.record, v, clientMask)
                                    : setField(field, target.entry, v, clientMask);
}

TMemResult CLibraryBase::readField(Field field, FieldTarget target, FieldValues& v) {
    return target.record != nullptr ? getRecordField(field, target.record, v)
                                    : getField(field, target.entry, v);
}

// Packs up to three scalars for writeField. Members a field does not use are passed as 0 or false
// by the wrappers.
TMemResult CLibraryBase::putValues(Field field, FieldTarget target, int number, int value, bool on,
                                   std::uint32_t clientMask) {
    FieldValues v;
    v.number = number;
    v.value = value;
    v.on = on;
    return writeField(field, target, v, clientMask);
}

// Outputs may be null when the caller does not want them. Those given are cleared first, so after
// an error they read 0 or false instead of keeping old content. index matters only for a GPI
// output, where it selects the channel.
TMemResult CLibraryBase::takeValues(Field field, FieldTarget target, int* number, int* value, bool* on,
                                    int index) {
    if (number != nullptr)
        *number = 0;
    if (value != nullptr)
        *value = 0;
    if (on != nullptr)
        *on = false;
    FieldValues v;
    v.number = index;
    const TMemResult r = readField(field, target, v);
    if (r == kErrNone) {
        if (number != nullptr)
            *number = v.number;
        if (value != nullptr)
            *value = v.value;
        if (on != nullptr)
            *on = v.on;
    }
    return r;
}

TMemResult CLibraryBase::putBytes(Field field, FieldTarget target, const void* bytes, int length, bool on,
                                  std::uint32_t clientMask) {
    // A null pointer is accepted only with length 0. The MIDI and time stamp wrappers use this:
    // for a null pointer they pass length 1, which turns it into an error here.
    if (bytes == nullptr && length > 0)
        return kErrOutOfRange;
    FieldValues v;
    v.length = length;
    v.on = on;
    // Bytes that do not fit are not copied, but v.length keeps the given value so that the field's
    // own check can refuse it.
    if (length > 0 && std::size_t(length) <= v.bytes.size())
        std::memcpy(v.bytes.data(), bytes, std::size_t(length));
    return writeField(field, target, v, clientMask);
}

// out must have room for length bytes, and length may not exceed the carrier's 40-byte buffer it
// is copied from. The output is zeroed first, so a failed read leaves zeros.
TMemResult CLibraryBase::takeBytes(Field field, FieldTarget target, void* out, int length, bool* on) {
    std::memset(out, 0, std::size_t(length));
    if (on != nullptr)
        *on = false;
    FieldValues v;
    const TMemResult r = readField(field, target, v);
    if (r == kErrNone) {
        std::memcpy(out, v.bytes.data(), std::size_t(length));
        if (on != nullptr)
            *on = v.on;
    }
    return r;
}

// ---- entry operations

TMemResult CLibraryBase::setInPatchLink(std::uint16_t entry, int number, bool on, std::uint32_t clientMask) {
    return putValues(Field::InPatchLink, {entry, nullptr}, number, 0, on, clientMask);
}
TMemResult CLibraryBase::getInPatchLink(std::uint16_t entry, int* number, bool* on) {
    return takeValues(Field::InPatchLink, {entry, nullptr}, number, nullptr, on);
}
TMemResult CLibraryBase::setOutPatchLink(std::uint16_t entry, int number, bool on, std::uint32_t clientMask) {
    return putValues(Field::OutPatchLink, {entry, nullptr}, number, 0, on, clientMask);
}
TMemResult CLibraryBase::getOutPatchLink(std::uint16_t entry, int* number, bool* on) {
    return takeValues(Field::OutPatchLink, {entry, nullptr}, number, nullptr, on);
}
TMemResult CLibraryBase::setHaPatchLink(std::uint16_t entry, int number, bool on, std::uint32_t clientMask) {
    return putValues(Field::HaLink, {entry, nullptr}, number, 0, on, clientMask);
}
TMemResult CLibraryBase::getHaPatchLink(std::uint16_t entry, int* number, bool* on) {
    return takeValues(Field::HaLink, {entry, nullptr}, number, nullptr, on);
}

// Maps a linked library's kind to the matching link of the scene. number is cleared up front
// because two of the error returns never reach takeValues, which would otherwise do it.
TMemResult CLibraryBase::getPatchLink(int linkedKind, std::uint16_t entry, int* number, bool* on) {
    if (number != nullptr)
        *number = 0;
    if (!isSceneClass())
        return kErrNotAvailable;
    switch (linkedKind) {
    case kLibraryInputPatch:
        return getInPatchLink(entry, number, on);
    case kLibraryOutputPatch:
        return getOutPatchLink(entry, number, on);
    case kLibraryHa:
        return getHaPatchLink(entry, number, on);
    default:
        return kErrOutOfRange;
    }
}

TMemResult CLibraryBase::setComment(std::uint16_t entry, const char* text, int length,
                                    std::uint32_t clientMask) {
    return putBytes(Field::Comment, {entry, nullptr}, text, length, false, clientMask);
}
TMemResult CLibraryBase::getComment(std::uint16_t entry, char* out) {
    // out needs 33 bytes. takeBytes touches only the first 32, so the terminator set here stays,
    // and after a failed read the result is an empty string.
    out[kCommentBytes] = 0;
    return takeBytes(Field::Comment, {entry, nullptr}, out, kCommentBytes, nullptr);
}
TMemResult CLibraryBase::setMidiMessage(std::uint16_t entry, const std::uint8_t* values, bool on,
                                        std::uint32_t clientMask) {
    return putBytes(Field::MidiMessage, {entry, nullptr}, values, values != nullptr ? kMidiBytes : 1, on,
                    clientMask);
}
TMemResult CLibraryBase::getMidiMessage(std::uint16_t entry, std::uint8_t* values, bool* on) {
    return takeBytes(Field::MidiMessage, {entry, nullptr}, values, kMidiBytes, on);
}
TMemResult CLibraryBase::setDateTime(std::uint16_t entry, const std::uint8_t* sixBytes,
                                     std::uint32_t clientMask) {
    return putBytes(Field::DateTime, {entry, nullptr}, sixBytes, sixBytes != nullptr ? kDateBytes : 1, false,
                    clientMask);
}
TMemResult CLibraryBase::getDateTime(std::uint16_t entry, std::uint8_t* sixBytes) {
    return takeBytes(Field::DateTime, {entry, nullptr}, sixBytes, kDateBytes, nullptr);
}
TMemResult CLibraryBase::setGpiOut(std::uint16_t entry, int index, int value, std::uint32_t clientMask) {
    return putValues(Field::GpiOut, {entry, nullptr}, index, value, false, clientMask);
}
// The channel goes in through the index argument; the number that comes back is just that channel,
// so it is not asked for.
TMemResult CLibraryBase::getGpiOut(std::uint16_t entry, int index, int* value) {
    return takeValues(Field::GpiOut, {entry, nullptr}, nullptr, value, nullptr, index);
}
TMemResult CLibraryBase::setRemoteTransport(std::uint16_t entry, int remote, int transport,
                                            std::uint32_t clientMask) {
    return putValues(Field::RemoteTransport, {entry, nullptr}, remote, transport, false, clientMask);
}
TMemResult CLibraryBase::getRemoteTransport(std::uint16_t entry, int* remote, int* transport) {
    return takeValues(Field::RemoteTransport, {entry, nullptr}, remote, transport, nullptr);
}
// Changes the switch alone. The mode is available only for reading, through getRecallSafe.
TMemResult CLibraryBase::setRecallSafeOn(std::uint16_t entry, bool on, std::uint32_t clientMask) {
    return putValues(Field::RecallSafe, {entry, nullptr}, 0, 0, on, clientMask);
}
TMemResult CLibraryBase::getRecallSafeOn(std::uint16_t entry, bool* on) {
    return takeValues(Field::RecallSafe, {entry, nullptr}, nullptr, nullptr, on);
}
TMemResult CLibraryBase::getRecallSafe(std::uint16_t entry, bool* on, int* mode) {
    return takeValues(Field::RecallSafe, {entry, nullptr}, nullptr, mode, on);
}
TMemResult CLibraryBase::setProgramDelay(std::uint16_t entry, int delay, bool enable,
                                         std::uint32_t clientMask) {
    return putValues(Field::ProgramDelay, {entry, nullptr}, delay, 0, enable, clientMask);
}
TMemResult CLibraryBase::getProgramDelay(std::uint16_t entry, int* delay, bool* enable) {
    return takeValues(Field::ProgramDelay, {entry, nullptr}, delay, nullptr, enable);
}

// ---- partial recalls

TMemResult CLibraryBase::recallDcaFromEntry(std::uint16_t entry, int dca, std::uint32_t clientMask) {
    // All three stored values are read before the first is written, so an entry that cannot be
    // read leaves the current mute, fader and name alone.
    if (!m_ready || !isSceneClass())
        return kErrNotAvailable;
    if (entry > lastEntryNumber() || dca < 0 || dca > 7)
        return kErrOutOfRange;
    const TLibraryRecallSafeRules& rules = libraryRecallSafeRules();
    // Going by its use here, a true answer lets the recall go ahead and false ends it. That is a
    // normal outcome, so kErrNone is returned. Without a rule installed, the recall always
    // proceeds.
    if (rules.isRecallSafe != nullptr && !rules.isRecallSafe(m_memory->elements(), dca, kSetupRecallSafeDCA,
                                                             kRecallSafeDcaElement, 0, clientMask))
        return kErrNone;
    int mute = 0, fader = 0, name = 0;
    TMemResult r = readEntryValue(entry, kDCAMute, kDCAMuteOn, dca, &mute);
    if (r == kErrNone)
        r = readEntryValue(entry, kDCAFader, kFader, dca, &fader);
    if (r == kErrNone)
        r = readEntryValue(entry, kDCAName, kNameShort, dca, &name);
    if (r != kErrNone)
        return r;
    CElement* first = module(0);
    // The partial recall must not change whether the current settings count as edited, so the flag
    // is saved before the writes and put back after them.
    const int edited = readState(kLibEditFlag);
    const CElement* lock = module(kBackupOperationLock);
    // All three lock values must be 1. With the parameter lock and the mute lock at 1 but the
    // recall lock at 0, the mute is still recalled.
    const bool muteLocked = lock != nullptr && lock->readRaw(0, kParameterLock, 2) == 1 &&
                            lock->readRaw(0, kLockDCAMuteOn, 2) == 1 && lock->readRaw(0, kRecallLock, 2) == 1;
    // When the mute is locked, the short circuit skips the write and only the dirty mark is set.
    // The same mark is set when the stored value equals the current one.
    if (muteLocked ||
        first->setModuleValueAndDirty(kDCAMute, dca, kDCAMuteOn, mute, clientMask) == kErrSameParam)
        module(kDCAMute)->markDirtyMode(dca, kDCAMuteOn, kClientRecallMarks, 2);
    if (first->setModuleValueAndDirty(kDCAFader, dca, kFader, fader, clientMask) == kErrSameParam) {
        module(kDCAFader)->markDirtyMode(dca, kFader, kClientRecallMarks, 2);
        // The backup fader is marked along with the main one, if that element exists, but only
        // when the fader value did not change.
        if (CElement* backup = module(kBackupDCAFader))
            backup->markDirtyMode(dca, kFader, kClientRecallMarks, 2);
    }
    // The name has a rule of its own, so it can be held back while mute and fader are recalled. As
    // above, true means recall, and so does a missing rule.
    if (rules.isSetupRecallSafe == nullptr || rules.isSetupRecallSafe(m_memory->elements(), dca))
        if (first->setModuleValueAndDirty(kDCAName, dca, kNameShort, name, clientMask) == kErrSameParam)
            module(kDCAName)->markDirtyMode(dca, kNameShort, kClientRecallMarks, 2);
    setState(kLibEditFlag, edited, clientMask);
    return kErrNone;
}

TMemResult CLibraryBase::recallMuteMasterFromEntry(std::uint16_t entry, int channel,
                                                   std::uint32_t clientMask) {
    // Recalls a single channel of the mute master in the same manner as the DCA: ask the rule,
    // read the stored value, write it, and keep the edit flag as it was.
    if (!m_ready || !isSceneClass())
        return kErrNotAvailable;
    CElement* master = module(kSceneMuteMaster);
    if (entry > lastEntryNumber() || master == nullptr || channel < 0 || channel >= master->channelCount())
        return kErrOutOfRange;
    const TLibraryRecallSafeRules& rules = libraryRecallSafeRules();
    // The rule is asked once for the mute masters as a group, with index 0 and not the channel.
    // When it holds the recall back, the channel is still marked dirty, which the DCA recall does
    // not do.
    if (rules.isRecallSafe != nullptr &&
        !rules.isRecallSafe(m_memory->elements(), 0, kSetupRecallSafeMuteMaster, kRecallSafeMuteMasterElement,
                            0, clientMask)) {
        master->markDirtyMode(channel, kMuteMaster, kClientRecallMarks, 2);
        return kErrNone;
    }
    int value = 0;
    const TMemResult r = readEntryValue(entry, kSceneMuteMaster, kMuteMaster, channel, &value);
    if (r != kErrNone)
        return r;
    const int edited = readState(kLibEditFlag);
    if (module(0)->setModuleValueAndDirty(kSceneMuteMaster, channel, kMuteMaster, value, clientMask) ==
        kErrSameParam)
        master->markDirtyMode(channel, kMuteMaster, kClientRecallMarks, 2);
    setState(kLibEditFlag, edited, clientMask);
    return kErrNone;
}

// ---- record twins

TMemResult CLibraryBase::recordSetTitle(std::uint8_t* record, const char* title) const {
    // The record must start on a 4-byte boundary: an address ending in 0x4 passes, one ending in
    // 0x2 does not. The title sits at the very start of the record.
    if (record == nullptr || title == nullptr || reinterpret_cast<std::uintptr_t>(record) % 4 != 0)
        return kErrNotAvailable;
    // Copies a fixed number of bytes and does not stop at a terminator, so the caller's title must
    // be at least kTitleBytes long.
    std::memcpy(record, title, kTitleBytes);
    return rechecksumRecord(record);
}

TMemResult CLibraryBase::recordGetTitle(const std::uint8_t* record, char* out) const {
    if (record == nullptr || reinterpret_cast<std::uintptr_t>(record) % 4 != 0)
        return kErrNotAvailable;
    // A title is returned only from a record whose checksum matches; otherwise out is left
    // untouched.
    if (!recordChecksumValid(record))
        return kErrInvalidCheckSum;
    std::memcpy(out, record, kTitleBytes);
    // out therefore needs kTitleBytes + 1 bytes.
    out[kTitleBytes] = 0;
    return kErrNone;
}

TMemResult CLibraryBase::recordSetProtectBit(std::uint8_t* record, bool on) const {
    if (record == nullptr || reinterpret_cast<std::uintptr_t>(record) % 4 != 0)
        return kErrNotAvailable;
    return recordSetProtect(record, on);
}

bool CLibraryBase::recordIsProtected(const std::uint8_t* record) const {
    // The tests run in this order so that the content is read only once the pointer is known to be
    // usable. False can also mean a null, misaligned or damaged record, not just an unprotected
    // one.
    return record != nullptr && reinterpret_cast<std::uintptr_t>(record) % 4 == 0 &&
           recordChecksumValid(record) && recordProtect(record);
}

namespace {
// FieldTarget has one non-const record pointer for both directions. The result may go only to
// takeValues and takeBytes, since the put functions would write through it.
std::uint8_t* readOnly(const std::uint8_t* record) {
    // The record twins that read take the record through the same view as the writers; they
    // only read it.
    return const_cast<std::uint8_t*>(record);
}
} // namespace

TMemResult CLibraryBase::recordSetInPatchLink(std::uint8_t* record, int number, bool on) {
    // The record setters pass mask 0, as there is no client to inform about a change in a caller's
    // record. The MIDI message is the exception and takes a mask.
    return putValues(Field::InPatchLink, {0, record}, number, 0, on, 0);
}
TMemResult CLibraryBase::recordGetInPatchLink(const std::uint8_t* record, int* number, bool* on) {
    return takeValues(Field::InPatchLink, {0, readOnly(record)}, number, nullptr, on);
}
TMemResult CLibraryBase::recordSetOutPatchLink(std::uint8_t* record, int number, bool on) {
    return putValues(Field::OutPatchLink, {0, record}, number, 0, on, 0);
}
TMemResult CLibraryBase::recordGetOutPatchLink(const std::uint8_t* record, int* number, bool* on) {
    return takeValues(Field::OutPatchLink, {0, readOnly(record)}, number, nullptr, on);
}
TMemResult CLibraryBase::recordSetHaPatchLink(std::uint8_t* record, int number, bool on) {
    return putValues(Field::HaLink, {0, record}, number, 0, on, 0);
}
TMemResult CLibraryBase::recordGetHaPatchLink(const std::uint8_t* record, int* number, bool* on) {
    return takeValues(Field::HaLink, {0, readOnly(record)}, number, nullptr, on);
}
TMemResult CLibraryBase::recordSetComment(std::uint8_t* record, const char* text, int length) {
    return putBytes(Field::Comment, {0, record}, text, length, false, 0);
}
TMemResult CLibraryBase::recordGetComment(const std::uint8_t* record, char* out) {
    // As for an entry's comment, out needs 33 bytes and the terminator is in place before the
    // read.
    out[kCommentBytes] = 0;
    return takeBytes(Field::Comment, {0, readOnly(record)}, out, kCommentBytes, nullptr);
}
TMemResult CLibraryBase::recordSetMidiMessage(std::uint8_t* record, const std::uint8_t* values, bool on,
                                              std::uint32_t clientMask) {
    // The mask is handed through because setRecordField uses it for this field. A null values
    // pointer becomes an error by way of length 1.
    return putBytes(Field::MidiMessage, {0, record}, values, values != nullptr ? kMidiBytes : 1, on,
                    clientMask);
}
TMemResult CLibraryBase::recordGetMidiMessage(const std::uint8_t* record, std::uint8_t* values, bool* on) {
    return takeBytes(Field::MidiMessage, {0, readOnly(record)}, values, kMidiBytes, on);
}
TMemResult CLibraryBase::recordSetDateTime(std::uint8_t* record, const std::uint8_t* sixBytes) {
    // A null pointer is sent on with length 1, so putBytes refuses it and the record keeps its old
    // time stamp.
    return putBytes(Field::DateTime, {0, record}, sixBytes, sixBytes != nullptr ? kDateBytes : 1, false, 0);
}
TMemResult CLibraryBase::recordGetDateTime(const std::uint8_t* record, std::uint8_t* sixBytes) {
    return takeBytes(Field::DateTime, {0, readOnly(record)}, sixBytes, kDateBytes, nullptr);
}
TMemResult CLibraryBase::recordSetGpiOut(std::uint8_t* record, int index, int value) {
    return putValues(Field::GpiOut, {0, record}, index, value, false, 0);
}
TMemResult CLibraryBase::recordGetGpiOut(const std::uint8_t* record, int index, int* value) {
    // index picks the channel and is checked against the channel count before the record is put in
    // view.
    return takeValues(Field::GpiOut, {0, readOnly(record)}, nullptr, value, nullptr, index);
}
TMemResult CLibraryBase::recordSetRemoteTransport(std::uint8_t* record, int remote, int transport) {
    return putValues(Field::RemoteTransport, {0, record}, remote, transport, false, 0);
}
TMemResult CLibraryBase::recordGetRemoteTransport(const std::uint8_t* record, int* remote, int* transport) {
    return takeValues(Field::RemoteTransport, {0, readOnly(record)}, remote, transport, nullptr);
}
TMemResult CLibraryBase::recordSetRecallSafeOn(std::uint8_t* record, bool on) {
    // Leaves the record's recall-safe mode as it is.
    return putValues(Field::RecallSafe, {0, record}, 0, 0, on, 0);
}
TMemResult CLibraryBase::recordGetRecallSafeOn(const std::uint8_t* record, bool* on) {
    return takeValues(Field::RecallSafe, {0, readOnly(record)}, nullptr, nullptr, on);
}
TMemResult CLibraryBase::recordGetRecallSafe(const std::uint8_t* record, bool* on, int* mode) {
    return takeValues(Field::RecallSafe, {0, readOnly(record)}, nullptr, mode, on);
}
TMemResult CLibraryBase::recordSetProgramDelay(std::uint8_t* record, int delay, bool enable) {
    // Unlike the entry version, this path tests delay and enable against the element's maximum
    // before writing.
    return putValues(Field::ProgramDelay, {0, record}, delay, 0, enable, 0);
}
TMemResult CLibraryBase::recordGetProgramDelay(const std::uint8_t* record, int* delay, bool* enable) {
    return takeValues(Field::ProgramDelay, {0, readOnly(record)}, delay, nullptr, enable);
}
