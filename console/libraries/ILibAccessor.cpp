/*
 * Holds what the library accessors share: the result and message of the last operation, the choice
 * of the channel or rack a store or recall acts on, and the packed date form. An operation ends in
 * report, fail or succeed, which set m_errorText and return the matching MAPI code. The target
 * comes from selectedChannel, which uses a held target if there is one and otherwise asks
 * selectionNow to work it out from the console's selection keys and the library kind.
 */
#include "console/libraries/ILibAccessor.h"

#include "console/libraries/LibraryModules.h"
#include "console/libraries/LibraryTypes.h"
#include "console/model/MemoryResult.h"
#include "memapi/IMemAPI.h"
#include "memapi/MemAPITask_zel7a.h"

#include <QMdiArea>

using namespace NSLibModule;

const char* const ILibAccessor::kDifferentKinds = "Different Kinds of Data";

QString ILibAccessor::errorTextFor(int code) {
    switch (code) {
    case kErrNone:
        return QString();
    case kErrParamLocked:
        return QStringLiteral("Read only  or  Protected.");
    case -15:
        return QStringLiteral("Insufficient memory capacity.");
    case kErrProtected:
        return QStringLiteral("Protected.");
    case kErrDifferentKind:
        return QStringLiteral("Different kinds of data.");
    case kErrReadOnly:
        return QStringLiteral("Read only.");
    case kErrNotAvailable:
        return QStringLiteral("Not available.");
    default:
        return QStringLiteral("Unknown Error");
    }
}

ILibAccessor::ILibAccessor(IMemAPI* api, int kind, CLibraryBase* library, CPlugin* pluginStore)
    : m_library(library), m_pluginStore(pluginStore), m_api(api), m_kind(kind) {}

ILibAccessor::~ILibAccessor() = default;

long ILibAccessor::reserved1() {
    return kMAPI_Failed;
}

long ILibAccessor::reserved2() {
    return kMAPI_Failed;
}

// Callers get only OK or failed; which error it was survives only as the text kept here, and
// success empties it.
long ILibAccessor::report(int code) {
    m_errorText = errorTextFor(code);
    return code == kErrNone ? kMAPI_OK : kMAPI_Failed;
}

long ILibAccessor::fail(const QString& text) {
    m_errorText = text;
    return kMAPI_Failed;
}

long ILibAccessor::succeed() {
    m_errorText = QString();
    return kMAPI_OK;
}

void ILibAccessor::refreshWindows() {
    if (m_api != nullptr)
        m_api->MAPI_forceRecursiveUpdate(m_api->MAPI_workspace(nullptr));
}

// Does nothing when there is no API or it has no task.
void ILibAccessor::wakeWorker() {
    if (m_api == nullptr)
        return;
    if (MemAPITask_zel7a* task = m_api->MAPI_task(nullptr))
        task->alert(true);
}

bool ILibAccessor::selectedChannel(int* variant, int* channel) {
    if (m_held == kNotHeld)
        return selectionNow(variant, channel);
    // A held kNone means the target was fixed as none, so the call fails instead of falling back
    // to the present selection. The outputs are then left unwritten.
    if (m_held == NSLibraryTarget::kNone) {
        m_errorText = QString::fromLatin1(kDifferentKinds);
        return false;
    }
    *variant = NSLibraryTarget::variantOf(m_held);
    *channel = NSLibraryTarget::channelOf(m_held);
    return true;
}

// Asks selectionNow directly, so a held target does not affect the answer.
int ILibAccessor::selectedTarget() {
    // A look at the selection is no operation: the last operation's message stays.
    const QString kept = m_errorText;
    int variant = 0, channel = 0;
    const int target =
        selectionNow(&variant, &channel) ? NSLibraryTarget::pack(variant, channel) : NSLibraryTarget::kNone;
    m_errorText = kept;
    return target;
}

bool ILibAccessor::selectionNow(int* variant, int* channel) {
    const auto key = [this](int element) {
        return m_api != nullptr ? m_api->MAPI_getValue(kBackupKeySelect, short(element), 0, false, nullptr)
                                : 0;
    };
    // Without an API every key reads 0, so s counts as the first input channel.
    const int s = key(kKeySelectSelCh);
    int v = -1, c = 0;
    // The output channels: mix 64-87, matrix 88-95, stereo 96-99.
    const auto output = [&](int firstVariant) {
        // s only picks the variant; the channel is read from that group's own key. With
        // firstVariant 1, s = 90 gives variant 2 and the matrix key's value.
        if (s >= 64 && s <= 87) {
            v = firstVariant;
            c = key(kKeySelectMix);
        } else if (s >= 88 && s <= 95) {
            v = firstVariant + 1;
            c = key(kKeySelectMatrix);
        } else if (s >= 96 && s <= 99) {
            v = firstVariant + 2;
            c = key(kKeySelectStereo);
        }
    };
    switch (m_kind) {
    case kLibraryInputChannel:
    case kLibraryInputEq:
        if (s >= 0 && s < 64) {
            v = 0;
            c = key(kKeySelectIn);
        }
        break;
    case kLibraryOutputChannel:
        output(0);
        break;
    case kLibraryOutputEq: {
        IMemAPIxtnd* x = m_api != nullptr ? m_api->MAPI_extension(nullptr) : nullptr;
        // With the flag set the GEQ selection decides, whatever channel is selected. Its variant 3
        // follows the 0 to 2 that output(0) can give.
        if (x != nullptr && x->MAPI_outEQLibraryFlag() != 0) {
            v = 3;
            c = key(kKeySelectGEQ);
        } else {
            output(0);
        }
        break;
    }
    case kLibraryGate:
        // The range ends at 55, not 63 as for the other input kinds, so with 56 to 63 selected a
        // gate has no target.
        if (s >= 0 && s <= 55) {
            v = 0;
            c = key(kKeySelectIn);
        }
        break;
    case kLibraryComp:
        if (s >= 0 && s < 64) {
            v = 0;
            c = key(kKeySelectIn);
        } else {
            // Variant 0 is taken by the inputs here, so the outputs start at 1: s = 96 gives
            // variant 3.
            output(1);
        }
        break;
    case kLibraryGeq:
        v = 0;
        c = key(kKeySelectGEQ);
        break;
    case kLibraryEffect:
        v = 0;
        c = key(kKeySelectEff);
        break;
    case kLibraryScene:
    case kLibraryInputPatch:
    case kLibraryOutputPatch:
    case kLibraryHa:
        // These kinds do not depend on the selection, so they always get target 0, 0.
        v = 0;
        c = 0;
        break;
    default:
        break;
    }
    // v is still -1 when the selected channel does not suit the kind or the kind is unknown. The
    // outputs are written only past this point.
    if (v < 0) {
        m_errorText = QString::fromLatin1(kDifferentKinds);
        return false;
    }
    *variant = v;
    *channel = c;
    return true;
}

void ILibAccessor::packDateTime(const QDate& date, const QTime& time, quint8* six) {
    // Year counts from 2000, month and day from zero: 15 March 2024 packs as 24, 2, 14. One byte
    // holds the years 2000 to 2255.
    six[0] = quint8(date.year() - 2000);
    six[1] = quint8(date.month() - 1);
    six[2] = quint8(date.day() - 1);
    six[3] = quint8(time.hour());
    six[4] = quint8(time.minute());
    six[5] = quint8(time.second());
}

// Reverses packDateTime; either output may be null. Bytes out of range give an invalid QDate or
// QTime, for example a month byte of 12, which becomes month 13.
void ILibAccessor::unpackDateTime(const quint8* six, QDate* date, QTime* time) {
    if (date != nullptr)
        *date = QDate(six[0] + 2000, six[1] + 1, six[2] + 1);
    if (time != nullptr)
        *time = QTime(six[3], six[4], six[5], 0);
}
