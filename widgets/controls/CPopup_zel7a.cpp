#include "widgets/controls/CPopup_zel7a.h"

#include "memapi/TObserverProxy_zel7a.h"
#include "memapi/TParamInfo.h"
#include "widgets/controls/PendingTarget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <numeric>
#include <vector>

namespace {

// Removes from list the positions drop marks, a run of them at a time, the
// last run first.
template <class T> void removeDropped(QList<T>& list, const std::vector<bool>& drop) {
    qsizetype end = qMin(list.size(), qsizetype(drop.size()));
    while (end > 0) {
        if (!drop[std::size_t(end - 1)]) {
            --end;
            continue;
        }
        qsizetype start = end - 1;
        while (start > 0 && drop[std::size_t(start - 1)])
            --start;
        list.remove(start, end - start);
        end = start;
    }
}

// The last trim of a list that had no mapping yet: the strips of a window
// each take the same table from the memory API (sharing its storage) and trim
// it by the same range, so that the second and later pop-ups take the result
// of the first, shared, instead of copying and trimming the table again. The
// list trimmed is held here, so its storage cannot change or go while the
// memo stands: a list with that storage and size is that list. GUI thread.
struct TrimMemo {
    QStringList from;
    int first = 0;
    int last = -1;
    QStringList labels;
    QList<int> mapping;

    bool holds(const QStringList& list, int f, int l) const {
        return f == first && l == last && !from.isEmpty() && list.size() == from.size() &&
               list.constData() == from.constData();
    }
};

TrimMemo& trimMemo() {
    static TrimMemo memo;
    return memo;
}

} // namespace

int CPopup_zel7a::smallBorder = 6;
int CPopup_zel7a::smallBorderHeight = 4;

CPopup_zel7a::CPopup_zel7a(QWidget* parent, const char* name) : COnOffButton_zel7a(parent, name) {
    disconnectAutomaticObserver();
    // A choice is no on/off state: the button never stays down.
    setCheckable(false);
    connect(this, &QAbstractButton::pressed, this, &CPopup_zel7a::dynamicPopup);
    setFocusPolicy(Qt::NoFocus);
    m_defaultKind = 0;
}

CPopup_zel7a::~CPopup_zel7a() {
    releaseBinding();
    if (m_item) {
        m_item->setPopupParent(nullptr);
        delete m_item.data();
    }
}

void CPopup_zel7a::polish() {
    COnOffButton_zel7a::polish();
    updateErasePixmap(nullptr);
}

// ---- settings ----

void CPopup_zel7a::setFocusColor(const QColor& color) {
    m_focusColor = color;
    setFocusPolicy(Qt::StrongFocus);
}

void CPopup_zel7a::setEnableFocusRect(bool on) {
    setFocusPolicy(Qt::StrongFocus);
    m_focusRect = on;
}

void CPopup_zel7a::setButtonTextColor(const QColor& color) {
    if (color == m_textColor)
        return;
    m_textColor = color;
    updateErasePixmap(nullptr);
}

void CPopup_zel7a::setLabels(const QString& text) {
    if (text == labels())
        return;
    m_labels = text.split(u';', Qt::SkipEmptyParts);
    updateLabelSize();
    // The chosen entry keeps its index, and a new set of labels names it
    // anew: a later choice of the same index is no change and shows nothing.
    if (m_selection >= 0 && m_selection < m_labels.size())
        showText(m_labels.at(m_selection));
}

void CPopup_zel7a::setLabelSizeToContents(bool on) {
    m_sizeToContents = on;
    updateLabelSize();
}

void CPopup_zel7a::setGroupOverride(const QString& text) {
    if (text == m_groupOverrideText)
        return;
    m_groupOverrideText = text;
    m_groupSizes.clear();
    for (QStringView part : QStringView(text).tokenize(u';', Qt::SkipEmptyParts))
        m_groupSizes.append(quint16(part.trimmed().toUInt()));
    m_groupOverrideText.clear();
}

void CPopup_zel7a::updateLabelSize() {
    if (!m_sizeToContents)
        return;
    const QFontMetrics metrics(font());
    QRect united;
    for (const QString& label : m_labels)
        united = united.united(metrics.boundingRect(label));
    if (!united.isEmpty())
        m_labelSize = QSize(united.width() + smallBorder, united.height() + smallBorderHeight);
}

void CPopup_zel7a::setItemEnabled(int first, bool enabled, int count, bool clearFirst) {
    if (clearFirst)
        m_itemStates.clear();
    for (int i = 0; i < count; ++i)
        m_itemStates[first + i] = enabled;
}

void CPopup_zel7a::setRemapParams(unsigned from, unsigned to, unsigned count, bool clearFirst) {
    if (clearFirst) {
        m_forward.clear();
        m_reverse.clear();
    }
    for (unsigned i = 0; i < count; ++i) {
        m_forward[from + i] = to + i;
        m_reverse[to + i] = from + i;
    }
}

unsigned CPopup_zel7a::remapParams(unsigned value, bool reverse) const {
    const QMap<unsigned, unsigned>& table = reverse ? m_reverse : m_forward;
    return table.value(value, value);
}

int CPopup_zel7a::calculateValueFromIndex(int index) const {
    if (index < 0 || index >= m_labels.size())
        return 0;
    if (m_mapping && index < m_mapping->size())
        return m_mapping->at(index);
    return index;
}

QString CPopup_zel7a::labelAt(int index) const {
    if (index >= 0 && index < m_labels.size())
        return m_labels.at(index);
    return m_labels.isEmpty() ? QString() : m_labels.first();
}

void CPopup_zel7a::removeMenuRange(int first, int last) {
    removeChoices(first, last);
    process(nullptr, kProcessRefresh, kProcessKeyObserver);
}

void CPopup_zel7a::removeMenuEntry(int n) {
    removeChoices(n, n);
}

void CPopup_zel7a::removeChoices(int first, int last) {
    createDynamicStringList();
    const bool untrimmed = !m_mapping;
    if (untrimmed) {
        const TrimMemo& memo = trimMemo();
        if (memo.holds(m_labels, first, last)) {
            m_labels = memo.labels;
            m_mapping = memo.mapping;
            return;
        }
    }
    const QStringList from = untrimmed ? m_labels : QStringList();
    trimChoices(first, last);
    if (untrimmed && !from.isEmpty() && m_mapping)
        trimMemo() = TrimMemo{from, first, last, m_labels, *m_mapping};
}

void CPopup_zel7a::trimChoices(int first, int last) {
    // Values last, last - 1 .. first go in that order, each skipped while it
    // is at or beyond the number of choices left (known quirk: after a lower
    // range went first, a value still held there can be skipped). All in
    // one pass over the lists rather than one search and move per value.
    qsizetype left = m_labels.size();
    first = qMax(first, 0);
    last = int(qMin(qsizetype(last), left - 1));
    if (first > last)
        return;
    if (!m_mapping) {
        QList<int> identity(left);
        std::iota(identity.begin(), identity.end(), 0);
        m_mapping = std::move(identity);
    }
    const QList<int>& mapping = *m_mapping;
    // chosen: the choice whose value is n goes, the first one holding it
    // (the same as position n as long as callers remove from the top down,
    // which they all do).
    QList<qsizetype> holder(last - first + 1, -1);
    for (qsizetype i = 0; i < mapping.size(); ++i) {
        const int value = mapping.at(i);
        if (value >= first && value <= last && holder.at(value - first) < 0)
            holder[value - first] = i;
    }
    std::vector<bool> drop(std::size_t(mapping.size()), false);
    bool any = false;
    for (int n = last; n >= first; --n) {
        const qsizetype position = holder.at(n - first);
        if (n >= left || position < 0)
            continue;
        drop[std::size_t(position)] = true;
        any = true;
        --left;
    }
    if (!any)
        return;
    removeDropped(*m_mapping, drop);
    removeDropped(m_labels, drop);
}

// ---- dynamic list ----

void CPopup_zel7a::createDynamicStringList() {
    emit updateTableId(m_tableId);
    // Without a memory API no list is made: nothing is announced, so that a
    // listener that trims the list (and so asks for it again) cannot re-enter
    // here without end.
    if (m_tableId < 1 || !m_memAPI)
        return;
    m_mapping.reset();
    QStringList names;
    m_memAPI->MAPI_stringList(m_tableId, &names);
    m_labels = names;
    m_tableId = ~m_tableId;
    updateLabelSize();
    emit dynamicListCreated(this);
}

void CPopup_zel7a::forceDynamicListRecreation(int) {
    cancel();
    if (m_tableId < 0)
        m_tableId = ~m_tableId;
    createDynamicStringList();
    // The same index passes the test for an unchanged selection and is
    // applied and signalled again (and stays when the new list refuses it).
    const int selection = m_selection;
    if (selection >= 0) {
        m_selection = selection - 1;
        setSelection(selection);
        if (m_selection == selection - 1)
            m_selection = selection;
    }
    updateErasePixmap(nullptr);
}

// ---- selection ----

void CPopup_zel7a::emitSelection() {
    emit selectionChanged(m_selection);
    emit selectionChanged(m_selection, this);
    emit rawSelectionChanged(m_rawSelection);
    emit rawSelectionChanged(m_rawSelection, this);
}

void CPopup_zel7a::showText(const QString& text) {
    if (showsImages())
        return;
    setText(NSControls::shownText(text));
    updateErasePixmap(nullptr);
}

void CPopup_zel7a::setSelection(int index) {
    createDynamicStringList();
    if (index < 0 || index >= m_labels.size())
        return;
    if (index == m_selection && !m_alwaysEmit)
        return;
    if (!selectable())
        return;
    m_selection = index;
    showText(m_labels.at(index));
    if (m_silent == 0 && memAPIReady() && m_memAPI) {
        const unsigned value = remapParams(unsigned(calculateValueFromIndex(index) + m_valueOffset), false);
        m_memAPI->MAPI_setValue(element, parameter, channel, int(value), m_memAPI->MAPI_dirtyMaskAll(nullptr),
                                1);
    }
    m_rawSelection = calculateValueFromIndex(index);
    emitSelection();
}

void CPopup_zel7a::setRawSelection(int value) {
    const int index = m_mapping ? int(m_mapping->indexOf(value)) : value;
    if (index >= 0) {
        setSelection(index);
        return;
    }
    m_selection = -1;
    m_rawSelection = value;
    QString name;
    // chosen: fixed labels (table id 0) have no table to name the value from.
    if (m_memAPI && m_tableId != 0) {
        QStringList names;
        m_memAPI->MAPI_stringList(m_tableId < 0 ? ~m_tableId : m_tableId, &names);
        if (value >= 0 && value < names.size())
            name = names.at(value);
    }
    showText(name);
    emitSelection();
}

void CPopup_zel7a::holdChoice(int value) {
    createDynamicStringList();
    const int index = m_mapping ? int(m_mapping->indexOf(value)) : value;
    // As setSelection and setRawSelection would take it.
    if (index < 0) {
        m_selection = -1;
        m_rawSelection = value;
    } else if (index < m_labels.size()) {
        m_selection = index;
        m_rawSelection = calculateValueFromIndex(index);
    }
}

void CPopup_zel7a::setSelectText(int index, bool useMapping) {
    if (!selectable())
        return;
    if (m_mapping && useMapping)
        index = int(m_mapping->indexOf(index));
    m_selection = index;
    m_rawSelection = calculateValueFromIndex(index);
    createDynamicStringList();
    showText(labelAt(index));
}

void CPopup_zel7a::setSelectionConfirm(int index) {
    if (index == m_selection)
        return;
    if (!m_confirm) {
        setSelection(index);
        return;
    }
    // The hook always sees choice values: the old one is the value shown now
    // (also when it has no choice in the list), the new one that of the
    // choice taken.
    const int oldValue = m_rawSelection;
    const int newValue = index >= 0 && index < m_labels.size() ? calculateValueFromIndex(index) : -1;
    if (newValue == -1)
        return;
    // The question runs an event loop: the window may re-target itself
    // meanwhile (which cancels the question) or the console may rebind this
    // control alone (a pair-mode switch moves a strip to another channel).
    // The choice belongs to what the question names, so its address, or the
    // source an addressless pop-up stands for, is kept from now on.
    const NSControls::PendingTarget question(
        this, NSControls::PendingAddress::boundTo(*this, m_choiceTarget ? m_choiceTarget() : -1),
        NSControls::PendingTarget::Kind::Question);
    const unsigned askedValue = remapParams(unsigned(newValue + m_valueOffset), false);
    QPointer<CPopup_zel7a> alive(this);
    const int answer = m_confirm->confirm(this, oldValue, newValue);
    if (answer != 0 || !alive || question.cancelled())
        return;
    if (NSControls::PendingAddress::boundTo(*this, question.address().value) == question.address()) {
        setSelection(index);
        return;
    }
    // Rebound meanwhile: the choice goes where the question named, not to
    // the new binding; another memory API (or none) means the document the
    // question was about is gone, and the choice is dropped.
    if (m_silent == 0)
        question.write(int(askedValue), m_memAPI);
}

bool CPopup_zel7a::choicesHold() const {
    return !m_gridTarget || m_gridTarget->holds(*this);
}

int CPopup_zel7a::choiceTarget() const {
    if (const NSControls::PendingTarget* pending = NSControls::PendingTarget::of(this);
        pending && pending->kind() == NSControls::PendingTarget::Kind::Question)
        return pending->address().value;
    return m_choiceTarget ? m_choiceTarget() : -1;
}

// ---- memory ----

void CPopup_zel7a::process(const quint8* data, int op, quint32) {
    // Asked again by a listener that trims the list made below: the choice is
    // taken once, from the trimmed list.
    if (m_makingList)
        return;
    if (!NSControls::beginProcess(*this, this))
        return;
    int v = m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
    if (op == kProcessCopy) {
        NSControls::copyValue(*this, data, v);
        return;
    }
    // The list first: its listeners may trim it, which moves the choices.
    m_makingList = true;
    createDynamicStringList();
    m_makingList = false;
    v = NSControls::valueForOp(*this, data, op, v, false);
    TMemSilentHelper_zel7a silent(m_silent, op);
    double value = 0, minimum = 0, maximum = 0;
    bool valid = false;
    if (getInformation(value, minimum, maximum, valid))
        m_valueOffset = int(minimum);
    const int choice = int(remapParams(unsigned(v - m_valueOffset), true));
    // A disabled pop-up takes no choice, yet the one it holds must stay
    // memory's: otherwise it keeps the choice of the parameter it was bound
    // to before (another channel's, across a bind) and shows that when it
    // is enabled again. It only holds it: no text, no signal, no write.
    if (!selectable()) {
        if (op == kProcessRefresh)
            holdChoice(choice);
    } else {
        setRawSelection(choice);
    }
    if (m_item)
        m_item->updateSelected(m_mapping ? int(m_mapping->indexOf(choice)) : choice);
}

// ---- the choice window ----

void CPopup_zel7a::dynamicPopup() {
    if (m_item) {
        m_item->setPopupParent(nullptr);
        delete m_item.data();
    }
    createDynamicStringList();
    m_itemStates.clear();
    emit aboutToShow();
    auto* item = new CPopupItem(this, m_labels, parentWidget());
    m_item = item;
    // The choice window offers choices for the binding of now: the window's
    // re-target closes it.
    m_gridTarget = std::make_unique<NSControls::PendingTarget>(
        this, NSControls::PendingAddress::boundTo(*this), NSControls::PendingTarget::Kind::Gesture);
    m_gridTarget->onCancel([this] { cancel(); });
    item->setSelectedItem(m_selection);
    item->popup();
}

bool CPopup_zel7a::cancel() {
    if (!m_item)
        return false;
    m_item->cancelClose();
    return true;
}

void CPopup_zel7a::mousePressEvent(QMouseEvent* event) {
    if (m_labelContains.contains(event->position().toPoint())) {
        emit hideLabel();
        emit labelEdit();
        return;
    }
    if (!rightButtonMode) {
        COnOffButton_zel7a::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    QMouseEvent left(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                     Qt::LeftButton, Qt::LeftButton, event->modifiers());
    COnOffButton_zel7a::mousePressEvent(&left);
}

void CPopup_zel7a::mouseReleaseEvent(QMouseEvent* event) {
    // The release of the press that opened the choice window, when it reaches
    // the button at all, ends only the press; the window's closing sends
    // the release that counts.
    const bool opening = m_item && !m_item->isClosing();
    if (!opening)
        m_gridTarget.reset();
    if (isEnabled() && !opening) {
        emit closePopup();
        emit closePopup(!m_notTaken);
        m_notTaken = true;
    }
    COnOffButton_zel7a::mouseReleaseEvent(event);
}

void CPopup_zel7a::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    updateErasePixmap(nullptr);
}

void CPopup_zel7a::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    updateErasePixmap(nullptr);
}

void CPopup_zel7a::changeEvent(QEvent* event) {
    COnOffButton_zel7a::changeEvent(event);
    if (event->type() != QEvent::EnabledChange || showsImages())
        return;
    if (m_greyOnDisable || isEnabled())
        setText(NSControls::shownText(labelAt(m_selection)));
    else
        setText(QStringLiteral("---"));
    updateErasePixmap(nullptr);
}

// ---- look ----

Qt::Alignment CPopup_zel7a::qtAlignment(int formAlignment) {
    // The forms' numbers: 1 left, 2 right, 4 centred across, 8 justified,
    // 16 top, 32 bottom, 64 centred up and down.
    static constexpr std::pair<int, Qt::AlignmentFlag> kBits[] = {
        {1, Qt::AlignLeft}, {2, Qt::AlignRight},   {4, Qt::AlignHCenter}, {8, Qt::AlignJustify},
        {16, Qt::AlignTop}, {32, Qt::AlignBottom}, {64, Qt::AlignVCenter}};
    Qt::Alignment alignment;
    for (const auto& [bit, flag] : kBits)
        if (formAlignment & bit)
            alignment |= flag;
    return alignment;
}

QColor CPopup_zel7a::shownBackgroundColor() const {
    QColor colour = palette().color(QPalette::Window);
    if ((isEnabled() || !m_greyOnDisable) && m_focusColor.isValid() && hasFocus()) {
        const int s = colour.hsvSaturation();
        const int sF = m_focusColor.hsvSaturation();
        colour.setHsv(m_focusColor.hsvHue(), sF + (255 - sF) * s / 255, colour.value());
    }
    return colour;
}

QColor CPopup_zel7a::shownTextColor() const {
    if (!isEnabled() && m_greyOnDisable)
        return QColor(128, 128, 128);
    QColor colour = m_textColor;
    if (m_focusColor.isValid() && hasFocus()) {
        const int s = colour.hsvSaturation();
        const int sF = m_focusColor.hsvSaturation();
        colour.setHsv(m_focusColor.hsvHue(), sF + (255 - sF) * s / 255, colour.value());
    }
    return colour;
}

void CPopup_zel7a::drawAll(QPainter& painter) const {
    painter.fillRect(rect(), shownBackgroundColor());
    if (!isEnabled() && !m_greyOnDisable)
        return;
    painter.setPen(QPen(shownTextColor(), 0));
    painter.setFont(font());
    painter.drawText(rect(), int(qtAlignment(m_alignment)), text());
    if (hasFocus() && m_focusRect) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CPopup_zel7a::repaintScreenPrimitive(QPainter& painter) const {
    if (showsImages())
        COnOffButton_zel7a::repaintScreenPrimitive(painter);
    else
        drawAll(painter);
}

void CPopup_zel7a::updateErasePixmap(QPixmap* pixmap) {
    if (pixmap) {
        m_look.fix(*pixmap);
    } else {
        if (showsImages())
            COnOffButton_zel7a::updateErasePixmap(nullptr);
        m_look.markStale();
    }
    update();
}

QPixmap CPopup_zel7a::look() const {
    const auto paint = [this](QPainter& painter) { repaintScreenPrimitive(painter); };
    if (m_look.isFixed())
        return m_look.kept();
    // The images are the on/off button's, kept by it.
    if (showsImages())
        return NSControls::renderWidgetPixmap(this, paint);
    if (size().isEmpty())
        return m_look.kept();
    // Everything drawAll draws from.
    const bool focusRect = hasFocus() && m_focusRect;
    NSControls::LookKey key;
    key.kind = "CPopup_zel7a";
    key.size = size();
    key.ratio = devicePixelRatioF();
    key.colours[0] = shownBackgroundColor().rgba();
    key.colours[1] = shownTextColor().rgba();
    key.colours[2] = focusRect ? palette().color(QPalette::WindowText).rgba() : 0;
    key.flags = int(qtAlignment(m_alignment)) | (isEnabled() ? 1 << 16 : 0) |
                (m_greyOnDisable ? 1 << 17 : 0) | (focusRect ? 1 << 18 : 0);
    key.font = font();
    key.text = text();
    return m_look.picture(this, key, paint);
}

void CPopup_zel7a::updateErasePixmapBridge() {
    updateErasePixmap(nullptr);
    repaint();
}

void CPopup_zel7a::resizeEvent(QResizeEvent* event) {
    COnOffButton_zel7a::resizeEvent(event);
    if (!m_look.isFixed())
        updateErasePixmap(nullptr);
}

void CPopup_zel7a::paintEvent(QPaintEvent* event) {
    if (showsImages()) {
        COnOffButton_zel7a::paintEvent(event);
        return;
    }
    const QPixmap shown = look();
    QPainter painter(this);
    if (shown.isNull())
        drawAll(painter);
    else
        painter.drawPixmap(0, 0, shown);
}

// ---- grid ----

QList<QList<int>> CPopup_zel7a::gridRows(const QStringList& labels, int columns, bool grouping,
                                         const QList<quint16>& groupSizes, int groupMatchCnt) {
    columns = qMax(1, columns);
    const int total = int(labels.size());
    // Group sizes.
    QList<int> groups;
    if (!grouping) {
        if (total > 0)
            groups.append(total);
    } else {
        int placed = 0;
        int size = 0;
        const int match = qMax(1, groupMatchCnt);
        for (int k = 0; placed < total; ++k) {
            if (k < groupSizes.size())
                size = groupSizes.at(k);
            int s = size;
            if (s > 0) {
                // chosen: a group larger than the choices left is cut to them.
                s = qMin(s, total - placed);
            } else {
                const QString prefix = labels.at(placed).left(match);
                s = 1;
                while (placed + s < total && labels.at(placed + s).startsWith(prefix))
                    ++s;
            }
            groups.append(s);
            placed += s;
        }
    }
    QList<QList<int>> rows;
    int next = 0;
    for (int s : groups) {
        const int r = (s + columns - 1) / columns;
        int remaining = s;
        for (int h = 0; h < r; ++h) {
            const int inRow = (remaining + (r - h) - 1) / (r - h);
            QList<int> row(columns, -1);
            for (int c = 0; c < inRow; ++c)
                row[c] = next++;
            remaining -= inRow;
            rows.append(row);
        }
    }
    return rows;
}

// ---- choice cells ----

CPopupLabel::CPopupLabel(QWidget* parent, CPopupItem* item) : QPushButton(parent), m_item(item) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, false);
    connect(this, &QAbstractButton::clicked, this, &CPopupLabel::customPressed);
}

QPalette CPopupLabel::lookPalette(const QPalette& base, Look look) {
    QPalette p = base;
    p.setCurrentColorGroup(QPalette::Active);
    switch (look) {
    case Hovered:
        p.setColor(QPalette::Button, base.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::ButtonText, base.color(QPalette::Active, QPalette::HighlightedText));
        break;
    case Selected:
        p.setColor(QPalette::Button, base.color(QPalette::Active, QPalette::Highlight).darker(200));
        p.setColor(QPalette::ButtonText, base.color(QPalette::Active, QPalette::BrightText));
        break;
    case Normal:
        break;
    }
    return p;
}

void CPopupLabel::polish() {
    for (Look look : {Normal, Hovered, Selected})
        m_looks[look] = lookPalette(palette(), look);
    m_palette = m_previous = m_looks[Normal];
}

void CPopupLabel::polish(const QPalette (&looks)[3]) {
    for (int look = 0; look < 3; ++look)
        m_looks[look] = looks[look];
    m_palette = m_previous = m_looks[Normal];
}

void CPopupLabel::setLook(Look look) {
    m_previous = m_palette;
    m_palette = m_looks[look];
    update();
}

void CPopupLabel::restoreLook() {
    m_palette = m_previous;
    update();
}

void CPopupLabel::customPressed() {
    emit customClose(this);
}

void CPopupLabel::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    if (m_item)
        m_item->highlight(m_index);
}

void CPopupLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawButton(&painter);
}

void CPopupLabel::drawButton(QPainter* painter) {
    painter->fillRect(rect(), m_palette.color(QPalette::Active, QPalette::Button));
    const QRect area = rect().adjusted(2, 0, 0, 0);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    if (isEnabled()) {
        painter->setPen(m_palette.color(QPalette::Active, QPalette::ButtonText));
        painter->drawText(area, flags, text());
    } else if (m_item && m_item->highlightedItem() == m_index) {
        painter->setPen(m_palette.color(QPalette::Active, QPalette::HighlightedText));
        painter->drawText(area, flags, text());
    } else {
        painter->setPen(m_palette.color(QPalette::Active, QPalette::Light));
        painter->drawText(area.translated(1, 1), flags, text());
        painter->setPen(m_palette.color(QPalette::Active, QPalette::Dark));
        painter->drawText(area, flags, text());
    }
}

// ---- choice window ----

CPopupItem::CPopupItem(CPopup_zel7a* owner, const QStringList& labels, QWidget* parent)
    : QLabel(parent, Qt::Popup | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint), m_owner(owner),
      m_labels(labels) {
    // Dismissed or chosen, the window goes.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    setAlignment(Qt::AlignCenter);
    setMouseTracking(true);
    if (owner) {
        m_selected = owner->currentSelection();
        // A window of its own, drawn in the colours of the window it opens from.
        setPalette(NSControls::explicitPalette(owner->palette()));
        setFont(owner->font());
    }
    const int columns = owner ? qMax(1, owner->columnsCount()) : 12;
    m_grid = owner ? CPopup_zel7a::gridRows(labels, columns, owner->grouping(), owner->getGroupOverride(),
                                            owner->groupMatchCnt())
                   : CPopup_zel7a::gridRows(labels, columns, true, {}, 1);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(QMargins() + (owner ? owner->cellMargin() : 3));
    layout->setSpacing(owner ? owner->cellSpacing() : 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const QSize cellSize = owner ? owner->labelSize() : QSize(37, 16);
    // Every cell has the three looks of the window's palette.
    QPalette looks[3];
    for (CPopupLabel::Look look : {CPopupLabel::Normal, CPopupLabel::Hovered, CPopupLabel::Selected})
        looks[look] = CPopupLabel::lookPalette(palette(), look);
    m_cells.resize(labels.size(), nullptr);
    for (int r = 0; r < m_grid.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const int index = m_grid[r][c];
            if (index < 0) {
                layout->addItem(new QSpacerItem(cellSize.width(), cellSize.height(), QSizePolicy::Fixed,
                                                QSizePolicy::Fixed),
                                r, c);
                continue;
            }
            auto* cell = new CPopupLabel(this, this);
            cell->polish(looks);
            cell->setFixedSize(cellSize);
            cell->setText(NSControls::shownText(labels.at(index)));
            cell->setIndex(index);
            cell->setEnabled(!owner || owner->isItemEnabled(index));
            connect(cell, &CPopupLabel::customClose, this,
                    [this](CPopupLabel* chosen) { customClose(chosen, true); });
            layout->addWidget(cell, r, c);
            m_cells[index] = cell;
        }
    }
}

CPopupItem::~CPopupItem() = default;

CPopupLabel* CPopupItem::cell(int index) const {
    return index >= 0 && index < m_cells.size() ? m_cells.at(index) : nullptr;
}

void CPopupItem::highlight(int index) {
    CPopupLabel* entered = cell(index);
    if (!entered || index == m_highlighted)
        return;
    if (CPopupLabel* before = cell(m_highlighted))
        before->restoreLook();
    entered->setLook(CPopupLabel::Hovered);
    m_highlighted = index;
}

void CPopupItem::updateSelected(int index) {
    if (CPopupLabel* before = cell(m_selected))
        before->setLook(CPopupLabel::Normal);
    m_selected = index;
    if (CPopupLabel* now = cell(index))
        now->setLook(CPopupLabel::Selected);
}

void CPopupItem::popup() {
    for (CPopupLabel* c : std::as_const(m_cells))
        if (c)
            c->setLook(CPopupLabel::Normal);
    if (CPopupLabel* selected = cell(m_selected))
        selected->setLook(CPopupLabel::Selected);
    if (m_owner)
        move(m_owner->mapToGlobal(QPoint(0, m_owner->height())));
    show();
    adjustPositionToRect();
}

QPoint CPopupItem::fittingShift(const QRect& window, const QRect& available) {
    if (available.contains(window))
        return {};
    auto shift = [](int low, int high, int screenLow, int screenHigh) {
        int d = 0;
        if (high > screenHigh)
            d = screenHigh - high;
        else if (low < screenLow)
            d = screenLow - low;
        // A window larger than the screen keeps its start on the screen.
        if (low + d < screenLow)
            d = screenLow - low;
        else if (low + d > screenHigh)
            d = screenHigh - high;
        return d;
    };
    return {shift(window.left(), window.right(), available.left(), available.right()),
            shift(window.top(), window.bottom(), available.top(), available.bottom())};
}

void CPopupItem::adjustPositionToRect() {
    const QRect window = frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(window.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPoint d = fittingShift(window, screen->availableGeometry());
    if (!d.isNull())
        move(pos() + d);
}

int CPopupItem::indexAfterKey(int key, int index) const {
    const int count = int(m_labels.size());
    if (count == 0)
        return -1;
    switch (key) {
    case Qt::Key_Left:
        return index - 1 < 0 ? count - 1 : index - 1;
    case Qt::Key_Right:
        return index + 1 >= count ? 0 : index + 1;
    case Qt::Key_Down:
    case Qt::Key_Up:
        break;
    default:
        return index;
    }
    const int rows = int(m_grid.size());
    if (rows == 0)
        return -1;
    const int columns = int(m_grid.first().size());
    int row = -1, column = 0;
    for (int r = 0; r < rows && row < 0; ++r) {
        const int c = int(m_grid[r].indexOf(index));
        if (index >= 0 && c >= 0) {
            row = r;
            column = c;
        }
    }
    const bool down = key == Qt::Key_Down;
    if (row < 0)
        row = down ? -1 : rows;
    // One pass over every cell at most.
    for (int step = 0; step < rows * columns; ++step) {
        if (down) {
            if (++row >= rows) {
                row = 0;
                column = (column + 1) % columns;
            }
        } else if (--row < 0) {
            row = rows - 1;
            column = column == 0 ? columns - 1 : column - 1;
        }
        if (m_grid[row][column] >= 0)
            return m_grid[row][column];
    }
    return -1;
}

void CPopupItem::keyPressEvent(QKeyEvent* event) {
    const int start = m_highlighted >= 0 ? m_highlighted : m_selected;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (CPopupLabel* chosen = cell(start)) {
            if (chosen->isEnabled())
                customClose(chosen, true);
        }
        return;
    case Qt::Key_Escape:
        cancelClose();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int next = indexAfterKey(event->key(), start);
        if (next >= 0 && next < m_labels.size())
            highlight(next);
        break;
    }
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void CPopupItem::customClose(CPopupLabel* chosenCell, bool chosen) {
    if (!chosen || !chosenCell)
        return;
    QPointer<CPopupItem> alive(this);
    // A text that occurs twice chooses its first occurrence.
    const int index =
        chosenCell->index() < 0 ? -1 : int(m_labels.indexOf(m_labels.value(chosenCell->index())));
    if (index < 0)
        return;
    if (m_owner && !m_owner->choicesHold()) {
        cancelClose();
        return;
    }
    if (m_owner)
        m_owner->m_notTaken = false;
    chosenCell->setLook(CPopupLabel::Selected);
    m_selected = index;
    if (m_owner)
        m_owner->setSelectionConfirm(index);
    if (alive)
        cancelClose();
}

void CPopupItem::cancelClose() {
    if (m_closing)
        return;
    m_closing = true;
    if (NS_Utilities::mainThreadRunning())
        close();
    else
        deleteLater();
}

void CPopupItem::closeEvent(QCloseEvent* event) {
    event->accept();
    m_closing = true;
    if (m_owner) {
        // The press that opened the window never saw its release: the owner
        // gets one now.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), m_owner->mapToGlobal(QPointF(0, 0)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_owner, &release);
    }
}
