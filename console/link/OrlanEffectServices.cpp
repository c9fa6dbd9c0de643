// The memory API's effect services: effect types by name and number, rack
// titles, the selected rack, loading a type into a rack, what stands behind
// an effect-editor control, the converters behind a patch source, effect
// triggers and the effect editor windows.

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryTypes.h"
#include "console/link/LinkModules.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/model/CElement.h"
#include "console/model/ChannelHelpers.h"
#include "console/model/map/MapNumbers.h"
#include "console/rules/CEffectDisp.h"
#include "console/rules/EffectTypes.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/X_GUID_zel7a.h"

#include <QMutexLocker>

#include <cstring>

using namespace NSLinkModule;

namespace {

constexpr int kRackCount = NSEffect::kUnitCount;
// The effect add-on's windows: window r + 1 shows rack r.
const X_GUID_zel7a kEffectWindowClass(0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B, 0xC8, 0xF3,
                                      0xDD);
// Added to the window number that toggleEffectEditor passes to openEditorWindow.
constexpr int kToggleWindow = 16384;

// A rack out of range becomes the nearest valid one instead of an error. Callers for which a
// negative rack means the selected one must test for that before coming here, since a negative
// number ends up as rack 0.
int clampRack(int rack) {
    return rack < 0 ? 0 : (rack >= kRackCount ? kRackCount - 1 : rack);
}

} // namespace

// Two lookups share this call: with a name it goes from name to type, without one it turns the
// type in typeInOut into its selection number and overwrites it. The status is kMAPI_OK in both
// cases, so a failed lookup shows only in the returned number.
int OrlanIMemAPI::MAPI_effectTypeFromName(const char* name, int* typeInOut, long* status) {
    if (status)
        *status = kMAPI_OK;
    if (name) {
        // The row of that name, or -1; a type is written back only when one is given.
        char padded[16];
        // The search text is a fixed field of 16 characters without a terminating zero. A
        // four-letter name is followed by twelve blanks, and a name longer than 16 is cut.
        std::memset(padded, ' ', sizeof padded);
        std::memcpy(padded, name, std::min<std::size_t>(std::strlen(name), sizeof padded));
        int type = -1;
        int mapRow = 0;
        findEffectType(padded, &type, &mapRow);
        if (typeInOut)
            *typeInOut = type;
        return type;
    }
    if (!typeInOut)
        return -1;
    const int selection = effectSelectionOfType(*typeInOut);
    *typeInOut = selection;
    return selection;
}

long OrlanIMemAPI::MAPI_effectTitle(int rack, QString* title) {
    if (!title)
        return kMAPI_Failed;
    QMutexLocker lock(m_mutex);
    // Room for twelve characters and the zero at which fromLatin1 stops.
    char text[13] = {};
    effectTypeTitle(elements(), clampRack(rack), text);
    *title = QString::fromLatin1(text);
    return kMAPI_OK;
}

// A null name counts as success here, unlike in the title and in/out text calls. No lock is taken,
// as only the type number is used and not the memory model.
long OrlanIMemAPI::MAPI_effectTypeName(QString* name, int type) {
    if (!name)
        return kMAPI_OK;
    char text[17] = {};
    effectTypeName(type, text);
    *name = QString::fromLatin1(text);
    return kMAPI_OK;
}

long OrlanIMemAPI::MAPI_effectTypeIOText(QString* text, int type) {
    if (!text)
        return kMAPI_Failed;
    char inOut[9] = {};
    formatEffectInOut(type, inOut);
    *text = QString::fromLatin1(inOut).simplified();
    return kMAPI_OK;
}

int OrlanIMemAPI::MAPI_selectedEffectRack(long* status) {
    if (status)
        *status = kMAPI_OK;
    return clampRack(MAPI_getValue(NSModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectEff, 0,
                                   false, nullptr));
}

long OrlanIMemAPI::MAPI_selectEffectRack(int rack, bool send) {
    return MAPI_setValue(NSModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectEff, 0,
                         clampRack(rack), 8191, send ? 1 : 0);
}

// The type is changed by recalling an effect library entry into the rack, not by writing the type
// parameter. A negative rack means the selected one.
long OrlanIMemAPI::MAPI_changeEffectType(unsigned effectEntry, int rack) {
    // Held until after the announcement, so the model and its libraries cannot be replaced between
    // choosing the rack and the recall.
    QMutexLocker lock(m_mutex);
    const int r = rack < 0 ? MAPI_selectedEffectRack(nullptr) : clampRack(rack);
    CLibraryBase** all = libraries();
    CLibraryBase* library = all ? all[kLibraryEffect] : nullptr;
    // The entry is narrowed to 16 bits below; without this test 0x10001 would recall entry 1.
    if (!library || effectEntry > 0xFFFF)
        return kMAPI_Failed;
    if (library->recallEntry(0, std::uint16_t(r), std::uint16_t(effectEntry), 8191, 0) != 0)
        return kMAPI_Failed;
    announce(NSModule::kEffect, kEffectType, short(r));
    return kMAPI_OK;
}

// On entry control holds the editor's control number, on return its parameter slot. When no
// address stands behind the control the result is kMAPI_Failed, yet control, label and visible are
// still written, while address, element and parameter keep their old contents.
long OrlanIMemAPI::MAPI_effectControlInfo(int* address, int* control, QString* label, short* element,
                                          short* parameter, int rack, char* visible) {
    if (!control)
        return kMAPI_Failed;
    QMutexLocker lock(m_mutex);
    CEffectDisp* display = effectDisp();
    CElement* effect = module(NSModule::kEffect);
    if (!display || !effect)
        return kMAPI_Failed;
    const int r = clampRack(rack);
    const int d = *control;
    const int type = effect->getValue(r, kEffectType, false, 2);
    TEffectAddress behind;
    const bool mapped = effectParamAddresses(type, d, &behind) == NSEffectDisp::kAddressMapped;
    if (mapped && address) {
        std::uint8_t controls[2];
        *address = 0;
        // Looks back from the address to the controls that use it. If two share it, the first
        // gives 1 and the second 255. If there is only one, the result is 1 only when the next
        // address leads back to the same control: control 5 on elements 10 and 11 gives 1, on
        // element 10 alone 0.
        if (effectParamFromAddress(type, behind, controls) == 1) {
            if (controls[1] == NSEffect::kNone) {
                std::uint8_t next[2];
                const TEffectAddress following{behind.module, behind.element + 1};
                if (effectParamFromAddress(type, following, next) == 1 && next[0] == d)
                    *address = 1;
            } else {
                *address = controls[0] == d ? 1 : (controls[1] == d ? 255 : 0);
            }
        }
    }
    if (label) {
        *label = QString();
        if (mapped) {
            TEffectControlInfo info;
            if (display->paramInfo(r, d, &info, NSEffectDisp::kInfoName) == NSEffectDisp::kOk)
                *label = QString::fromLatin1(info.name).simplified();
        }
    }
    // The names shift by one level here: the caller's element receives the module number, and
    // parameter receives the element within it.
    if (mapped) {
        if (element)
            *element = short(behind.module);
        if (parameter)
            *parameter = short(behind.element);
    }
    // A control above 63 without a slot keeps its own number, so 70 stays 70, while 10 without a
    // slot becomes kNone.
    const int slot = effectParamSlot(type, d);
    *control = slot == NSEffect::kNone && d > 63 ? d : slot;
    if (visible) {
        TEffectControlInfo info;
        display->paramInfo(r, d, &info, NSEffectDisp::kInfoVisible);
        *visible = info.visible != 0 ? 1 : 0;
    }
    return mapped ? kMAPI_OK : kMAPI_Failed;
}

// The unnamed channel argument has no effect; the channel comes from the converter's unit. Status
// is kMAPI_OK even when no converter is found, so callers must check notFound to tell that from a
// value of 0.
int OrlanIMemAPI::MAPI_getHX716FromPatchSource(unsigned source, short element, short parameter, short,
                                               bool* notFound, TSingleBaseAddress* address, long* status) {
    QMutexLocker lock(m_mutex);
    THX716InputInfo info{};
    bool found = false;
    if (elements() && source <= 0xFFFF)
        hx716InfoForPatchSource(elements(), int(source), &info, &found);
    if (notFound)
        *notFound = !found;
    TSingleBaseAddress local;
    TSingleBaseAddress& a = address ? *address : local;
    if (found) {
        // Parameters 1 to 4 of kHX716 advance once per two inputs, the others once per input. With
        // input 6, parameter 2 becomes 6 / 2 + 2 = 5, and parameter 5 becomes 6 + 5 = 11.
        const int base = info.input;
        a.element = element;
        a.channel = qint16(info.unit);
        a.parameter =
            qint16(element == NSModule::kHX716 && parameter >= 1 && parameter <= 4 ? base / 2 + parameter
                                                                                   : base + parameter);
    } else {
        a = TSingleBaseAddress{};
    }
    if (status)
        *status = kMAPI_OK;
    return found ? MAPI_getValue(a.element, a.parameter, a.channel, false, nullptr) : 0;
}

long OrlanIMemAPI::MAPI_setHX716FromPatchSource(int source, short element, short parameter, short channel,
                                                int value) {
    bool notFound = true;
    TSingleBaseAddress a;
    // A negative source turns into a huge unsigned number, fails the 0xFFFF test and comes back as
    // not found. Nothing is written then, and the call still succeeds.
    MAPI_getHX716FromPatchSource(unsigned(source), element, parameter, channel, &notFound, &a, nullptr);
    if (notFound)
        return kMAPI_OK;
    return MAPI_setValue(a.element, a.parameter, a.channel, value, 8191, 1);
}

int OrlanIMemAPI::MAPI_getHX716FromInpatch(short element, short parameter, short channel, bool* notFound,
                                           TSingleBaseAddress* address, long* status) {
    const int source =
        MAPI_getValue(NSModule::kPatchInInput, NSMapParam::kPatchInInput::kPatchIn, channel, false, nullptr);
    return MAPI_getHX716FromPatchSource(unsigned(source), element, parameter, 0, notFound, address, status);
}

long OrlanIMemAPI::MAPI_setHX716FromInpatch(short element, short parameter, short channel, int value) {
    const int source =
        MAPI_getValue(NSModule::kPatchInInput, NSMapParam::kPatchInInput::kPatchIn, channel, false, nullptr);
    return MAPI_setHX716FromPatchSource(source, element, parameter, 0, value);
}

long OrlanIMemAPI::MAPI_sendEffectTrigger(const char* command, int rack, unsigned value) {
    // The command fills exactly bytes 14 to 21 of the fixed-length message.
    if (!command || std::strlen(command) != 8)
        return kMAPI_Failed;
    std::uint8_t message[25] = {0xF0, 0x7D, std::uint8_t(0x10 | (deviceNumber() & 0x0F)), 0x3E, 0x0F, 0x00};
    std::memcpy(message + 6, "ModFxTrg", 8);
    std::memcpy(message + 14, command, 8);
    // Data bytes inside a MIDI system exclusive message must stay below 0x80, so only the low
    // seven bits are sent: a value of 200 goes out as 72.
    message[22] = std::uint8_t(rack & 0x7F);
    message[23] = std::uint8_t(value & 0x7F);
    message[24] = 0xF7;
    return MAPI_sendMIDI(message, int(sizeof message));
}

void OrlanIMemAPI::toggleEffectEditor(bool flag, int rack) {
    // Windows open on the GUI thread and never under the memory mutex: a
    // library notification asks for this while it holds the mutex.
    if (!NS_Utilities::mainThreadRunning() || m_mutex->heldByCurrentThread()) {
        // The call starts afresh on the GUI thread, so a negative rack means the one selected
        // then, not when the request was made.
        post([this, flag, rack] { toggleEffectEditor(flag, rack); });
        return;
    }
    int window = 0;
    {
        QMutexLocker lock(m_mutex);
        if (!MAPI_cs())
            return;
        const int r = rack < 0 ? MAPI_selectedEffectRack(nullptr) : clampRack(rack);
        // Rack 2 gives 2 + 1 + 16384 = 16387.
        window = r + 1 + kToggleWindow;
    }
    // The window is opened outside the memory mutex: the editor it opens
    // reads the memory from this thread.
    openEditorWindow(kEffectWindowClass.toCFUUIDBytes(), window);
}
