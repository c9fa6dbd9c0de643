/*
 * Shows the setup's events as a list and keeps it in step with the console's data. goSetupWindow()
 * hands the list and the memory API to the event list object, whose fillList() builds a row per
 * event between two blocks of blank rows and watches the trigger time and scene number of each
 * event. Changes arrive in eventValueChanged(), which passes them to the matching cell. Once the
 * list is visible, two notifiers follow the current event and the count of valid events. Whether a
 * row shows its cells depends on both its validity and its scene number.
 */
#include "addons/libtemplate/CEventTemplate.h"

#include "addons/libtemplate/CBaseListItemElem.h"
#include "addons/libtemplate/CItemElemNonLib.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/ControlsCommon.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QEvent>
#include <QTimer>

namespace {

constexpr int kSceneKind = 0;
// Blank rows on each side of the events; with half a view of them above, even the first event can
// stand in the middle of the list.
constexpr int kFillers = 50;
constexpr int kFillerBelow = 10000;
constexpr int kFillerAbove = -1;
// The data columns of an event row.
constexpr int kNumberColumn = 0;
// setValid() loops from this column to kTitleColumn, so the three must stay consecutive.
constexpr int kTriggerColumn = 1;
constexpr int kSceneColumn = 2;
constexpr int kTitleColumn = 3;

const QString kEventTime = QStringLiteral("FEkSetupTCEvent/kTCEventTime");
const QString kEventScene = QStringLiteral("FEkSetupTCEvent/kTCEventSceneNumber");
// Where those two stand, the event being the channel.
constexpr short kEventModule = NSMapModule::kSetupTCEvent;
constexpr short kTimeParameter = NSMapParam::kSetupTCEvent::kTCEventTime;
constexpr short kSceneParameter = NSMapParam::kSetupTCEvent::kTCEventSceneNumber;
const char kCurrentEvent[] = "00kSetupTCEventSetting/kTCEventNow";
const char kValidCount[] = "00kSetupTCEventSetting/kTCEventNumValid";

// A filler gets no cells, cannot be selected and is not entered in m_rows, so event updates do not
// reach it.
CEventListListItem* makeFiller(int number, CListWidge_zel7a* list, IMemAPI* api) {
    auto* row = new CEventListListItem(number, list, api);
    row->setFiller(true);
    row->setFlags(row->flags() & ~Qt::ItemIsSelectable);
    return row;
}

} // namespace

// ---------------------------------------------------------------- rows

CEventListListItem::CEventListListItem(int number, CListWidge_zel7a* list, IMemAPI* memApi)
    : CBaseListItem(number, list, memApi, CListWidgeItem_zel7a::Detached{}) {
    setFlags(flags() & ~Qt::ItemIsDragEnabled);
}

// Text cells yield a null pixmap here, leaving their display to the text path.
QPixmap CEventListListItem::columnPixmap(int column, bool selected) {
    CBaseListItemElem* c = cell(column);
    if (c != nullptr && !c->isText(selected))
        return c->pixmap(selected);
    return QPixmap();
}

// The three cells after the number start hidden; setValid() and setSceneNumber() reveal them once
// the event is known to be valid and to have a scene.
void CEventListListItem::buildCells(int entry) {
    m_eventNumber = entry;
    // No scene until the scene-number cell says which.
    setEntry(-1);
    setCell(kNumberColumn, new CItemElemId(kNumberColumn, this, entry, QString(), QStringLiteral("%03d")));
    auto* trigger = new CItemElemNonLibTrigger(kTriggerColumn, this, kEventTime);
    setCell(kTriggerColumn, trigger);
    trigger->setShown(false);
    auto* scene = new CItemElemNonLibId(kSceneColumn, this, kEventScene);
    setCell(kSceneColumn, scene);
    scene->setShown(false);
    auto* title =
        new CItemElemSring(kTitleColumn, this, QStringLiteral("lib_title"), 0, QString(), QString());
    setCell(kTitleColumn, title);
    title->setShown(false);
    m_sceneNumberCell = scene;
}

// The loop shows all three cells first, then a missing scene hides number and title again, leaving
// the trigger visible. Reversing the two steps would show scene cells for an event that has none.
void CEventListListItem::setValid(bool valid) {
    if (valid == m_valid)
        return;
    m_valid = valid;
    for (int column = kTriggerColumn; column <= kTitleColumn; ++column)
        if (CBaseListItemElem* c = cell(column))
            c->setShown(valid);
    // An event without a scene shows neither number nor title.
    if (valid && entry() == -1)
        setSceneNumber(-1);
    triggerListUpdate();
}

// The row's entry is the recalled scene, not the event number, and any negative scene is stored as
// -1. If scene 4 arrives while the row is invalid, the entry becomes 4 but the cells stay hidden;
// a later setValid(true) shows them.
void CEventListListItem::setSceneNumber(int scene) {
    if (isFiller())
        return;
    setEntry(scene < 0 ? -1 : scene);
    if (m_valid || scene < 0) {
        for (int column : {kSceneColumn, kTitleColumn})
            if (CBaseListItemElem* c = cell(column))
                c->setShown(scene >= 0);
    }
    triggerListUpdate();
}

// ---------------------------------------------------------------- the list

QSize CEventListWidge::sizeHint() const {
    // The width covers the columns, both frame edges and the vertical scroll bar, so the bar does
    // not cut into the last column.
    return QSize(header()->length() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
                 CListWidge_zel7a::sizeHint().height());
}

// Calls QTreeWidget directly, here and in focusOutEvent(), which bypasses any focus handling in
// CListWidge_zel7a.
void CEventListWidge::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
}

void CEventListWidge::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
}

// ---------------------------------------------------------------- filling and following

void CEventListMemMemApi::fillList(int) {
    if (m_memAPI == nullptr || m_list == nullptr)
        return;
    // m_rows is indexed by event number, so entries of an earlier fill must go before new ones are
    // appended.
    release();
    m_first = CEventListListItem::kFirstEvent;
    m_last = CEventListListItem::kLastEvent;
    // Every event gets its row, whatever the scene library holds: the scene a row shows is
    // the one its event recalls, not its own number.
    QList<CListWidgeItem_zel7a*> rows;
    rows.reserve(m_last - m_first + 1 + 2 * kFillers);
    for (int n = 0; n < kFillers; ++n)
        rows.append(makeFiller(kFillerAbove, m_list, m_memAPI));
    // Two addresses per event, time and scene, with the event number as the channel;
    // eventValueChanged() finds its row by that channel.
    std::vector<CKeyWatch_zel7a::Address> watched;
    watched.reserve(2 * std::size_t(m_last - m_first + 1));
    for (int i = m_first; i <= m_last; ++i) {
        auto* row = new CEventListListItem(i, m_list, m_memAPI);
        row->setKind(kSceneKind);
        row->buildCells(i);
        rows.append(row);
        m_rows.push_back(row);
        watched.push_back({kEventModule, kTimeParameter, short(i)});
        watched.push_back({kEventModule, kSceneParameter, short(i)});
    }
    for (int n = 0; n < kFillers; ++n)
        rows.append(makeFiller(kFillerBelow, m_list, m_memAPI));
    m_watch = new CKeyWatch_zel7a(
        m_list, [this](const CKeyWatch_zel7a::Address& at, int value) { eventValueChanged(at, value); });
    m_watch->watch(*m_memAPI, watched);
    // Current values take the same path as later changes, so trigger and scene are in the rows
    // before they enter the list.
    for (const CKeyWatch_zel7a::Address& at : watched)
        eventValueChanged(at, m_watch->value(at));
    // Insertion comes before the hiding below, because a tree item can be hidden only once it
    // belongs to a tree.
    m_list->insertItems(rows);
    // How many fillers above show follows the list's height, which its window's layout gives it
    // as it shows.
    for (int n = 0; n < kFillers; ++n)
        m_list->row(n)->setHidden(true);
    // A list that is not yet visible has no final height to count rows by, so the event filter
    // waits for its Show event.
    if (m_list->isVisible())
        bringTopItemIntoView();
    else
        m_list->installEventFilter(this);
}

// Returning false lets the list handle the event itself as well.
bool CEventListMemMemApi::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::Show)
        bringTopItemIntoView();
    return false;
}

// The watch's callback looks rows up in m_rows, so the watch goes first. The row objects are not
// deleted here; they belong to the list.
void CEventListMemMemApi::release() {
    delete m_watch;
    m_rows.clear();
}

// Depends on fillList() appending rows in event order without gaps. An event outside the filled
// range, including a negative one, gives null.
CEventListListItem* CEventListMemMemApi::eventRow(int event) const {
    const int index = event - m_first;
    return index >= 0 && index < int(m_rows.size()) ? m_rows[std::size_t(index)] : nullptr;
}

// Two parameters are watched, so whatever is not the time is the scene number. A third watched
// parameter would need its own branch here.
void CEventListMemMemApi::eventValueChanged(const CKeyWatch_zel7a::Address& at, int value) {
    CEventListListItem* row = eventRow(at.channel);
    if (row == nullptr)
        return;
    if (CBaseListItemElem* cell = row->cell(at.parameter == kTimeParameter ? kTriggerColumn : kSceneColumn))
        cell->parameterChanged(value);
}

void CEventListMemMemApi::bringTopItemIntoView() {
    if (m_list == nullptr || m_rows.empty() || m_memAPI == nullptr)
        return;
    // The filter is removed so that a later Show does not create the notifiers a second time.
    m_list->removeEventFilter(this);
    const int rowHeight = qMax(1, m_rows.front()->height());
    // A view 360 pixels high with rows of 18 holds 20, so half is 10: fillers 0 to 39 stay hidden
    // and 40 to 49 show. The minimum of 1 in the row height prevents a division by zero.
    const int half = m_list->visibleHeight() / rowHeight / 2;
    // The fillers nearest the first event show.
    for (int n = 0; n < kFillers; ++n)
        m_list->row(n)->setHidden(n < kFillers - half);
    // In the list's object tree, as the watch: what refreshes the window (File > New or Open)
    // reaches them.
    m_current =
        CSimpleNotifier_zel7a::Create(*m_memAPI, this, QLatin1String(kCurrentEvent), 0,
                                      SLOT(slotCurrItem(int)), new CSimpleNotifier_zel7a(m_list, nullptr));
    m_validCount = CSimpleNotifier_zel7a::Create(*m_memAPI, this, QLatin1String(kValidCount), 0,
                                                 SLOT(slotValidStartItem(int)),
                                                 new CSimpleNotifier_zel7a(m_list, nullptr));
    // A window opening becomes the active one only once it has shown.
    QTimer::singleShot(NSControls::timing().eventListTopRowsMs, this, &CEventListMemMemApi::takeFocus);
}

void CEventListMemMemApi::takeFocus() {
    if (m_list != nullptr && listWindowActive())
        m_list->setFocus();
}

// Both levels must be active: the top-level window, and the nearest MDI sub-window around the list
// if there is one. A list outside any MDI sub-window needs just the first.
bool CEventListMemMemApi::listWindowActive() const {
    QWidget* top = m_list->window();
    if (!top->isActiveWindow())
        return false;
    for (QWidget* w = m_list->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame->mdiArea() == nullptr || frame->mdiArea()->activeSubWindow() == frame;
    }
    return true;
}

void CEventListMemMemApi::slotCurrItem(int event) {
    if (m_list == nullptr)
        return;
    // The list takes the focus only in the window the user works in: elsewhere it would end an
    // edit under way.
    takeFocus();
    // The current item is set with NoUpdate, which leaves the selection alone, so old selections
    // are cleared by hand. An event without a row therefore ends with nothing selected.
    for (CListWidgeItem_zel7a* row : m_list->selectedRows())
        row->setSelected(false);
    if (CEventListListItem* row = eventRow(event)) {
        m_list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        row->setSelected(true);
    }
}

// A count of 3 makes events numbered below 3 valid; a negative count makes none valid. setValid()
// returns early for an unchanged row, so only rows whose state changes are repainted.
void CEventListMemMemApi::slotValidStartItem(int count) {
    if (m_list == nullptr)
        return;
    for (CEventListListItem* row : m_rows)
        row->setValid(count >= 0 && row->eventNumber() < count);
}

// ---------------------------------------------------------------- the form

CEventTemplate::CEventTemplate(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(name != nullptr ? QLatin1String(name) : QStringLiteral("CEventTemplate"));
    setMinimumSize(700, 530);
    // A child widget does not paint its own background by default; the Window colour set below
    // needs this to appear.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(67, 68, 78));
    setPalette(p);
    QFont f = font();
    f.setFamily(QStringLiteral("Kestrine Big Font"));
    setFont(f);

    CEventTemplateLayout = new QGridLayout(this);
    CEventTemplateLayout->setObjectName(QStringLiteral("CEventTemplateLayout"));
    CEventTemplateLayout->setContentsMargins(11, 11, 11, 11);
    CEventTemplateLayout->setSpacing(6);

    cListEvent = new CEventListWidge(this, "cListEvent");
    // Fixed ties the list's width to sizeHint(), while its height grows with the form.
    cListEvent->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    cListEvent->setMinimumSize(59, 0);
    QPalette lp = cListEvent->palette();
    lp.setColor(QPalette::Base, QColor(19, 21, 72));
    lp.setColor(QPalette::Window, QColor(19, 21, 72));
    cListEvent->setPalette(lp);
    cListEvent->viewport()->setPalette(lp);
    // Tab does not reach the list; it gets the focus by a click or through takeFocus().
    cListEvent->setFocusPolicy(Qt::ClickFocus);
    cListEvent->setFrameShape(QFrame::Panel);
    cListEvent->setLineWidth(1);
    cListEvent->setIndentation(40);
    cListEvent->setColTitle(QColor(67, 68, 78));
    cListEvent->setColNormText(QColor(145, 204, 238));
    cListEvent->setColSelectBack(QColor(145, 204, 238));
    cListEvent->setColSelectText(QColor(17, 21, 79));
    cListEvent->setProperty("iLineThick", 4);
    cListEvent->setProperty("iRowHeight", 18);
    cListEvent->setProperty("bDoCentreSel", true);
    CEventTemplateLayout->addWidget(cListEvent, 0, 0);

    languageChange();
    resize(QSize(700, 593).expandedTo(minimumSizeHint()));
}

CEventTemplate::~CEventTemplate() {
    // The watch tells the rows: it goes before them, and they before the event list's notifiers.
    m_events.release();
    cListEvent->clear();
}

void CEventTemplate::languageChange() {
    setWindowTitle(QStringLiteral("Form1"));
    // Three titles stand against four widths: the pair joined by a colon belongs to the third
    // title, in line with the scene number and scene title columns.
    cListEvent->setProperty("strColTitles", QStringLiteral("No.;EVENT TRIGGER;SCENE TITLE"));
    cListEvent->setProperty("strColSizes", QStringLiteral("48.3;135.6;48.3:300.0"));
}

// The list and the API must be set first, since fillList() returns without doing anything if
// either is null. It ignores the kind passed to it.
void CEventTemplate::goSetupWindow(IMemAPI* memAPI, const int kind) {
    m_events.setList(cListEvent);
    m_events.setMemAPI(memAPI);
    m_events.fillList(kind);
}
