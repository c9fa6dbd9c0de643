// The mixer setup dialog: console-wide settings in one modal form. Every
// field is read from the memory API when the dialog opens and written back
// only when OK accepts it; Cancel writes nothing.
#pragma once

#include "memapi/IMemAPI.h"
#include "platform/utilities/WindowScreen.h"

#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QIntValidator>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The named addresses of the dialog, resolved once for the process; a row
// without a name ends it.
extern IMemAPI::TAddressTableRow mixerSetupAddressTable[25];

// A titled group of radio buttons: the box under the group's name, over a
// button group of the same name that holds the buttons' ids. "Disabled" is
// the box's isEnabled(): by itself or through its parent.
class TitledButtonGroup : public QGroupBox {
    Q_OBJECT
public:
    TitledButtonGroup(QWidget* parent, const char* name);

    QButtonGroup* buttons() const { return m_buttons; }
    // A radio button of the group with its id, laid out in a row.
    QAbstractButton* addRadio(const char* name, int id);
    // The id of the checked button, -1 for none.
    int selectedId() const;
    // Checks the button with that id; with no such button nothing changes.
    void setButton(int id);

private:
    QButtonGroup* m_buttons;
    QHBoxLayout* m_row;
};

// The byte of one address field: an empty field may be finished later, a
// number out of range is clamped while it is typed, anything else refused.
class IPAdrValidator : public QIntValidator {
public:
    IPAdrValidator(int bottom, int top, QObject* parent, const char* name = nullptr);

    State validate(QString& input, int& position) const override;
};

class MixerSetup : public NS_Utilities::OnEditorScreen<QDialog> {
    Q_OBJECT
public:
    explicit MixerSetup(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = {});
    ~MixerSetup() override;

    virtual void postInitialize(IMemAPI* api);
    // A validator of its byte's range on each address field; a field that
    // has one keeps it.
    void installAddressValidators();

    QVBoxLayout* MixerSetupLayout;
    QFrame* frame50;
    QGridLayout* frame50Layout;
    QGroupBox* groupBox2;
    TitledButtonGroup* mono_nominal_pos_group;
    QAbstractButton* pan_nominal_pos_mono_center;
    QAbstractButton* pan_nominal_pos_mono_lr;
    TitledButtonGroup* pair_nominal_pos_group;
    QAbstractButton* pan_nominal_pos_pair_center;
    QAbstractButton* pan_nominal_pos_pair_lr;
    QGroupBox* cascadeConnectionGroup;
    TitledButtonGroup* machineIdGroup;
    QAbstractButton* machineId_rb1;
    QAbstractButton* machineId_rb2;
    QAbstractButton* machineId_rb3;
    QGroupBox* gbox_ExtHA;
    QLabel* lbl_HA_port[8];
    QComboBox* cb_HA_port[8];
    TitledButtonGroup* pair_mode_group;
    QAbstractButton* pair_mode_hor;
    QAbstractButton* pair_mode_ver;
    QGroupBox* IPAddressGroup;
    QLabel* ipAdrLabel;
    QLabel* subnetMaskLabel;
    QLabel* sdefaultGatewayLabel;
    // ipAdr1-4, subnetMask1-4, defaultGateway1-4, in this order.
    QLineEdit* addressFields[12];
    QLabel* addressDots[9];
    TitledButtonGroup* surround_mode_group;
    QAbstractButton* surround_mode_rb[4];
    QGroupBox* qrxConnectionGroup;
    QLabel* qrxInPort_lb;
    QLabel* qrxOutPort_lb;
    QLabel* qrxMonitorPort_lb;
    QComboBox* qrxInPort_cb;
    QComboBox* qrxOutPort_cb;
    QComboBox* qrxMonitorPort_cb;
    QCheckBox* qrxConnect_chkbox;
    QCheckBox* qrxPgmChgEnable_chkbox;
    QGroupBox* groupBox23;
    QGroupBox* effectNumsGroup;
    QComboBox* cb_effectNums;
    TitledButtonGroup* plus48V_master_group;
    QCheckBox* plus48V_master_cb;
    QGroupBox* groupBox3;
    QFrame* frame49;
    QFrame* frame20;
    QFrame* frame20_2;
    // MIX 1/2 to MIX 23/24 in order.
    QLabel* lbl_mix[12];
    QComboBox* cb_mix[12];
    TitledButtonGroup* surround_bus_range_group;
    QAbstractButton* surround_bus_range_rb1;
    QAbstractButton* surround_bus_range_rb2;
    TitledButtonGroup* stereob_group;
    QAbstractButton* stereo_b_rb1;
    QAbstractButton* stereo_b_rb2;
    QFrame* frame88;
    QHBoxLayout* frame88Layout;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;

public slots:
    virtual void doRecalc_ui(bool toConsole);
    virtual void recalc_ui();
    virtual void execute();
    virtual void handle_consoleChanges(int);
    virtual void HA_port1_slot(int index);
    virtual void HA_port2_Slot(int index);
    virtual void HA_port3_slot(int index);
    virtual void HA_port4_slot(int index);
    virtual void HA_port5_slot(int index);
    virtual void HA_port6_slot(int index);
    virtual void HA_port7_slot(int index);
    virtual void HA_port8_slot(int index);
    virtual void slotChangeMachineId(int id);
    virtual void slotQrxInPortActivated(int index);
    virtual void slotOnlineChanged(bool b);
    virtual void slot48VMasterClicked();
    virtual void languageChange();
    void accept() override;

public:
    virtual void refuseDuplicateHAPort(int port, int index);
    virtual bool isHAPortUnassigned(int port);

protected:
    IMemAPI* memApi = nullptr;
    // Change reports received since the last refresh.
    int refreshPending = 0;

private:
    // What the dialog knows of a field since the last time it was read:
    // whether the user changed it, and whether the entry shown would write
    // back another value than the stored one (a value the list cannot show).
    struct FieldState {
        bool touched = false;
        bool unshowable = false;
    };

    void buildForm();
    void connectFields();
    void haPortActivated(int port, int index);
    void setOnlineSections(bool online);

    // Fields read and written by one pass.
    void syncButtonGroup(int row, TitledButtonGroup* group, bool toConsole);
    void syncCheckBox(int row, QCheckBox* box, bool toConsole);
    void syncHAPortCombo(int port, bool toConsole);
    void syncCascadePortCombo(QComboBox* combo, bool isOut, bool toConsole);
    void syncMonitorPort(bool toConsole);
    void syncMixTypeCombo(int pair, bool toConsole);
    void syncEffectCount(bool toConsole);
    void syncAddressField(int field, bool toConsole);
    void fillMonitorPortList(int index);
    bool cascadeSelectionCompatible(QComboBox* combo, bool isOut);
    void processSingleElement(int element);
    // The network checks of OK; true when the dialog may close.
    bool networkSettingsAccepted();
    void readAddressFields();

    // Reads go through readable (a field the user changed keeps his entry);
    // read records whether the entry now shown maps back to the stored value;
    // writable says whether the write pass may write the field.
    bool readable(QObject* field) const;
    void read(QObject* field, bool exact);
    bool writable(QObject* field) const;
    void touch(QObject* field);

    int value(int element, int parameter, int channel) const;
    void write(int element, int parameter, int channel, int value);
    int rowValue(int row, int channel = 0) const;
    void writeRow(int row, int value, int channel = 0);

    QHash<const QObject*, FieldState> m_fields;
    // The notifiers' first values are no change reports.
    bool m_bindingNotifiers = false;
};
