/*
 * Decides whether a new choice in a rack's patch pop-up needs a confirmation, and asks for it.
 * confirm reads the user's preferences, lets question compose the text and shows it only if it is
 * not empty. For inputs the decision rests on what the console holds at the pop-up's own patch
 * point; for outputs it also looks at what already feeds the chosen destination.
 */
#include "addons/effect/EffectPatchConfirm.h"

#include "addons/effect/EffectRackNumbers.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QMessageBox>

namespace {

// Returned by confirm when the answer is not Yes, as distinct from the 0 for a change that may go
// ahead.
constexpr int kKeep = int(0x80000008u);
using NSEffectRack::kRacks;
// Text types of the memory API's value texts.
constexpr int kInputSourceTexts = 15;
constexpr int kEffectInputTexts = 16;
constexpr int kEffectOutputTexts = 37;

// Where an output destination takes its own source from: the input patch
// point it stands for.
struct Destination {
    // Both ends are inclusive, and the channel within the element is the value minus first: 70
    // falls in 65 to 120 and so reads channel 5 of kPatchInInsertInput.
    int first;
    int last;
    short element;
};
constexpr Destination kDestinations[] = {
    {1, 64, NSMapModule::kPatchInInput},
    {65, 120, NSMapModule::kPatchInInsertInput},
    {121, 156, NSMapModule::kPatchOutInsertInput},
    {157, 159, NSMapModule::kPatchMonitorInsertInput},
};
// Stops the build if the map's element numbers shift, since the table above relies on them.
static_assert(NSMapModule::kPatchInInput == 125 && NSMapModule::kPatchInInsertInput == 126 &&
              NSMapModule::kPatchOutInsertInput == 133 && NSMapModule::kPatchMonitorInsertInput == 134);

} // namespace

EffectPatchConfirm::EffectPatchConfirm(IMemAPI* api, CPopup_zel7a* popup, QWidget* window, bool output)
    : PatchConfirmation(api, window), m_popup(popup), m_output(output) {}

QString EffectPatchConfirm::question(int oldValue, int newValue, bool always, bool conflicts) const {
    // The popup pointer clears itself when the widget is destroyed; the rack then reads as -1 and
    // the label stays empty. Channel 2 with a nonzero parameter on the output side gives "FXOUT
    // 3R".
    const int r = m_popup ? m_popup->channel : -1;
    const int parameter = m_popup ? m_popup->parameter : 0;
    const QString side = parameter == 0 ? QStringLiteral("L") : QStringLiteral("R");
    QString label;
    if (r >= 0 && r < kRacks)
        label = (m_output ? QStringLiteral("FXOUT %1%2") : QStringLiteral("FXIN %1%2")).arg(r + 1).arg(side);
    const int type = m_output ? kEffectOutputTexts : kEffectInputTexts;
    const QString before = text(type, oldValue, r), after = text(type, newValue, r);
    IMemAPI& api = *m_api;

    if (!m_output) {
        bool ask = always;
        // Unless every change is to be confirmed, only replacing an existing patch asks. With 5
        // stored, choosing 12 asks; with 0 stored, or when choosing 0, it does not.
        if (!always && newValue != 0 && m_popup)
            ask = api.MAPI_getValue(m_popup->element, m_popup->parameter, m_popup->channel, false, nullptr) !=
                  0;
        return ask ? tr("Change Patch?\n[%1] : %2 -> %3").arg(label, before, after) : QString();
    }

    // m is the source the destination has now. It stays 0 for value 0 and for values above 159,
    // which no range covers.
    int m = 0;
    QString source;
    for (const Destination& d : kDestinations) {
        if (newValue >= d.first && newValue <= d.last) {
            m = api.MAPI_getValue(d.element, 0, short(newValue - d.first), false, nullptr);
            source = text(kInputSourceTexts, m, r);
        }
    }
    bool ask = always;
    // Asks if the output is already patched, or if it is free but the destination has a source:
    // old 0, new 70 and m = 3 asks, while m = 0 does not.
    if (!always && newValue != 0)
        ask = oldValue > 0 || (oldValue == 0 && m > 0);
    if (!ask)
        return QString();
    // The texts go into a single arg() call, which substitutes them in one pass, so a "%1" inside
    // a name is not mistaken for a placeholder.
    if (m >= 1 && newValue >= 1)
        return tr("Change patch?\n[%1] : %2 -> %3\n\n%4 is already patched to %5.\n\nYes to cancel the current %6 "
                  "patches.")
            .arg(label, before, after, source, after, label);
    return tr("Change patch?\n[%1] : %2 -> %3\n\nYes to cancel the current %4 patches.")
        .arg(label, before, after, label);
}

// Unreadable preferences or an empty question let the change through with 0. No is the default
// button, and any answer but Yes returns kKeep.
int EffectPatchConfirm::confirm(QWidget*, int oldValue, int newValue) {
    bool always = false, conflicts = false;
    if (!readPreferences(always, conflicts))
        return 0;
    const QString text = question(oldValue, newValue, always, conflicts);
    if (text.isEmpty())
        return 0;
    // The question sits on the pop-up that asks it.
    const QMessageBox::StandardButton answer =
        NS_Utilities::userPrompts().message(QMessageBox::Question, m_popup, tr("Confirmation"), text,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes ? 0 : kKeep;
}
