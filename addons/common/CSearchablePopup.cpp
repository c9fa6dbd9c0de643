#include "addons/common/CSearchablePopup.h"

#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

CSearchablePopup::CSearchablePopup(QObject* parent) : QObject(parent) {}

CSearchablePopup::~CSearchablePopup() = default;

void CSearchablePopup::setPopup(CPopup_zel7a* popup, bool raw) {
    if (popup == m_popup)
        return;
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
    if (raw)
        connect(popup, qOverload<int>(&CPopup_zel7a::rawSelectionChanged), this, &CSearchablePopup::setValue);
    else
        connect(popup, qOverload<int>(&CPopup_zel7a::selectionChanged), this, &CSearchablePopup::setValue);
}

void CSearchablePopup::addGroup(int element, int parameterBase, int parameterCount, int channelCount,
                                const QString& addressPattern, int valueOffset, int threshold,
                                int valueOffsetAbove) {
    m_groups.push_back(Group{short(element), short(parameterBase), qMax(0, parameterCount),
                             qMax(0, channelCount), addressPattern, qint32(valueOffset), quint16(threshold),
                             quint16(valueOffsetAbove)});
}

void CSearchablePopup::setMemAPI(IMemAPI* api, bool watch) {
    if (!api)
        return;
    m_api = api;
    m_notifiers.clear();
    if (!watch)
        return;
    // Each notifier reports once as it is bound; one selection update after
    // the last gives the same selection with one read of every entry, not
    // one per notifier.
    m_binding = true;
    for (const QPair<QString, int>& searched : searchedAddresses())
        m_notifiers.emplace_back(CSimpleNotifier_zel7a::Create(*api, this, searched.first, searched.second,
                                                               SLOT(changeUpdate(int))));
    m_binding = false;
    if (!m_notifiers.empty())
        changeUpdate(0);
}

QList<QPair<QString, int>> CSearchablePopup::searchedAddresses() const {
    QList<QPair<QString, int>> out;
    for (const Group& g : m_groups) {
        // The pattern around its parameter number, cut once for the group.
        const QStringList parts = g.addressPattern.split(QStringLiteral("%1"));
        for (int i = 0; i < g.channelCount; ++i)
            for (int j = 0; j < g.parameterCount; ++j) {
                // The channel code: two upper-case hex digits.
                static const char16_t digits[] = u"0123456789ABCDEF";
                const unsigned code = unsigned(i) & 0xFFu;
                const char16_t channelCode[] = {digits[code >> 4], digits[code & 15]};
                out.append({QStringView(channelCode, 2).toString() + parts.join(QString::number(j + 1)), i});
            }
    }
    return out;
}

int CSearchablePopup::currentValue() const {
    return m_source ? m_source->getValue() : m_value;
}

int CSearchablePopup::storedValue(const Group& group, int value, int deciding) const {
    if (group.threshold != 0 && deciding >= int(group.threshold))
        return value + int(group.valueOffsetAbove);
    return value + group.valueOffset;
}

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
    const bool wasBusy = m_busy;
    m_busy = true;
    if (m_raw)
        m_popup->setRawSelection(choice);
    else
        m_popup->setSelection(choice);
    m_busy = wasBusy;
}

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
    clearMatchingParameters(value);
    if (!target)
        return true;
    const short channel = short(offset / target->parameterCount);
    const short parameter = short(target->parameterBase + offset % target->parameterCount);
    m_api->MAPI_setValue(target->element, parameter, channel, storedValue(*target, value, value),
                         m_api->MAPI_dirtyMaskAll(nullptr), 1);
    return true;
}

void CSearchablePopup::changeUpdate(int) {
    if (!m_binding)
        updateSelection(currentValue());
}

void CSearchablePopup::setValue(int choice) {
    if (m_busy)
        return;
    // A confirmed choice patches the source the question named, even when
    // the window's source moved before the answer was applied.
    applySelection(choice, m_popup ? m_popup->choiceTarget() : currentValue());
    if (!m_groups.empty())
        changeUpdate(0);
}

bool CSearchablePopup::searchesSameAs(const CSearchablePopup& other) const {
    return std::equal(m_groups.begin(), m_groups.end(), other.m_groups.begin(), other.m_groups.end(),
                      [](const Group& a, const Group& b) {
                          return a.element == b.element && a.parameterBase == b.parameterBase &&
                                 a.parameterCount == b.parameterCount && a.channelCount == b.channelCount &&
                                 a.addressPattern == b.addressPattern;
                      });
}

CSearchablePopupWatch::CSearchablePopupWatch(QObject* parent) : QObject(parent) {}

CSearchablePopupWatch::~CSearchablePopupWatch() = default;

void CSearchablePopupWatch::watch(IMemAPI& api, const QList<CSearchablePopup*>& popups) {
    m_notifiers.clear();
    m_popups.clear();
    QSet<QString> watched;
    m_making = true;
    QList<CSearchablePopup*> distinct;
    for (CSearchablePopup* popup : popups) {
        if (!popup)
            continue;
        m_popups.append(popup);
        // Rows of one kind search the same parameters: their addresses are made once.
        if (std::any_of(distinct.begin(), distinct.end(),
                        [popup](const CSearchablePopup* seen) { return seen->searchesSameAs(*popup); }))
            continue;
        distinct.append(popup);
        for (const QPair<QString, int>& searched : popup->searchedAddresses())
            if (!watched.contains(searched.first)) {
                watched.insert(searched.first);
                m_notifiers.emplace_back(CSimpleNotifier_zel7a::Create(
                    api, this, searched.first, searched.second, SLOT(changeUpdate(int))));
            }
    }
    m_making = false;
}

void CSearchablePopupWatch::changeUpdate(int) {
    if (m_making)
        return;
    for (const QPointer<CSearchablePopup>& popup : m_popups)
        if (popup)
            popup->changeUpdate(0);
}
