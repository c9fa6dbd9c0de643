// The time-code event list window: the console's 1000 time-code events, each with its trigger,
// the number of the scene it recalls and that scene's title (texts only for the events the
// console holds), the console's current event selected and centred. It follows the console
// memory and edits nothing. GUI thread only.
#pragma once

#include "addons/libtemplate/CBaseListItem.h"
#include "memapi/CKeyWatch_zel7a.h"
#include "platform/utilities/WindowScreen.h"
#include "widgets/controls/CListWidge_zel7a.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class CSimpleNotifier_zel7a;
class IMemAPI;
class QGridLayout;

// One event (or a filler row above or below the events).
class CEventListListItem : public CBaseListItem {
public:
    static constexpr int kFirstEvent = 0;
    static constexpr int kLastEvent = 999;

    // Not valid until the console's valid count says so. The row enters the list later
    // (CListWidge_zel7a::insertItems).
    CEventListListItem(int number, CListWidge_zel7a* list, IMemAPI* memApi);

    QPixmap columnPixmap(int column, bool selected) override;
    // The four cells: number, trigger, scene number, scene title.
    void buildCells(int entry) override;
    int lastEntryNumber(int) override { return kLastEvent; }
    int firstEntryNumber(int) override { return kFirstEvent; }

    bool valid() const { return m_valid; }
    void setValid(bool valid);
    // Points the row at scene entry scene (-1: none), so that the title cell reads its title.
    // Called while the scene-number cell is being built, too: cells not there yet are skipped.
    void setSceneNumber(int scene);
    int eventNumber() const { return m_eventNumber; }
    CBaseListItemElem* sceneNumberCell() const { return m_sceneNumberCell; }

private:
    bool m_valid = false;
    CBaseListItemElem* m_sceneNumberCell = nullptr;
    int m_eventNumber = -1;
};

// The event list: it edits nothing, so it keeps its selection shown while another widget has
// the keyboard focus.
class CEventListWidge : public CListWidge_zel7a {
    Q_OBJECT
public:
    using CListWidge_zel7a::CListWidge_zel7a;

    // As wide as its columns and its scroll bar: the list keeps that width.
    QSize sizeHint() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class CEventListMemMemApi : public QObject {
    Q_OBJECT
public:
    CEventListMemMemApi() = default;

    void setMemAPI(IMemAPI* memAPI) { m_memAPI = memAPI; }
    void setList(CListWidge_zel7a* list) { m_list = list; }
    // The 50 fillers above (hidden until the list shows them), the 1000 events and 50 fillers
    // below, in that order at once, with one watch over every event's trigger and scene; as the
    // list shows, before its first paint, the fillers above that fit half its height show and the
    // two notifiers come. The argument plays no part.
    void fillList(int kind);
    // Lets go of the watch before the rows go.
    void release();
    int firstEvent() const { return m_first; }
    int lastEvent() const { return m_last; }
    CSimpleNotifier_zel7a* currentEventNotifier() const { return m_current; }
    CSimpleNotifier_zel7a* validCountNotifier() const { return m_validCount; }

public slots:
    void bringTopItemIntoView();
    // The list takes the focus if its window is the one the user works in.
    void takeFocus();
    void slotCurrItem(int event);
    void slotValidStartItem(int count);

protected:
    // Waits for the list's first show: its height is known then, and it has not painted yet.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the window of the list is the one the user works in.
    bool listWindowActive() const;
    // What the watch tells: a trigger or a scene number of one event.
    void eventValueChanged(const CKeyWatch_zel7a::Address& at, int value);
    CEventListListItem* eventRow(int event) const;

    IMemAPI* m_memAPI = nullptr;
    CListWidge_zel7a* m_list = nullptr;
    int m_first = 0;
    int m_last = 0;
    CSimpleNotifier_zel7a* m_current = nullptr;
    CSimpleNotifier_zel7a* m_validCount = nullptr;
    // In the list's object tree, so that a bind of the window reaches it.
    QPointer<CKeyWatch_zel7a> m_watch;
    // The event rows by event number less m_first.
    std::vector<CEventListListItem*> m_rows;
};

class CEventTemplate : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT
public:
    CEventTemplate(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~CEventTemplate() override;

    CEventListMemMemApi& eventList() { return m_events; }
    // The memory API the host bound the window to (none for the form alone).
    virtual IMemAPI* memAPI() { return nullptr; }

    CListWidge_zel7a* cListEvent;
    QGridLayout* CEventTemplateLayout;

public slots:
    virtual void goSetupWindow(IMemAPI* memAPI, const int kind);
    virtual void languageChange();

private:
    CEventListMemMemApi m_events;
};
