/*
 * Keeps one current menu index in step with a bound parameter. A click or key opens the menu, the
 * chosen action goes to changedTheMenu, and setCurrentImage, the one place that assigns m_current,
 * writes the index out, repaints and emits valueChanged. Values from memory come in through
 * process and take the same path, with m_silent deciding in writeIndex whether anything is
 * written. setMenuItemList builds the menu and both index maps, so setSorted has to be called
 * before it.
 */
#include "widgets/controls/CPullDownMenu_zel7a.h"

#include "memapi/TParamInfo.h"
#include "widgets/controls/PendingTarget.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

// ---- menu ----

CMenuObject::CMenuObject(QWidget* owner) : QMenu(owner) {
    setObjectName(QStringLiteral("popup"));
    setMouseTracking(true);
    hide();
}

CMenuObject::~CMenuObject() = default;

// m_owner has to be set before the menu shows, since hideEvent sends its release there.
void CMenuObject::popupFor(QWidget* owner, const QPoint& point) {
    m_owner = owner;
    popup(point);
}

// With the menu placed at the control's lower edge, a release over the control lies outside the
// menu: for a control 20 high, a release at y 10 is at y -10 here and is dropped, which leaves the
// menu open.
void CMenuObject::mouseReleaseEvent(QMouseEvent* event) {
    // The release of the press that opened the menu picks nothing.
    if (rect().contains(event->position().toPoint()))
        QMenu::mouseReleaseEvent(event);
}

void CMenuObject::mouseMoveEvent(QMouseEvent* event) {
    QMenu::mouseMoveEvent(event);
}

void CMenuObject::hideEvent(QHideEvent* event) {
    QMenu::hideEvent(event);
    if (m_owner) {
        // The owner never saw the release of its opening press.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), m_owner->mapToGlobal(QPointF(0, 0)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_owner, &release);
    }
}

// ---- control ----

CPullDownMenu_zel7a::CPullDownMenu_zel7a(QWidget* parent, const char* name)
    : QLabel(parent), m_menu(new CMenuObject(this)) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    m_defaultKind = 0;
    m_undoEnabled = false;
}

CPullDownMenu_zel7a::~CPullDownMenu_zel7a() {
    releaseBinding();
    delete m_menu;
}

ZEL7A_CONTROL_FORWARDS_BINDING(CPullDownMenu_zel7a)

void CPullDownMenu_zel7a::connectMemAPI() {
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    if (memAPIReady() && m_memAPI)
        m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
}

// Text of 10 or more characters comes back trimmed but otherwise unchanged; 42 becomes 0000000042.
QString CPullDownMenu_zel7a::padWithZeros(const QString& text) {
    const QString bare = text.trimmed();
    return bare.size() >= 10 ? bare : QString(10 - bare.size(), u'0') + bare;
}

// Item position to menu index: with the list 30;10;20 sorted, position 0 (30) gives 2. What has no
// entry comes back as it is, so callers check the result against items().
int CPullDownMenu_zel7a::memapiToMenu(int value) const {
    if (m_memoryToMenu.isEmpty() || value == -1)
        return value;
    return m_memoryToMenu.value(value, value);
}

int CPullDownMenu_zel7a::menuToMemapi(int index) const {
    if (m_menuToMemory.isEmpty() || index == -1)
        return index;
    return m_menuToMemory.value(index, index);
}

// m_selectedItem is a menu index, hence the sorted list when there is one. That list holds
// reprinted numbers, so an item 007 reads 7 here while its menu entry keeps 007.
QString CPullDownMenu_zel7a::shownText() const {
    const QStringList& list = m_sorted && !m_sortedItems.isEmpty() ? m_sortedItems : m_items;
    return m_selectedItem >= 0 && m_selectedItem < list.size() ? list.at(m_selectedItem) : QString();
}

void CPullDownMenu_zel7a::setMenuItemList(const QString& text) {
    if (text == menuItemList())
        return;
    const QStringList parts = text.split(u';', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    m_items = parts;
    m_menu->clear();
    m_menuToMemory.clear();
    m_memoryToMenu.clear();
    m_sortedItems.clear();
    if (m_sorted) {
        // Sorted as numbers, not as text, so 9 comes before 10; an item that is no number counts
        // as 0.
        QList<qint64> numbers;
        for (const QString& item : std::as_const(m_items))
            numbers.append(item.trimmed().toLongLong());
        std::sort(numbers.begin(), numbers.end());
        for (qint64 n : std::as_const(numbers))
            m_sortedItems.append(QString::number(n));
    }
    QList<QPair<int, int>> order; // menu index, item position
    // Example, sorted 30;10;20: item 0 gets menu index 2, item 1 gets 0, item 2 gets 1. Unsorted,
    // both maps are the identity.
    for (int i = 0; i < m_items.size(); ++i) {
        int m = i;
        if (m_sorted)
            m = int(m_sortedItems.indexOf(QString::number(m_items.at(i).trimmed().toLongLong())));
        order.append({m, i});
        m_menuToMemory[m] = i;
        m_memoryToMenu[i] = m;
    }
    // Actions are added in menu-index order because updateCheck finds them by their position in
    // the menu.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : std::as_const(order)) {
        const int m = entry.first;
        const int i = entry.second;
        QString shown = m_items.at(i);
        shown.replace(u'&', QStringLiteral("&&"));
        QAction* action = m_menu->addAction(NSControls::shownText(shown));
        action->setCheckable(true);
        action->setData(m);
        connect(action, &QAction::triggered, this, [this, m] {
            // A choice offered for the binding the menu opened on, and that
            // binding is gone: dropped.
            const bool holds = !m_menuTarget || m_menuTarget->holds(*this);
            m_menuTarget.reset();
            if (holds)
                changedTheMenu(m);
        });
    }
    // The offset is the parameter's minimum. With minimum 1 and value 3, v is 2, and in the sorted
    // example item 2 is menu index 1. If getInformation fails, the earlier offset stays.
    if (m_bound && memAPIReady() && m_memAPI) {
        double value = 0, minimum = 0, maximum = 0;
        bool valid = false;
        if (getInformation(value, minimum, maximum, valid))
            m_valueOffset = int(minimum);
        const int v = m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr) - m_valueOffset;
        const int m = memapiToMenu(v);
        // Reading memory writes nothing back.
        TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
        if (v >= 0 && v < items() && m >= 0 && m < items())
            changedTheMenu(m);
    } else {
        changedTheMenu(0);
    }
}

void CPullDownMenu_zel7a::setCombinedImage(const QPixmap& image) {
    m_image = image;
    if (isVisible())
        update();
}

void CPullDownMenu_zel7a::setnSubImages(int n) {
    if (n == m_nSubImages)
        return;
    m_nSubImages = n;
    updateDimensions();
}

// Without an image the size stays as set. A 40 by 120 image with 4 rows gives a control 40 by 30;
// 0 or 1 rows mean the full height, which also avoids a division by zero.
void CPullDownMenu_zel7a::updateDimensions() {
    const QSize size = NSControls::logicalSize(m_image);
    if (size.width() <= 0)
        return;
    setFixedSize(size.width(), m_nSubImages <= 1 ? size.height() : size.height() / m_nSubImages);
}

void CPullDownMenu_zel7a::setWantCheck(bool on) {
    m_wantCheck = on;
    updateCheck(m_current);
}

void CPullDownMenu_zel7a::updateCheck(int index) {
    const QList<QAction*> actions = m_menu->actions();
    for (int i = 0; i < actions.size(); ++i)
        actions.at(i)->setChecked(m_wantCheck && i == index);
}

void CPullDownMenu_zel7a::setEnableFocusRect(bool on) {
    setFocusPolicy(Qt::StrongFocus);
    connect(m_menu, &QMenu::aboutToHide, this, qOverload<>(&QWidget::setFocus), Qt::UniqueConnection);
    m_focusRect = on;
}

void CPullDownMenu_zel7a::popup() {
    // A window of its own, drawn in the colours of the window it opens from.
    m_menu->setPalette(NSControls::explicitPalette(palette()));
    // Made before the menu opens, so it stands for the binding at that moment. It stays until a
    // choice resets it or the next popup replaces it.
    m_menuTarget = std::make_unique<NSControls::PendingTarget>(
        this, NSControls::PendingAddress::boundTo(*this), NSControls::PendingTarget::Kind::Gesture);
    m_menuTarget->onCancel([this] { m_menu->hide(); });
    m_menu->popupFor(this, mapToGlobal(QPoint(0, height())));
}

void CPullDownMenu_zel7a::changedTheMenu(int index) {
    m_selectedItem = index;
    // The click has already toggled the checkable action, so picking the current entry again would
    // clear its mark; this sets it back, even when setCurrentImage then finds nothing to change.
    updateCheck(index);
    if (index >= 0)
        setCurrentImage(index);
}

void CPullDownMenu_zel7a::indexChanged(int index) {
    if (index < 0 || index >= items())
        return;
    setCurrentImage(index);
    updateCheck(index);
}

void CPullDownMenu_zel7a::incMenu() {
    const int n = qMin(m_current + 1, m_nSubImages - 1);
    setCurrentImage(n);
    if (n >= 0 && n < m_nSubImages)
        updateCheck(n);
}

void CPullDownMenu_zel7a::decMenu() {
    const int n = qMax(m_current - 1, 0);
    setCurrentImage(n);
    if (n < items())
        updateCheck(n);
}

void CPullDownMenu_zel7a::toggleImage() {
    const int next = m_current + 1;
    setCurrentImage(next >= m_nSubImages ? 0 : next);
}

// Turns the menu index back into an item position and adds the minimum: sorted 30;10;20 with
// minimum 1, index 2 gives position 0 and writes 1.
void CPullDownMenu_zel7a::writeIndex(int index) {
    if (m_silent == 0 && memAPIReady() && m_memAPI)
        m_memAPI->MAPI_setValue(element, parameter, channel, menuToMemapi(index) + m_valueOffset,
                                m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
}

void CPullDownMenu_zel7a::setCurrentImage(int index) {
    // chosen: a negative index is ignored as one past the last is.
    if (index < 0)
        return;
    if (hasImage()) {
        if (index >= m_nSubImages || index == m_current)
            return;
        m_current = index;
    } else {
        // Before the first choice m_selectedItem is still -1, so a direct call with 0 goes through
        // although m_current starts at 0.
        if (index == m_current && m_selectedItem != -1)
            return;
        m_current = m_selectedItem = index;
    }
    // m_current is set by now, so a notification that comes back during the write meets the same
    // index and stops at the tests above. valueChanged follows for silent changes too.
    writeIndex(index);
    updateDimensions();
    update();
    emit valueChanged(index);
}

void CPullDownMenu_zel7a::process(const quint8* data, int op, quint32) {
    if (!NSControls::beginProcess(*this, this))
        return;
    int v = m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
    if (op == kProcessCopy) {
        NSControls::copyValue(*this, data, v);
        return;
    }
    v = NSControls::valueForOp(*this, data, op, v, false);
    TMemSilentHelper_zel7a silent(m_silent, op);
    const int f = v - m_valueOffset;
    const int m = memapiToMenu(f);
    // Both numbers are checked, since memapiToMenu hands back what it cannot map.
    if (f >= 0 && f < items() && m >= 0 && m < items())
        changedTheMenu(m);
}

void CPullDownMenu_zel7a::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        popup();
}

void CPullDownMenu_zel7a::keyPressEvent(QKeyEvent* event) {
    if (hasFocus() && m_focusRect && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return))
        popup();
}

void CPullDownMenu_zel7a::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (hasImage()) {
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, m_current), m_image, QSize(1, rows()));
    } else {
        if (!isEnabled())
            painter.setPen(QColor(128, 128, 128));
        else
            painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, NSControls::shownText(shownText()));
    }
    if (hasFocus() && m_focusRect) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        // A one-pixel pen draws one pixel past the given width and height, so both are cut by 1.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
