// Reading and writing single parameters, their limits, defaults, dirty marks
// and display texts.

#include "console/link/LinkModules.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/link/SideMarkClients.h"
#include "console/link/SysexMessages.h"
#include "console/model/map/MapNumbers.h"
#include "console/link/ValueNameTables.h"
#include "console/model/CElement.h"
#include "console/rules/CEffectDisp.h"
#include "console/rules/EffectTypes.h"
#include "memapi/MemAPITask_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QMutexLocker>
#include <QPixmap>
#include <iterator>

using namespace NSLinkModule;

namespace {

// The fader position of 0 dB: the alternative default of every level below.
constexpr int kNominalLevel = 823;

// One parameter whose alternative default is kNominalLevel. MAPI_defaultValue searches the rows
// one by one when its kind is not 0.
struct TAltDefault {
    short module;
    short parameter;
};

// The kInputToMix rows step by three: level n lies at 5 + 3 * (n - 1), so level 1 is 5 and level
// 24 is 74.
constexpr TAltDefault kAltDefaults[] = {
    {kInputFader, kFader},
    {kMixFader, kFader},
    {kMatrixFader, kFader},
    {kStereoFader, kFader},
    {NSModule::kStereoToMatrixLevel, 0},
    {NSModule::kStereoToMatrixLevel, 1},
    {NSModule::kStereoToMatrixLevel, 2},
    {NSModule::kStereoToMatrixLevel, 3},
    {NSModule::kStereoToMatrixLevel, 4},
    {NSModule::kStereoToMatrixLevel, 5},
    {NSModule::kStereoToMatrixLevel, 6},
    {NSModule::kStereoToMatrixLevel, 7},
    {kDCAFader, kFader},
    // kInputToMix: kMix1Level ... kMix24Level.
    {NSModule::kInputToMix, 5},
    {NSModule::kInputToMix, 8},
    {NSModule::kInputToMix, 11},
    {NSModule::kInputToMix, 14},
    {NSModule::kInputToMix, 17},
    {NSModule::kInputToMix, 20},
    {NSModule::kInputToMix, 23},
    {NSModule::kInputToMix, 26},
    {NSModule::kInputToMix, 29},
    {NSModule::kInputToMix, 32},
    {NSModule::kInputToMix, 35},
    {NSModule::kInputToMix, 38},
    {NSModule::kInputToMix, 41},
    {NSModule::kInputToMix, 44},
    {NSModule::kInputToMix, 47},
    {NSModule::kInputToMix, 50},
    {NSModule::kInputToMix, 53},
    {NSModule::kInputToMix, 56},
    {NSModule::kInputToMix, 59},
    {NSModule::kInputToMix, 62},
    {NSModule::kInputToMix, 65},
    {NSModule::kInputToMix, 68},
    {NSModule::kInputToMix, 71},
    {NSModule::kInputToMix, 74},
    {NSModule::kMixToMatrixLevel, 0},
    {NSModule::kMixToMatrixLevel, 1},
    {NSModule::kMixToMatrixLevel, 2},
    {NSModule::kMixToMatrixLevel, 3},
    {NSModule::kMixToMatrixLevel, 4},
    {NSModule::kMixToMatrixLevel, 5},
    {NSModule::kMixToMatrixLevel, 6},
    {NSModule::kMixToMatrixLevel, 7},
    {NSModule::kSetupCue, kCueDigitalLevel},
};
// 13 fader and stereo rows, 24 input sends, 8 mix-to-matrix rows and the cue level; a row lost or
// added by accident stops the build.
static_assert(std::size(kAltDefaults) == 46);

// Picks the writes before which MAPI_setValue and MAPI_editValue flush the undo buffers.
bool isEQFlat(int module, int parameter) {
    return parameter == kEQFlat &&
           (module == kInputEQ || module == kMixEQ || module == kMatrixEQ || module == kStereoEQ);
}

// The modules whose knee maximum MAPI_maxValue makes depend on the compressor type.
bool isCompressor(int module) {
    return module == kInputComp || module == kMatrixComp || module == kStereoComp;
}

// Codes of parameter access beyond the memory model's.
constexpr long kNoEffectParameter = -108;
// A display type by which a caller of MAPI_valueText asks for the text of the second display index
// instead of the main one.
constexpr int kEditAsSecondIndex = 4096;
// The display index whose text gets " BPM" added.
constexpr int kBpmDisplayIndex = 66;
// kGEQ: the 31 band gains are one group.
constexpr int kFirstGEQBand = NSMapParam::kGEQ::kGEQGain1;
constexpr int kLastGEQBand = NSMapParam::kGEQ::kGEQGain31;
// kBackupEffect: the parameter whose editor range ends at 20.
constexpr short kEffectTempoLimitParam = NSMapParam::kBackupEffect::kEffectVUAdjust;

// The console font's infinity sign.
const QChar kInfinity(0x20AC);

// Zero and negative numbers get no sign here, as the number format writes the minus itself.
QString signOf(int n) {
    return n >= 1 ? QStringLiteral("+") : QString();
}

} // namespace

// Element numbers start at 1. Gives null without a model, so callers must test the result or have
// checked the address first. The pointer holds only while the memory mutex does, since a rebuild
// may replace the model.
CElement* OrlanIMemAPI::module(int element) const {
    return m_model && element >= 1 ? m_model->element(element) : nullptr;
}

// Checks that the module exists and that no number is negative; the upper ends of parameter and
// channel are not tested here.
bool OrlanIMemAPI::addressValid(int element, int parameter, int channel) const {
    return element >= 1 && parameter >= 0 && channel >= 0 && module(element) != nullptr;
}

int OrlanIMemAPI::MAPI_numElements(long* status) {
    if (status)
        *status = kMAPI_OK;
    QMutexLocker lock(m_mutex);
    return m_model ? int(m_model->elementCount()) : 0;
}

int OrlanIMemAPI::MAPI_numParams(short element, long* status) {
    QMutexLocker lock(m_mutex);
    CElement* e = module(element);
    if (status)
        *status = e ? kMAPI_OK : kMAPI_Failed;
    return e ? e->paramCount() : 0;
}

int OrlanIMemAPI::MAPI_numChannels(short element, long* status) {
    QMutexLocker lock(m_mutex);
    CElement* e = module(element);
    if (status)
        *status = e ? kMAPI_OK : kMAPI_Failed;
    if (!e)
        return 0;
    // Cue input has four channels the editor never shows.
    return element == NSModule::kSetupCueInput ? 64 : e->channelCount();
}

int OrlanIMemAPI::MAPI_totalChannelCount(long* status) {
    if (status)
        *status = kMAPI_OK;
    return 100;
}

// Finds which display controls stand for an effect parameter. The effect type set on the channel
// decides, so the same parameter can map differently after a type change. On false the mapping
// must not be used, as it may be only partly filled.
bool OrlanIMemAPI::effectMappingFor(int parameter, int channel, TEffectMapping* mapping) const {
    CEffectDisp* display = effectDisp();
    CElement* effect = module(NSModule::kEffect);
    if (!display || !effect || channel < 0 || channel >= effect->channelCount())
        return false;
    mapping->type = effect->getValue(channel, kEffectType, false, 2);
    std::uint8_t controls[2];
    if (effectParamFromAddress(mapping->type, TEffectAddress{NSModule::kEffect, parameter}, controls) != 1)
        return false;
    mapping->mainIndex = controls[0];
    mapping->secondIndex = controls[1];
    TEffectAddress behind;
    // The way back, from the main control to the parameter it writes. It tells callers whether
    // their parameter is the main one or the second one; -1 equals no valid parameter.
    mapping->behindMain =
        effectParamAddresses(mapping->type, controls[0], &behind) == NSEffectDisp::kAddressMapped
            ? behind.element
            : -1;
    return true;
}

// Chooses the one display index that stands for this parameter. With main index 3, second index 4
// and parameter 10 behind the main one, parameter 10 gives 3 and parameter 11 gives 4. Without a
// second index it is always the main one.
bool OrlanIMemAPI::effectRouteFor(int parameter, int channel, int* displayIndex) const {
    TEffectMapping mapping;
    if (!effectMappingFor(parameter, channel, &mapping))
        return false;
    const bool useMain = mapping.secondIndex == NSEffect::kNone || mapping.behindMain == parameter;
    *displayIndex = useMain ? mapping.mainIndex : mapping.secondIndex;
    return true;
}

// Reads one property of an effect parameter through the display. When routed comes back false the
// 0 means nothing, and the callers fall back to the module's own value. A request other than
// value, maximum or minimum returns the default. Call with the memory mutex held.
int OrlanIMemAPI::effectInfo(int parameter, int channel, int request, bool* routed) const {
    int index = 0;
    *routed = effectRouteFor(parameter, channel, &index);
    if (!*routed)
        return 0;
    TEffectControlInfo info;
    effectDisp()->paramInfo(channel, index, &info, unsigned(request));
    switch (request) {
    case NSEffectDisp::kInfoValue:
        return info.value;
    case NSEffectDisp::kInfoMaximum:
        return info.maximum;
    case NSEffectDisp::kInfoMinimum:
        return info.minimum;
    default:
        return info.defaultValue;
    }
}

int OrlanIMemAPI::MAPI_defaultValue(short element, short parameter, short channel, int kind, long* status) {
    if (!addressValid(element, parameter, channel)) {
        if (status)
            *status = kMAPI_Failed;
        return 0;
    }
    // The alternative default exists only for the table's rows; any other address fails with 0 and
    // does not fall back to the normal default.
    if (kind != 0) {
        for (const TAltDefault& row : kAltDefaults) {
            if (row.module == element && row.parameter == parameter) {
                if (status)
                    *status = kMAPI_OK;
                return kNominalLevel;
            }
        }
        if (status)
            *status = kMAPI_Failed;
        return 0;
    }
    if (status)
        *status = kMAPI_OK;
    // These levels answer 0 as their normal default without asking the model, while their
    // alternative default is kNominalLevel.
    if (element == kMixFader || element == kMatrixFader ||
        (element == NSModule::kSetupCue && parameter == kCueDigitalLevel))
        return 0;
    QMutexLocker lock(m_mutex);
    if (element == NSModule::kEffect) {
        bool routed = false;
        const int value = effectInfo(parameter, channel, NSEffectDisp::kInfoDefault, &routed);
        if (routed)
            return value;
    }
    CElement* e = module(element);
    return e ? e->defaultValue(channel, parameter) : 0;
}

// Prepares an address for the limit queries. A negative channel is the complement of the real one,
// so -1 means 0 and -4 means 3, and the caller's channel is rewritten to match. On failure status
// is left untouched, so a caller that reads it must set it beforehand.
bool OrlanIMemAPI::limitsAddress(short element, short parameter, short* channel, long* status) const {
    if (*channel < 0)
        *channel = short(~*channel);
    if (!addressValid(element, parameter, *channel))
        return false;
    if (status)
        *status = kMAPI_OK;
    return true;
}

int OrlanIMemAPI::MAPI_minValue(short element, short parameter, short channel, long* status) {
    // Taken although the limits are constant: a rebuild may replace the
    // model meanwhile.
    QMutexLocker lock(m_mutex);
    if (!limitsAddress(element, parameter, &channel, status))
        return 0;
    // A parameter the effect type does not show keeps its own limits, as the maximum does: a
    // window bound to it (the tempo dial of a type without tempo) takes the range of its row.
    if (element == NSModule::kEffect) {
        bool routed = false;
        const int value = effectInfo(parameter, channel, NSEffectDisp::kInfoMinimum, &routed);
        if (routed)
            return value;
    }
    // Cannot be null here: limitsAddress found the module under the same lock.
    return module(element)->minValue(parameter, channel);
}

int OrlanIMemAPI::MAPI_maxValue(short element, short parameter, short channel, long* status) {
    QMutexLocker lock(m_mutex);
    if (!limitsAddress(element, parameter, &channel, status))
        return 0;
    CElement* e = module(element);
    if (isCompressor(element) && parameter == kCompKnee) {
        // The soft knees count 0 to 5 unless the compressor type says
        // otherwise.
        if (e->getValue(channel, kCompType, false, 2) < 2)
            return 5;
        return e->maxValue(parameter, channel);
    }
    if (element == NSModule::kEffect) {
        bool routed = false;
        const int value = effectInfo(parameter, channel, NSEffectDisp::kInfoMaximum, &routed);
        if (routed)
            return value;
    }
    if (element == kBackupEffect && parameter == kEffectTempoLimitParam)
        return 20;
    return e->maxValue(parameter, channel);
}

// An effect parameter shown by the current type is read through the display, where raw has no
// influence. An invalid address returns 0 and leaves status untouched, so 0 alone does not tell a
// failure.
int OrlanIMemAPI::MAPI_getValue(short element, short parameter, short channel, bool raw, long* status) {
    QMutexLocker lock(m_mutex);
    if (!addressValid(element, parameter, channel))
        return 0;
    if (status)
        *status = kMAPI_OK;
    if (element == NSModule::kEffect) {
        bool routed = false;
        const int value = effectInfo(parameter, channel, NSEffectDisp::kInfoValue, &routed);
        if (routed)
            return value;
    }
    return module(element)->getValue(channel, parameter, raw, 2);
}

// Writes a value for the editor: compares with the current one, stores it through the effect
// display or directly in the module, marks it for the console when send is 1, and then announces
// it. Unlike MAPI_editValue it takes no complemented channel; a negative one fails.
long OrlanIMemAPI::MAPI_setValue(short element, short parameter, short channel, int value, unsigned mask,
                                 int send) {
    if (element < 1 || parameter < 0 || channel < 0)
        return kMAPI_Failed;
    // Done before the mutex is taken, and also when the value then proves unchanged.
    if (isEQFlat(element, parameter))
        MAPI_flushUndoBuffers();
    QMutexLocker lock(m_mutex);
    CElement* e = module(element);
    if (!e)
        return kMAPI_Failed;
    // Locks the memory mutex a second time on this thread, so that mutex must stay recursive. An
    // equal value ends the call with success, without marks or announcement. The user-define
    // module is compared by its raw value.
    const int current = MAPI_getValue(element, parameter, channel, element == kSetupUserDefine, nullptr);
    if (current == value)
        return kMAPI_OK;
    if (element != NSModule::kBackupKeySelect && element != kConsoleInfo)
        setDocumentModified();

    long result = kMAPI_OK;
    bool written = true;
    int displayIndex = 0;
    // Only a write asked to go to the console is marked for it, whichever way it is stored, and so
    // is what it marks besides itself: the library edit flags it raises, the other words of a value
    // the console takes only whole.
    const unsigned consoleShare = send == 1 ? kDirtyMaskConsole : 0u;
    // Both ways of storing strip the console bit from the caller's mask, so send decides and not
    // the mask: kDirtyMaskAll with send 0 marks the other sets but not the console's.
    if (element == NSModule::kEffect && effectRouteFor(parameter, channel, &displayIndex)) {
        // The display answers 1 only when it wrote the value. A unit goes to the console whole, so
        // the words the display writes with the value are marked for it alike.
        ScopedSideMarkClients sideMarks(m_model, consoleShare != 0);
        if (effectDisp()->setParam(channel, displayIndex, value,
                                   (mask & ~kDirtyMaskConsole) | consoleShare) != NSEffectDisp::kOk)
            result = kMAPI_Failed;
        setDocumentModified();
    } else if (element == kBackupEffect && (parameter == kEffectPlayFlag || parameter == kEffectRecFlag)) {
        // The console keeps these itself; the editor only hears of them.
        written = false;
    } else {
        ScopedSideMarkClients sideMarks(m_model, consoleShare != 0);
        result = e->setValue(channel, parameter, value, mask & ~kDirtyMaskConsole, 2);
    }
    // The direct store above leaves the console bit out, so the mark is put on here.
    if (consoleShare != 0 && written)
        e->markDirty(channel, parameter, mask | consoleShare);
    announce(element, parameter, channel);
    return result;
}

// Tells the observers of a write now, later or not at all. While intermediate changes are ignored
// nothing is told; while the memory API is suspended the alert is posted and runs afterwards.
void OrlanIMemAPI::announce(short element, short parameter, short channel) {
    if (codeSaysYes(MAPI_ignoreIntermediateChanges()))
        return;
    if (codeSaysYes(MAPI_suspended())) {
        post([this, element, parameter, channel] { alertObservers(element, parameter, channel); });
        return;
    }
    alertObservers(element, parameter, channel);
}

void OrlanIMemAPI::alertObservers(int element, int parameter, int channel) {
    // Tested here and not in announce, because a posted alert may run after closing down has
    // begun.
    if (codeSaysYes(MAPI_closingDown(false)))
        return;
    QMutexLocker lock(m_mutex);
    MemAPITask_zel7a* task = MAPI_task(nullptr);
    task->alert(false);
    // Told now, once: the worker's scan of what the write marked does not tell them again.
    if (task->alertProxy(element, parameter, channel))
        task->observerTold(element, parameter, channel);
}

// Stores a value that comes from a control or from the console, and alerts the observers itself
// instead of through announce. A negative channel marks the console as the source: -3 is channel 2
// from the console. The old value is not compared here; the module reports an unchanged one as
// kErrSameParam.
long OrlanIMemAPI::MAPI_editValue(short element, short parameter, short channel, int value, unsigned mask) {
    if (element < 1 || parameter < 0)
        return kMAPI_Failed;
    const bool fromConsole = channel < 0;
    const short c = fromConsole ? short(~channel) : channel;
    if (isEQFlat(element, parameter))
        MAPI_flushUndoBuffers();
    if (element != NSModule::kBackupKeySelect && element != kCodec)
        setDocumentModified();

    QMutexLocker lock(m_mutex);
    CElement* e = module(element);
    if (!e)
        return kMAPI_Failed;
    const bool effectParam =
        element == NSModule::kEffect && parameter >= kEffectParam1 && parameter <= kEffectParam32;
    CEffectDisp* route = effectDisp();
    TEffectMapping mapping;
    const bool mapped = effectParam && route && effectMappingFor(parameter, c, &mapping);
    const int behindMain = mapped ? mapping.behindMain : -1;
    // The same choice as in effectRouteFor, worked out here because the alerts below need the
    // whole mapping and not just the chosen index.
    const bool second = mapped && mapping.secondIndex != NSEffect::kNone && behindMain != parameter;

    long result = kMAPI_OK;
    // A value from the console goes straight into the parameter it names. Only a local edit of an
    // effect parameter passes through the display.
    if (fromConsole || !effectParam || !route) {
        result = e->setValue(c, parameter, value, mask, 2);
    } else if (!mapped) {
        // The current effect type shows no control for this parameter, so nothing is stored and no
        // observer is alerted.
        return kNoEffectParameter;
    } else {
        const int index = second ? mapping.secondIndex : mapping.mainIndex;
        if (route->setParam(c, index, value, mask) == NSEffectDisp::kOk)
            route->markParamDirty(c, index, mask);
    }

    // An unchanged value still alerts the observers.
    if (result == kMAPI_OK || result == kErrSameParam) {
        MemAPITask_zel7a* task = MAPI_task(nullptr);
        // A parameter other ranges are read from has marked them for the observers: the worker
        // tells their controls, also of a change from the console, which wakes it for nothing else.
        if (e->globalFlag2() || e->drivesRanges(parameter)) {
            // Takes the place of the library flag test, so that flag stays set for a later reader.
            task->alert(false);
        } else if (codeSaysYes(MAPI_testAndClearDirty(NSModule::kBackupLibrary, NSModule::kLibEditFlag, 0,
                                                      kDirtyMaskObservers, true))) {
            task->alertProxy(NSModule::kBackupLibrary, NSModule::kLibEditFlag, 0);
        }
        // Also holds for values from the console. If parameter 10 is behind the main index and
        // there is a second one, 10 and 11 are both alerted, whichever of them was written.
        if (mapped && behindMain >= 0) {
            // Widgets follow the display parameter, not the raw slot.
            task->alertProxy(element, behindMain, c);
            if (mapping.secondIndex != NSEffect::kNone)
                task->alertProxy(element, behindMain + 1, c);
        } else {
            task->alertProxy(element, parameter, c);
        }
    }
    return result;
}

// Returns kMAPI_OK even for an invalid address, but then leaves the value as it was; a caller must
// set it beforehand to notice.
long OrlanIMemAPI::MAPI_getValueForConsole(long* value, short element, short parameter, short channel) {
    QMutexLocker lock(m_mutex);
    if (!value || !addressValid(element, parameter, channel))
        return kMAPI_OK;
    const int stored = module(element)->getValue(channel, parameter, false, 2);
    *value = consoleSenseValue(element, parameter, stored);
    return kMAPI_OK;
}

// Answers kMAPI_OK when a set chosen by the mask holds a mark, and kMAPI_Failed both for a clean
// element and for an unknown one. It is not a pure query, as it also clears marks.
long OrlanIMemAPI::MAPI_elementDirty(short element, unsigned mask) {
    QMutexLocker lock(m_mutex);
    CElement* e = module(element);
    if (!e)
        return kMAPI_Failed;
    // The channels the worker never walks (see MAPI_numChannels) lose their marks here: kept,
    // they would hold the element dirty for good.
    const int walked = MAPI_numChannels(element, nullptr);
    // Runs only where MAPI_numChannels reports fewer channels than the element has, as for the cue
    // input from channel 64 on.
    for (int c = walked; c < e->channelCount(); ++c)
        for (int p = 0; p < e->paramCount(); ++p)
            e->clearDirty(c, p, mask);
    // Bit n of the mask stands for dirty set n, so a mask of 1 asks set 0 alone.
    for (int set = 0; set < CElement::kSetCount; ++set) {
        if ((mask & (1u << set)) && e->isDirtyAny(1u << set))
            return kMAPI_OK;
    }
    return kMAPI_Failed;
}

// Has three answers: kMAPI_OK for dirty, 1 for clean and kMAPI_Failed for an invalid address. A
// negative channel is complemented as in the limit queries.
long OrlanIMemAPI::MAPI_testAndClearDirty(short element, short parameter, short channel, unsigned mask,
                                          bool clear) {
    if (channel < 0)
        channel = short(~channel);
    QMutexLocker lock(m_mutex);
    if (!addressValid(element, parameter, channel))
        return kMAPI_Failed;
    CElement* e = module(element);
    bool dirty = false;
    // Does not stop at the first hit, so that with clear each chosen set loses its mark.
    for (int set = 0; set < CElement::kSetCount; ++set) {
        if ((mask & (1u << set)) && e->testDirty(channel, parameter, 1u << set, clear))
            dirty = true;
    }
    return dirty ? kMAPI_OK : 1;
}

int OrlanIMemAPI::MAPI_isSameParamGroup(short element, short parameterA, short parameterB, long* status) {
    if (status)
        *status = kMAPI_OK;
    if (parameterA == parameterB)
        return 1;
    // Both ends count as bands. Equal parameters were answered before, for whatever element.
    const auto isBand = [](short p) { return p >= kFirstGEQBand && p <= kLastGEQBand; };
    return element == NSModule::kGEQ && isBand(parameterA) && isBand(parameterB) ? 1 : 0;
}

long OrlanIMemAPI::MAPI_sendsWholeElement(short element) {
    return codeStyle(element == NSModule::kEffect);
}

// Selects among the variants of one text table: 0 or 1 by the pair mode, otherwise the current
// sampling rate's value. The result can change while the program runs, so it is read anew for each
// request.
int OrlanIMemAPI::displayVariant(int displayType) {
    if (NSValueNames::variantFollowsPairMode(displayType))
        return MAPI_getValue(kSetupPairMode, kPairMode, 0, false, nullptr) != 0 ? 1 : 0;
    return MAPI_getValue(kBackupCurrentFs, kCurrentFs, 0, false, nullptr);
}

std::span<const float> OrlanIMemAPI::valueNumberTable(int displayType, short) const {
    return NSValueNames::numbers(displayType);
}

// A missing table empties the list and answers kMAPI_Partial, so no texts of an earlier call
// remain in it.
long OrlanIMemAPI::MAPI_stringList(int tableId, QStringList* list) {
    if (!list)
        return kMAPI_Partial;
    const QStringList* texts = NSValueNames::texts(tableId, displayVariant(tableId));
    if (!texts) {
        list->clear();
        return kMAPI_Partial;
    }
    // Shared, not copied: a window's pop-ups each ask for the same tables.
    *list = *texts;
    return kMAPI_OK;
}

// Effect parameters take their text from the display, which reads the stored value itself; the
// value passed in then only numbers a picture. Other modules format the passed value by display
// type and never fill the picture.
long OrlanIMemAPI::MAPI_valueText(short channel, int displayType, QString* text, QPixmap* picture, int value,
                                  bool, short element, short parameter) {
    if (element == NSModule::kEffect) {
        QMutexLocker lock(m_mutex);
        TEffectMapping mapping;
        if (!effectMappingFor(parameter, channel, &mapping)) {
            if (text)
                *text = QString();
            // A parameter the effect type does not show has an empty text, which is no failure.
            return kMAPI_OK;
        }
        const int index = displayType == kEditAsSecondIndex ? mapping.secondIndex : mapping.mainIndex;
        TEffectControlInfo info;
        effectDisp()->paramInfo(channel, index, &info,
                                NSEffectDisp::kInfoText | NSEffectDisp::kInfoResult |
                                    NSEffectDisp::kInfoValue);
        // The result carries whether the text is a picture (a note of a time
        // or of a frequency, or another picture).
        const int resultBits = info.result;
        const QString infoText = QString::fromLatin1(info.text);
        QString shown;
        // Below 0x20 the result means text, and bit 0 says whether there is one: 1 shows it, 0
        // shows the infinity sign.
        if (resultBits < 0x20) {
            shown = (resultBits & 1) ? infoText : QString(kInfinity);
            if ((resultBits & 1) && index == kBpmDisplayIndex)
                shown = QStringLiteral("%1 BPM").arg(infoText);
        } else {
            // The bits choose a block of pictures: value 7 gives orv3_107.png with 0x40,
            // orv3_207.png with 0x80 and orv3_007.png with neither. 0x40 wins if both are set.
            const int number =
                (resultBits & 0x40) ? value + 100 : ((resultBits & 0x80) ? value + 200 : value);
            shown = QStringLiteral("orv3_%1.png").arg(number, 3, 10, QChar(u'0'));
            if (picture)
                *picture = NS_Utilities::loadPixmap(shown);
        }
        shown = shown.simplified();
        // The display writes infinity as these two characters; they become the one sign of the
        // console font.
        const qsizetype glyph = shown.indexOf(QStringLiteral("\x10\x11"));
        if (glyph >= 0)
            shown.replace(glyph, 2, kInfinity);
        // For a picture the text is its file name.
        if (text)
            *text = shown;
        return kMAPI_OK;
    }
    if (!text)
        return kMAPI_OK;

    long result = kMAPI_OK;
    const int n = value;
    // Types -1 to -11 are number formats; from 0 on the type is the number of a text table.
    switch (displayType) {
    // Counts up from -20 dB: 0 gives -20dB and 25 gives 5dB.
    case -11:
        *text = QString::asprintf("%ddB", n - 20);
        break;
    case -10:
        *text = QString::asprintf("%d", n);
        break;
    // The lowest step, -70, is written with Inf, which the end of this method turns into the
    // infinity sign.
    case -9:
        *text = n == -70 ? QStringLiteral("-InfdB") : QString::asprintf("%ddB", n);
        break;
    // Tenths cut to whole dB towards zero: 15 gives +1dB and -15 gives -1dB.
    case -8:
        *text = QString::asprintf("%s%ddB", qPrintable(signOf(n)), n / 10);
        break;
    // Tenths kept: 15 gives +1.5 and -15 gives -1.5.
    case -7:
        *text = QString::asprintf("%s%2.1f", qPrintable(signOf(n)), n / 10.0);
        break;
    // Hundredths of a millisecond: 250 gives 2.50ms.
    case -6:
        *text = QString::asprintf("%4.2fms", n / 100.0);
        break;
    case -5:
        *text = QString::asprintf("%s%2.1fdB", qPrintable(signOf(n)), n / 10.0);
        break;
    case -4:
        *text = QString::asprintf("%2.1fdB", n / 10.0);
        break;
    // Counts down from +10 dB: 0 gives +10dB, 10 gives 0dB and 15 gives -5dB.
    case -3:
        *text = QString::asprintf("%s%ddB", 10 - n > 0 ? "+" : "", 10 - n);
        break;
    case -2:
        *text = QString::asprintf("%dms", n);
        break;
    case -1:
        *text = QString::asprintf("%ddB", n);
        break;
    default: {
        const QStringList* texts =
            displayType >= 0 ? NSValueNames::texts(displayType, displayVariant(displayType)) : nullptr;
        // Without a table the bare number is shown and kMAPI_Partial tells the caller so. With
        // one, a value outside it gives an empty text and still kMAPI_OK.
        if (!texts) {
            *text = QString::asprintf("%d", n);
            result = kMAPI_Partial;
        } else {
            *text = n >= 0 && n < texts->size() ? texts->at(n) : QString();
        }
        break;
    }
    }
    // Applies to table texts as well as to the formats; a bare number has no Inf to replace. Only
    // the first one is changed, and a minus before it stays.
    if (result == kMAPI_OK) {
        const qsizetype inf = text->indexOf(QStringLiteral("Inf"));
        if (inf >= 0)
            text->replace(inf, 3, kInfinity);
    }
    return result;
}
