// The two cells of the time-code event list that show console parameters instead of library
// entries: the event's trigger time and the number of the scene it recalls. The list watches
// the parameters of all its events at once and hands each cell its value (parameterChanged).
// GUI thread only.
#pragma once

#include "addons/libtemplate/CBaseListItemElem.h"

#include <QString>

class CBaseListItem;

// The trigger: "[MANUAL]", a time in seconds behind the euro sign, or a time code.
class CItemElemNonLibTrigger : public CBaseListItemElem {
public:
    CItemElemNonLibTrigger(int column, CBaseListItem* row, const QString& namedAddress);

    bool readText(QString& out) override;
    bool isText(bool) override { return true; }
    bool doubleClicked(CListWidgeItem_zel7a&, CListWidge_zel7a&, QRect&, IMemAPI*, const QPoint&) override {
        return false;
    }
    void parameterChanged(int value) override;

    // The text of a 32-bit trigger value.
    static QString triggerText(quint32 value);

private:
    // The text is made when a row is drawn: of a thousand events, a few dozen show.
    quint32 m_trigger = 0;
    bool m_hasTrigger = false;
};

// The scene number: value v shows scene v - 1 ("%03d"), 0 shows nothing; each value points the
// event row at that scene.
class CItemElemNonLibId : public CBaseListItemElem {
public:
    CItemElemNonLibId(int column, CBaseListItem* row, const QString& namedAddress);

    bool readText(QString& out) override;
    bool isText(bool) override { return true; }
    bool doubleClicked(CListWidgeItem_zel7a&, CListWidge_zel7a&, QRect&, IMemAPI*, const QPoint&) override {
        return false;
    }
    void parameterChanged(int value) override;
};
