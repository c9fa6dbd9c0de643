/*
 * Decides whether a patch change needs a question, words it and turns the answer into a result
 * code. Each confirm reads the preferences first and returns 0 at once if neither is set;
 * otherwise it fetches the names of the old and new choice, checks the console memory for a patch
 * in the way, and hands a condition and a text to ask. The occupant lookups turn a list choice
 * into a parameter and channel of a patch table. The memory is only read here, so applying the
 * change is left to the caller.
 */
#include "addons/common/PatchConfirmations.h"

#include "addons/common/CSearchablePopup.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QWidget>

namespace NSPatchCommon {

namespace {

// As a 32-bit int this is -2147483640, so test a result against 0 or for equality, not for being
// greater than 0.
constexpr int kKeep = int(0x80000008u);

// Text types of the memory API's value texts.
enum TextType {
    kInsertOutDestinations = 14,
    kInputSources = 15,
    kEffectInputSources = 16,
    kOutputSources = 17,
    kInsertPoints = 18,
    kChannelNames = 23,
    kDirectOutDestinations = 24,
    kOutputPorts = 25,
    kInsertInSources = 151,
};

// Every destination has an input-side and an output-side entry holding a
// source number.
struct PatchTable {
    short inputSide;
    short outputSide;
    int textType;
};
constexpr PatchTable kOmniOut{NSMapModule::kPatchInOMNIOutSrc, NSMapModule::kPatchOutOMNIOutSrc,
                              kOutputSources};
constexpr PatchTable kSlotOut{NSMapModule::kPatchInSlotOutSrc, NSMapModule::kPatchOutSlotOutSrc,
                              kOutputSources};
constexpr PatchTable kEffectIn{NSMapModule::kPatchInEffectSrc, NSMapModule::kPatchOutEffectSrc,
                               kEffectInputSources};
constexpr PatchTable kGeqIn{NSMapModule::kPatchInGEQSrc, NSMapModule::kPatchOutGEQSrc, kInsertPoints};
constexpr PatchTable kTwoTrackOut{NSMapModule::kPatchInD2trSrc, NSMapModule::kPatchOutD2trSrc,
                                  kOutputSources};

// The input side wins: the output-side entry is read only when the input side holds 0. A source of
// 0 in the result therefore means that both entries are 0.
Occupant occupantOf(IMemAPI& api, const PatchTable& table, int parameter, int channel) {
    int source = api.MAPI_getValue(table.inputSide, short(parameter), short(channel), false, nullptr);
    if (source == 0)
        source = api.MAPI_getValue(table.outputSide, short(parameter), short(channel), false, nullptr);
    return Occupant{source, table.textType};
}

// The destinations of the lists, in list order from choice 1.
struct Range {
    int first;
    int count;
    const PatchTable* table;
    int perChannel; // destinations per channel (parameters), 1 for one parameter
};

// The offset within the matching range is split into channel and parameter. Choice 45 of the
// output ports lies in the range from 25 with 16 per channel: offset 20 gives parameter 4 of
// channel 1. With 1 per channel the parameter stays 0 and the offset is the channel. Choice 0
// matches no range, as the lists start at 1, and yields source 0.
Occupant occupantIn(IMemAPI& api, std::initializer_list<Range> ranges, int choice) {
    for (const Range& r : ranges) {
        if (choice >= r.first && choice < r.first + r.count) {
            const int i = choice - r.first;
            return occupantOf(api, *r.table, i % r.perChannel, i / r.perChannel);
        }
    }
    return Occupant{};
}

} // namespace

QString fixedSourceName(int source) {
    static const char* const names[] = {"MONITOR L", "MONITOR R", "MONITOR C", "OSC",
                                        "TALKBACK",  "CUE L",     "CUE R"};
    return source >= 100 && source <= 106 ? QString::fromLatin1(names[source - 100]) : QString();
}

Occupant outputPortOccupant(IMemAPI& api, int b) {
    return occupantIn(
        api,
        {{1, 24, &kOmniOut, 1}, {25, 64, &kSlotOut, 16}, {89, 16, &kEffectIn, 2}, {105, 6, &kTwoTrackOut, 1}},
        b);
}

Occupant directOutOccupant(IMemAPI& api, int b) {
    return occupantIn(api, {{1, 64, &kSlotOut, 16}, {65, 6, &kTwoTrackOut, 1}}, b);
}

Occupant insertInOccupant(IMemAPI& api, int b) {
    // GEQ outputs 1 to 20: the insert point the graphic EQ is patched to.
    return occupantIn(api, {{137, 20, &kGeqIn, 1}}, b);
}

// Choices are not interchangeable between the lists: the 20 GEQ entries at 105 to 124 push the
// two-track outputs to 125 to 130 here, while the output ports have them at 105 to 110.
Occupant insertOutOccupant(IMemAPI& api, int b) {
    // chosen: the insert-out list in the order of its texts, each range
    // looked up in the patch table of its destinations.
    return occupantIn(api,
                      {{1, 24, &kOmniOut, 1},
                       {25, 64, &kSlotOut, 16},
                       {89, 16, &kEffectIn, 2},
                       {105, 20, &kGeqIn, 1},
                       {125, 6, &kTwoTrackOut, 1}},
                      b);
}

// ---- the common frame

PatchConfirmation::PatchConfirmation(IMemAPI* api, QObject* parent) : QObject(parent), m_api(api) {}

PatchPreferences patchPreferences(IMemAPI* api) {
    IPrefsQuery* prefs = api ? api->MAPI_prefs() : nullptr;
    if (!prefs)
        return {};
    return {prefs->value(kPrefConfirmPatchChange).toBool(), prefs->value(kPrefConfirmPatchReplace).toBool()};
}

// True also guarantees that m_api is not null, since patchPreferences reports neither preference
// without it. The confirm methods rely on this before they use m_api.
bool PatchConfirmation::readPreferences(bool& always, bool& conflicts) const {
    const PatchPreferences preferences = patchPreferences(m_api);
    always = preferences.always;
    conflicts = preferences.conflicts;
    return preferences.askAny();
}

QString PatchConfirmation::text(int type, int value, int channel) const {
    QString out;
    m_api->MAPI_valueText(short(channel), type, &out, nullptr, value, false, 0, 0);
    return out;
}

// No is the default button, and an answer other than Yes yields kKeep. A parent that is not a
// widget leaves the question without a parent window.
int PatchConfirmation::ask(bool ask, const QString& question) const {
    if (!ask)
        return 0;
    auto* window = qobject_cast<QWidget*>(parent());
    const QMessageBox::StandardButton answer =
        NS_Utilities::userPrompts().message(QMessageBox::Question, window, tr("Confirmation"), question,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes ? 0 : kKeep;
}

// ---- input patch

InPatchIConfirmUserAction::InPatchIConfirmUserAction(IMemAPI* api, QObject* parent, CPopup_zel7a* popup)
    : PatchConfirmation(api, parent), m_popup(popup) {
    if (!api)
        return;
    // The row with a null name ends the table, as the call is given no length.
    IMemAPI::TAddressTableRow table[] = {{"kPatchInInput/kPatchIn", -1, -1}, {nullptr, -1, -1}};
    api->MAPI_resolveAddressTable(table);
    m_element = table[0].element;
    m_parameter = table[0].parameter;
}

int InPatchIConfirmUserAction::confirm(QWidget*, int a, int b) {
    bool always = false, conflicts = false;
    if (!readPreferences(always, conflicts))
        return 0;
    const int h = m_popup ? m_popup->channel : 0;
    const QString channel = text(kChannelNames, h, h);
    const QString before = text(kInputSources, a, h);
    const QString after = text(kInputSources, b, h);
    // Asks the memory, not a, whether the channel has a source now. The test on m_element keeps an
    // unresolved address from being read; the channel then counts as unpatched.
    const bool patched =
        m_element >= 0 && m_api->MAPI_getValue(m_element, m_parameter, short(h), false, nullptr) != 0;
    // With only the conflicts preference set, removing a patch (b is 0) or patching a free channel
    // passes without a question.
    return ask(always || (conflicts && b != 0 && patched),
               tr("Change Patch?\n[%1] : %2 -> %3").arg(channel, before, after));
}

// ---- searchable pop-ups

SearchablePatchConfirmation::SearchablePatchConfirmation(Kind kind, IMemAPI* api, QObject* parent,
                                                         CSearchablePopup* popup)
    : PatchConfirmation(api, parent), m_kind(kind), m_popup(popup) {}

int SearchablePatchConfirmation::confirm(QWidget*, int a, int b) {
    bool always = false, conflicts = false;
    if (!readPreferences(always, conflicts))
        return 0;
    const int h = m_popup ? m_popup->currentValue() : 0;
    IMemAPI& api = *m_api;
    // Every placeholder of a question is filled in one pass: a name holding
    // "%1" is never substituted again.
    switch (m_kind) {
    case InsertIn: {
        const QString channel = text(kChannelNames, h, h);
        const QString before = text(kInsertInSources, a, h), after = text(kInsertInSources, b, h);
        const Occupant u = insertInOccupant(api, b);
        // Swapping one source for another counts as a conflict, and so does choosing a GEQ output
        // whose GEQ is already fed. Going from 5 to 0 does not: b fails the first test and choice
        // 0 has no occupant.
        const bool conflict = (a >= 1 && b >= 1) || u.source >= 1;
        const QString question = u.source > 0
                                     ? tr("Change Patch?\n[INS %1] : %2 -> %3\n\n%4 Already Patched to %5")
                                           .arg(channel, before, after, after, text(u.textType, u.source, h))
                                     : tr("Change Patch?\n[INS %1] : %2 -> %3").arg(channel, before, after);
        return ask(always || (conflicts && conflict), question);
    }
    case OutPatch:
    case DirectOut:
    case InsertOut: {
        // The questions of the three kinds that cancel other patches: the
        // first without an occupant, the second naming it.
        struct Questions {
            const char* first;
            const char* second;
            int type;
            Occupant (*occupant)(IMemAPI&, int);
        };
        // The order must match the index chosen below: output patch, direct out, insert out.
        // QT_TR_NOOP only marks the texts for translation; tr looks them up when the question is
        // built.
        static const Questions kQuestions[] = {
            {QT_TR_NOOP("Change patch?\n[%1] : %2 -> %3\n\nYes to cancel the current %4 output patches."),
             QT_TR_NOOP("Change patch?\n[%1] : %2 -> %3\n\n%4 is already patched to %5.\n\nYes to cancel the "
                        "current %6 output patches."),
             kOutputPorts, outputPortOccupant},
            {QT_TR_NOOP("Change patch?\n[DIR %1] : %2 -> %3\n\nYes to cancel the current DIR %4 patches."),
             QT_TR_NOOP("Change patch?\n[DIR %1] : %2 -> %3\n\n%4 is already patched to %5.\n\nYes to cancel "
                        "the current DIR %6 patches."),
             kDirectOutDestinations, directOutOccupant},
            {QT_TR_NOOP("Change patch?\n[INS %1] : %2 -> %3\n\nYes to cancel the current INS %4 patches."),
             QT_TR_NOOP("Change patch?\n[INS %1] : %2 -> %3\n\n%4 is already patched to %5.\n\nYes to cancel "
                        "the current INS %6 patches."),
             kInsertOutDestinations, insertOutOccupant},
        };
        const Questions& q = kQuestions[m_kind == OutPatch ? 0 : m_kind == DirectOut ? 1 : 2];
        // Output sources 100 to 106 are not channels and have names of their own.
        const QString name = m_kind == OutPatch && h >= 100 ? fixedSourceName(h) : text(kChannelNames, h, h);
        const Occupant u = q.occupant(api, b);
        const QString before = text(q.type, a, h), after = text(q.type, b, h);
        // Unlike insert in, an existing patch counts even when it is being removed: a = 5 with b =
        // 0 is a conflict. From a = 0 only an occupied destination is one.
        const bool conflict = a > 0 || (a == 0 && u.source > 0);
        // The second text needs an occupant to name. Its %4 is the occupant and its %5 the
        // destination, the reverse of the insert-in question, where %4 is the new choice.
        const QString question =
            u.source < 1 || b < 1
                ? tr(q.first).arg(name, before, after, name)
                : tr(q.second).arg(name, before, after, text(u.textType, u.source, h), after, name);
        return ask(always || (conflicts && conflict), question);
    }
    }
    return 0;
}

} // namespace NSPatchCommon
