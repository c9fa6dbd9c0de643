// The library list window's form: the library file on the left ("FILE"), the console's entries
// on the right ("INTERNAL DATA"), and a column of buttons that store, recall, clear and undo in
// the pane that has the keyboard focus. The graphic-EQ, output-EQ and effect libraries add rack
// buttons; the output-EQ library chooses between output-channel EQ data and rack PEQ data.
#pragma once

#include "addons/libtemplate/CLibTemplateFile.h"
#include "addons/libtemplate/CLibTemplateListItem.h"
#include "addons/libtemplate/LibTemplateFormParts.h"
#include "widgets/controls/CListWidge_zel7a.h"

#include <QWidget>

class CLabelDisplay_zel7a;
class COnOffButton_zel7a;
class CSimpleNotifier_zel7a;
class IMemAPI;
class IMemAPIxtnd;
class QFrame;
class QGridLayout;
class QLabel;
class QSplitter;
class QStackedWidget;
class TNameObserver_zel7a;

// The load-lock check every guard of the console pane makes: while the console is load-locked
// or cascaded it shows the guard's message and refuses.
class LoadLockPred {
public:
    LoadLockPred(IMemAPIxtnd* memAPI, QWidget* parent, const QString& message)
        : m_memAPI(memAPI), m_parent(parent), m_message(message) {}
    bool check();

private:
    IMemAPIxtnd* m_memAPI;
    QWidget* m_parent;
    QString m_message;
};

class BulkSendOperationAllowPred : public CListWidge_zel7a::OperationAllowPred {
public:
    BulkSendOperationAllowPred(IMemAPIxtnd* memAPI, QWidget* parent);
    bool isAllowed() override { return m_lock.check(); }

private:
    LoadLockPred m_lock;
};

class StoreAllowPred : public CListWidge_zel7a::StoreAllowPred {
public:
    StoreAllowPred(IMemAPIxtnd* memAPI, QWidget* parent);
    // One entry is always stored; two or more only while not locked.
    bool isAllowed(QList<QTreeWidgetItem*>& selectedRows) override;

private:
    LoadLockPred m_lock;
};

class UndoAllowPred : public CListWidge_zel7a::UndoAllowPred {
public:
    UndoAllowPred(IMemAPIxtnd* memAPI, QWidget* parent);
    bool isAllowed() override { return m_lock.check(); }

private:
    LoadLockPred m_lock;
};

class ClearAllowPred : public CListWidge_zel7a::ClearAllowPred {
public:
    ClearAllowPred(IMemAPIxtnd* memAPI, QWidget* parent);
    bool isAllowed() override { return m_lock.check(); }

private:
    LoadLockPred m_lock;
};

// Store and Recall of the effect library: the selected effect rack is an active one.
class StoreRecallButtonEnablePred_EffectLibrary : public CListWidge_zel7a::ButtonEnablePred {
public:
    explicit StoreRecallButtonEnablePred_EffectLibrary(IMemAPI* memAPI) : m_memAPI(memAPI) {}
    bool isEnabled(const std::vector<CListWidgeItem_zel7a*>& selectedRows) override;

protected:
    IMemAPI* m_memAPI;
};

// Store and Recall of the graphic-EQ library: the selected graphic-EQ rack is one the effect
// racks leave to graphic EQs.
class StoreRecallButtonEnablePred_EQLibrary : public CListWidge_zel7a::ButtonEnablePred {
public:
    explicit StoreRecallButtonEnablePred_EQLibrary(IMemAPI* memAPI) : m_memAPI(memAPI) {}
    bool isEnabled(const std::vector<CListWidgeItem_zel7a*>& selectedRows) override;

protected:
    IMemAPI* m_memAPI;
};

// The output-EQ library: the graphic-EQ rule in rack PEQ mode only.
class StoreRecallButtonEnablePred_OutputEQLibrary : public StoreRecallButtonEnablePred_EQLibrary {
public:
    using StoreRecallButtonEnablePred_EQLibrary::StoreRecallButtonEnablePred_EQLibrary;
    bool isEnabled(const std::vector<CListWidgeItem_zel7a*>& selectedRows) override;
};

// The console pane's guards against copying, moving, storing, clearing and undoing while the
// console is load-locked.
void guardConsoleList(CListWidge_zel7a* list, IMemAPI* memAPI, QWidget* parent);

class CLibTemplate : public CLibTemplateForm {
    Q_OBJECT
public:
    CLibTemplate(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    ~CLibTemplate() override;

    virtual void setupFileNameFont();
    virtual void goSetupWindow(IMemAPI* memAPI, unsigned int kind, const QString& titles,
                               const QString& sizes, bool fixedWidth, bool protect);
    virtual void finishSetup();
    virtual IMemAPI* memAPI() { return nullptr; }

    int libraryKind() const { return m_kind; }
    CLibTemplateFile& libraryFile() { return m_file; }
    CSimpleNotifier_zel7a* modeHolder() const { return m_modeHolder; }

    QGridLayout* CLibTemplateLayout;
    CListWidge_zel7a* cListFile;
    CListWidge_zel7a* cListInternal;
    COnOffButton_zel7a* onoffEQ;
    COnOffButton_zel7a* onoffPEQ;
    QStackedWidget* wsModuleButtons;
    QWidget* pageGEQModuleButtons;
    QWidget* pageEffModuleButtons;

public slots:
    virtual void effectNameChanged(const QString& name);
    virtual void storing(CListWidgeItem* row);
    virtual void stored(CListWidgeItem* row);
    virtual void outEQLibPEQChanged(int value);
    virtual void synchronized();
    void MainStoreEvent() override;
    void MainRecallEvent() override;
    void MainClearEvent() override;
    void MainUndoEvent() override;
    void MainProtectEvent() override;
    virtual void updateButtonStatus();
    virtual void languageChange();

protected:
    CListWidge_zel7a* consolePaneList() const override { return cListInternal; }
    void fileStep(FileStep step) override;

private:
    // The graphic-EQ rack's kind of data against the library's (kinds 6 and 9); false after the
    // refusal was shown.
    bool rackCheck();
    // The memory API the host bound, else the one the window was set up with.
    IMemAPI* currentMemAPI();
    IMemAPIxtnd* extension();

    int m_kind = -1;
    CLibTemplateFile m_file;
    ConsoleListBinding m_console;
    CSimpleNotifier_zel7a* m_modeHolder = nullptr;
    TNameObserver_zel7a* m_effectName = nullptr;
    QString m_savedEffectName;
    // Whether the observer's next name notification is the first after a storing.
    bool m_effectNamePending = false;
    IMemAPI* m_setupMemAPI = nullptr;
};
