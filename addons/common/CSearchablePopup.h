// A pop-up over patch settings stored per destination but shown per source:
// its choices are the destinations of one or more groups of parameters (each
// destination holds the number of the source that feeds it). To show the
// current choice it searches those parameters for the one holding this
// source's value; when the user picks a choice it clears every parameter that
// held the value and writes the value into the chosen one.
//
// Choice 0 is "none"; choice k is the destination with running index k - 1,
// counted through the groups in order, inside a group channel by channel and
// inside a channel parameter by parameter.
#pragma once

#include "memapi/CKeyWatch_zel7a.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class CPopup_zel7a;
class CSimpleNotifier_zel7a;
class IMemAPI;

class CSearchablePopup : public QObject {
    Q_OBJECT
public:
    // One found destination.
    struct Entry {
        short element;
        short parameter;
        short channel;
        int index; // running index
    };

    explicit CSearchablePopup(QObject* parent);
    ~CSearchablePopup() override;

    // The pop-up driven; raw: its raw selection stands for the choice.
    void setPopup(CPopup_zel7a* popup, bool raw);
    // A value v is stored as v + valueOffsetAbove when threshold is not 0 and
    // the deciding value (the current value) is at least threshold, else as
    // v + valueOffset. Add every group before setMemAPI.
    void addGroup(int element, int parameterBase, int parameterCount, int channelCount, int valueOffset,
                  int threshold, int valueOffsetAbove);
    // Watches every searched parameter of api (null: nothing changes). With
    // watch false it watches nothing: a CSearchablePopupWatch of the window
    // watches the parameters for it.
    void setMemAPI(IMemAPI* api, bool watch = true);
    // Every searched parameter, in entry order.
    std::vector<CKeyWatch_zel7a::Address> searchedAddresses() const;
    // Whether other searches the same parameters (whatever it writes into them).
    bool searchesSameAs(const CSearchablePopup& other) const;

    void setCurrentValue(int value) { m_value = value; }
    void setValueSource(CSimpleNotifier_zel7a* source) { m_source = source; }
    CSimpleNotifier_zel7a* valueSource() const { return m_source; }
    // The value source's value when there is one, else the stored value.
    int currentValue() const;

    CPopup_zel7a* popup() const { return m_popup; }
    IMemAPI* memAPI() const { return m_api; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }

    // Shows the destination holding value (none when no parameter holds it).
    void updateSelection(int value);
    // The destinations holding value, in choice order; the first one only
    // when firstOnly.
    void findEntries(int value, QList<Entry>& out, bool firstOnly = false) const;
    // Writes 0 into every parameter holding value.
    void clearMatchingParameters(int value);
    // Moves value to choice: false, changing nothing, without a memory API or
    // for a choice beyond the last destination.
    bool applySelection(int choice, int value);

public slots:
    // A searched parameter changed.
    void changeUpdate(int);
    // The user's choice.
    void setValue(int choice);

private:
    struct Group {
        short element;
        short parameterBase;
        int parameterCount;
        int channelCount;
        qint32 valueOffset;
        quint16 threshold;
        quint16 valueOffsetAbove;
        int entries() const { return parameterCount * channelCount; }
    };
    int storedValue(const Group& group, int value, int deciding) const;

    CPopup_zel7a* m_popup = nullptr;
    IMemAPI* m_api = nullptr;
    bool m_raw = false;
    std::vector<Group> m_groups;
    CSimpleNotifier_zel7a* m_source = nullptr;
    int m_value = 0;
    std::unique_ptr<CKeyWatch_zel7a> m_watch;
    bool m_busy = false;
};

// One watch over every parameter that any of a window's searchable pop-ups
// searches, shared by them all: a change updates every pop-up. The patch
// list's 43 output rows and the selected channel's pop-ups search the same
// port sources; each pop-up watching them itself made thousands of bindings.
class CSearchablePopupWatch : public QObject {
    Q_OBJECT
public:
    explicit CSearchablePopupWatch(QObject* parent);
    ~CSearchablePopupWatch() override;

    // Watches, in api, what the pop-ups search (each given setMemAPI(api,
    // false)); replaces what was watched before. Watching updates no pop-up.
    void watch(IMemAPI& api, const QList<CSearchablePopup*>& popups);

private:
    // A watched parameter changed: every pop-up looks again.
    void changeUpdate();

    QList<QPointer<CSearchablePopup>> m_popups;
    std::unique_ptr<CKeyWatch_zel7a> m_watch;
};
