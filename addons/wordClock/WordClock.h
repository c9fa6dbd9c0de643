// The word clock window: the console's clock source (23 master buttons),
// a status lamp per source, the current sampling rate, and the places of
// the four card slot panels.
#pragma once

#include "memapi/CSimpleNotifier_zel7a.h"
#include "platform/utilities/WindowScreen.h"

#include <QMap>
#include <QWidget>

class COnOffButton_zel7a;
class CPixmapSwitcher_zel7a;
class IMemAPI;
class QFrame;
class QLabel;

class WordClock : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT
public:
    // The two-channel groups of one slot.
    static constexpr int NumOfSlotChGroups = 8;

    explicit WordClock(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~WordClock() override;

    virtual void postInitialize();
    virtual IMemAPI* memAPI() { return nullptr; }
    // slotSetupPlaceHolder1 to 4 for 0 to 3, else null.
    virtual QFrame* placeHolder(int index);
    virtual QString currentFsText(int lockStatus, int fsIndex);
    virtual bool isOnline() { return onlineFlag; }
    virtual void showStatus(int status, CPixmapSwitcher_zel7a* lamp);
    // The lamp of a slot's group; null for a slot or group out of range.
    virtual CPixmapSwitcher_zel7a* slotStatusLamp(int slot, unsigned group);

    // The master buttons in the order of their values: 0-5, 41, 9-24.
    COnOffButton_zel7a* masterButtons[23] = {};
    // The lamps in the same order.
    CPixmapSwitcher_zel7a* statusLamps[23] = {};
    QLabel* currentFs;
    QFrame* slotSetupPlaceHolder[4] = {};

public slots:
    virtual void changedOnline(bool online);
    virtual void updateCurrentFs();
    virtual void changedSlotStatus(int value, CSimpleNotifier* notifier);
    virtual void changedCurrentFs(int value);
    virtual void changedCurrentFsLockStatus(int value);
    virtual void changedWcMaster(int value);
    virtual void changedWCInStatus(int value);
    virtual void changedCascadeInStatus(int value);
    virtual void changedCascadeInRJ45Status(int value);
    virtual void changedInt44_1kStatus(int value);
    virtual void changedInt48kStatus(int value);
    virtual void changedInt88_2kStatus(int value);
    virtual void changedInt96kStatus(int value);
    virtual void languageChange();

protected:
    bool onlineFlag = false;
    QMap<COnOffButton_zel7a*, int> masterValues;

private:
    int readValue(int module, int parameter, int channel);
};
