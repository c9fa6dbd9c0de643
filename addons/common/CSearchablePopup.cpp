/*
 * Keeps a pop-up's choice and the patch parameters of the memory API in step in both directions. A
 * pick arrives in setValue, which lets applySelection clear the old destinations and write the new
 * one; a parameter change arrives in changeUpdate, which searches through findEntries and sets the
 * result in the pop-up. The busy flag separates the two paths, so that a choice set from here is
 * not taken for a pick. Where many pop-ups search the same parameters, one shared watch replaces
 * their own and calls changeUpdate on them.
 */
#include "addons/common/CSearchablePopup.h"

#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QPointer>
#include <algorithm>

CSearchablePopup::CSearchablePopup(QObject* parent) : QObject(parent) {}

CSearchablePopup::~CSearchablePopup() = default;

// Passing the pop-up already held returns at once, so its raw mode stays as first given.
void CSearchablePopup::setPopup(CPopup_zel7a* popup, bool raw) {
    if (popup == m_popup)
        return;
    // Without this a pick in the former pop-up would still write patches through this object.
    if (m_popup) {
        disconnect(m_popup, nullptr, this, nullptr);
        m_popup->setChoiceTarget(nullptr);
    }
    m_popup = popup;
    m_raw = raw;
    if (!popup)
        return;
    // The pop-up keeps, for a choice it asks about, the source of that moment.
    popup->setChoiceTarget(
        [self = QPointer<CSearchablePopup>(this)] { return self ? self->currentValue() : -1; });
    // The signal chosen here must match the setter used in updateSelection, since both have to
    // count choices in the same way.
    if (raw)
        connect(popup, qOverload<int>(&CPopup_zel7a::rawSelectionChanged), this, &CSearchablePopup::setValue);
    else
        connect(popup, qOverload<int>(&CPopup_zel7a::selectionChanged), this, &CSearchablePopup::setValue);
}

void CSearchablePopup::addGroup(int element, int parameterBase, int parameterCount, int channelCount,
                                int valueOffset, int threshold, int valueOffsetAbove) {
    // A negative count becomes 0, which leaves the group without entries. Such a group can never
    // be the target in applySelection, so the division by parameterCount there never meets 0.
    m_groups.push_back(Group{short(element), short(parameterBase), qMax(0, parameterCount),
                             qMax(0, channelCount), qint32(valueOffset), quint16(threshold),
                             quint16(valueOffsetAbove)});
}

void CSearchablePopup::setMemAPI(IMemAPI* api, bool watch) {
    if (!api)
        return;
    m_api = api;
    // The old watch goes first, so with watch false nothing stays bound from an earlier call.
    m_watch.reset();
    if (!watch)
        return;
    m_watch = std::make_unique<CKeyWatch_zel7a>(this, [this] { changeUpdate(0); });
    m_watch->watch(*api, searchedAddresses());
    // With no keys bound the pop-up keeps the choice it has.
    if (!m_watch->keys().empty())
        changeUpdate(0);
}

std::vector<CKeyWatch_zel7a::Address> CSearchablePopup::searchedAddresses() const {
    std::vector<CKeyWatch_zel7a::Address> out;
    for (const Group& g : m_groups)
        for (int i = 0; i < g.channelCount; ++i)
            for (int j = 0; j < g.parameterCount; ++j)
                out.push_back({g.element, short(g.parameterBase + j), short(i)});
    return out;
}

int CSearchablePopup::currentValue() const {
    return m_source ? m_source->getValue() : m_value;
}

// The threshold is compared with deciding, not with value. With valueOffset 0, threshold 33 and
// valueOffsetAbove 10, value 40 decided by 40 is stored as 50, and value 20 decided by 20 stays
// 20.
int CSearchablePopup::storedValue(const Group& group, int value, int deciding) const {
    if (group.threshold != 0 && deciding >= int(group.threshold))
        return value + int(group.valueOffsetAbove);
    return value + group.valueOffset;
}

// The index runs on from group to group. In a first group of 2 channels with 3 parameters, channel
// 1 and its last parameter have index 5, and the next group starts at 6. applySelection undoes
// this same order, so the two must change together.
void CSearchablePopup::findEntries(int value, QList<Entry>& out, bool firstOnly) const {
    if (!m_api)
        return;
    const int deciding = currentValue();
    int index = 0;
    for (const Group& g : m_groups) {
        const int wanted = storedValue(g, value, deciding);
        for (int i = 0; i < g.channelCount; ++i)
            for (int j = 0; j < g.parameterCount; ++j, ++index) {
                const short parameter = short(g.parameterBase + j);
                if (m_api->MAPI_getValue(g.element, parameter, short(i), false, nullptr) == wanted) {
                    out.append(Entry{g.element, parameter, short(i), index});
                    if (firstOnly)
                        return;
                }
            }
    }
}

void CSearchablePopup::updateSelection(int value) {
    if (!m_popup)
        return;
    QList<Entry> found;
    findEntries(value, found, true);
    const int choice = found.isEmpty() ? 0 : found.first().index + 1;
    // The former state is put back rather than false, so a caller that set the flag through
    // setBusy is still guarded afterwards.
    const bool wasBusy = m_busy;
    m_busy = true;
    if (m_raw)
        m_popup->setRawSelection(choice);
    else
        m_popup->setSelection(choice);
    m_busy = wasBusy;
}

// All matches are collected before the first write, so updates set off by the writes cannot
// disturb the search. Without a memory API the list stays empty and m_api is not touched.
void CSearchablePopup::clearMatchingParameters(int value) {
    QList<Entry> found;
    findEntries(value, found);
    for (const Entry& e : found)
        m_api->MAPI_setValue(e.element, e.parameter, e.channel, 0, m_api->MAPI_dirtyMaskAll(nullptr), 1);
}

bool CSearchablePopup::applySelection(int choice, int value) {
    if (!m_api || choice < 0)
        return false;
    // The chosen destination is found before anything is cleared: a choice
    // beyond the last one must not lose the current patch.
    const Group* target = nullptr;
    // For groups of 6 and 4 entries, choice 9 gives offset 8; the first group takes off 6, which
    // leaves entry 2 of the second.
    int offset = choice - 1;
    if (choice > 0) {
        for (const Group& g : m_groups) {
            if (offset < g.entries()) {
                target = &g;
                break;
            }
            offset -= g.entries();
        }
        if (!target)
            return false;
    }
    // Clearing has to come before the write below, or it would find the new value and wipe it too.
    // For choice 0 the clearing is the whole job.
    clearMatchingParameters(value);
    if (!target)
        return true;
    // With 3 parameters per channel, offset 5 is channel 1 and parameterBase + 2.
    const short channel = short(offset / target->parameterCount);
    const short parameter = short(target->parameterBase + offset % target->parameterCount);
    m_api->MAPI_setValue(target->element, parameter, channel, storedValue(*target, value, value),
                         m_api->MAPI_dirtyMaskAll(nullptr), 1);
    return true;
}

void CSearchablePopup::changeUpdate(int) {
    updateSelection(currentValue());
}

void CSearchablePopup::setValue(int choice) {
    if (m_busy)
        return;
    // A confirmed choice patches the source the question named, even when
    // the window's source moved before the answer was applied.
    applySelection(choice, m_popup ? m_popup->choiceTarget() : currentValue());
    // The search also runs after a refused choice, so the pop-up returns to what the parameters
    // really hold.
    if (!m_groups.empty())
        changeUpdate(0);
}

// Offsets and threshold are left out because they do not affect which addresses are watched.
// Groups must match in number and order.
bool CSearchablePopup::searchesSameAs(const CSearchablePopup& other) const {
    return std::equal(m_groups.begin(), m_groups.end(), other.m_groups.begin(), other.m_groups.end(),
                      [](const Group& a, const Group& b) {
                          return a.element == b.element && a.parameterBase == b.parameterBase &&
                                 a.parameterCount == b.parameterCount && a.channelCount == b.channelCount;
                      });
}

CSearchablePopupWatch::CSearchablePopupWatch(QObject* parent)
    : QObject(parent), m_watch(std::make_unique<CKeyWatch_zel7a>(this, [this] { changeUpdate(); })) {}

CSearchablePopupWatch::~CSearchablePopupWatch() = default;

void CSearchablePopupWatch::watch(IMemAPI& api, const QList<CSearchablePopup*>& popups) {
    m_popups.clear();
    std::vector<CKeyWatch_zel7a::Address> searched;
    QList<CSearchablePopup*> distinct;
    for (CSearchablePopup* popup : popups) {
        if (!popup)
            continue;
        // Every pop-up is listed for updates, even when its addresses are skipped below as already
        // gathered.
        m_popups.append(popup);
        // Rows of one kind search the same parameters: their keys are made once.
        if (std::any_of(distinct.begin(), distinct.end(),
                        [popup](const CSearchablePopup* seen) { return seen->searchesSameAs(*popup); }))
            continue;
        distinct.append(popup);
        const std::vector<CKeyWatch_zel7a::Address> more = popup->searchedAddresses();
        searched.insert(searched.end(), more.begin(), more.end());
    }
    m_watch->watch(api, searched);
}

void CSearchablePopupWatch::changeUpdate() {
    // The guarded pointer turns null when a pop-up object is deleted, so the list needs no upkeep.
    for (const QPointer<CSearchablePopup>& popup : m_popups)
        if (popup)
            popup->changeUpdate(0);
}
