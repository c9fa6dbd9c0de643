// The two cells of the time-code event list that show console parameters instead of library
// entries: the event's trigger time and the number of the scene it recalls. Each owns a
// companion object that holds the parameter binding for the row's event (the row's slot number
// is the channel) and passes every value on to its cell. GUI thread only.
#pragma once

#include "addons/libtemplate/CBaseListItemElem.h"

#include <QObject>
#include <QString>

class CBaseListItem;
class CSimpleNotifier_zel7a;

class CItemElemNonLibTR : public QObject {
    Q_OBJECT
public:
    // Binds at once: the first value may reach the cell before the constructor returns.
    CItemElemNonLibTR(CBaseListItemElem* cell, CBaseListItem* row, const QString& namedAddress, int a, int b,
                      int c);
    ~CItemElemNonLibTR() override;

    CSimpleNotifier_zel7a* notifier() const { return m_notifier; }

public slots:
    void slotTimeUpdate(int value);

private:
    CSimpleNotifier_zel7a* m_notifier = nullptr;
    CBaseListItemElem* m_cell;
    CBaseListItem* m_row;
    int m_a;
    int m_b;
    int m_c;
    QString m_namedAddress;
};

// The trigger: "[MANUAL]", a time in seconds behind the euro sign, or a time code.
class CItemElemNonLibTrigger : public CBaseListItemElem {
public:
    CItemElemNonLibTrigger(int column, CBaseListItem* row, const QString& namedAddress, int a, int b, int c);
    ~CItemElemNonLibTrigger() override;

    bool readText(QString& out) override;
    bool isText(bool) override { return true; }
    bool doubleClicked(CListWidgeItem_zel7a&, CListWidge_zel7a&, QRect&, IMemAPI*, const QPoint&) override {
        return false;
    }
    void parameterChanged(int value) override;

    // The text of a 32-bit trigger value.
    static QString triggerText(quint32 value);

private:
    CItemElemNonLibTR* m_companion = nullptr;
};

// The scene number: value v shows scene v - 1 ("%03d"), 0 shows nothing; each value points the
// event row at that scene.
class CItemElemNonLibId : public CBaseListItemElem {
public:
    CItemElemNonLibId(int column, CBaseListItem* row, const QString& namedAddress, int a, int b, int c);
    ~CItemElemNonLibId() override;

    bool readText(QString& out) override;
    bool isText(bool) override { return true; }
    bool doubleClicked(CListWidgeItem_zel7a&, CListWidge_zel7a&, QRect&, IMemAPI*, const QPoint&) override {
        return false;
    }
    void parameterChanged(int value) override;

private:
    CItemElemNonLibTR* m_companion = nullptr;
};
