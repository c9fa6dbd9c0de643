/*
 * Runs a dialog that shows console settings held behind IMemAPI and writes them back when the user
 * confirms. The constructor builds, labels and connects the widgets; postInitialize must then
 * supply the interface before execute does anything but delete the dialog. One pass, doRecalc_ui,
 * serves both directions: with false it fills the fields from the console, with true it writes
 * them. The state kept per field in m_fields links the two, so that a refresh spares what the user
 * changed and OK spares a stored value the field could not show. Console changes while the dialog
 * is open are gathered into one delayed read pass.
 */
#include "addons/mixerSetup/MixerSetup.h"

#include "addons/mixerSetup/MixerSetupRules.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/MemAPITask_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/ControlsCommon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

// The two numbers of a row are its element and parameter, -1 until postInitialize has the names
// resolved. Until then rowValue gives 0 for the row and writeRow does nothing. The table is shared
// by every dialog, and its order must match the Row enumeration below, because rows are reached by
// index alone.
IMemAPI::TAddressTableRow mixerSetupAddressTable[25] = {
    {"kSetupPairMode/kPairMode", -1, -1},
    {"kSetupPanNominal/kPanNominal", -1, -1},
    {"kSetupPanNominal/kPanNominalForSt", -1, -1},
    {"kSetupSurrBusGroup/kSurrBusGroup", -1, -1},
    {"kSceneSurroundMode/kSurroundMode", -1, -1},
    {"kSceneCenterBusControl/kCenterBusControl", -1, -1},
    {"kMixType/kMixTypeFix", -1, -1},
    {"kSetupHX716/kHX716Port", -1, -1},
    {"kSetupNetwork/kIPAddressByte0", -1, -1},
    {"kSetupNetwork/kIPAddressByte1", -1, -1},
    {"kSetupNetwork/kIPAddressByte2", -1, -1},
    {"kSetupNetwork/kIPAddressByte3", -1, -1},
    {"kSetupNetwork/kSubnetMaskByte0", -1, -1},
    {"kSetupNetwork/kSubnetMaskByte1", -1, -1},
    {"kSetupNetwork/kSubnetMaskByte2", -1, -1},
    {"kSetupNetwork/kSubnetMaskByte3", -1, -1},
    {"kSetupNetwork/kGatewayAddressByte0", -1, -1},
    {"kSetupNetwork/kGatewayAddressByte1", -1, -1},
    {"kSetupNetwork/kGatewayAddressByte2", -1, -1},
    {"kSetupNetwork/kGatewayAddressByte3", -1, -1},
    {"kQRXSetup/kQRXPgmChgEnable", -1, -1},
    {"kQRXSetup/kQRXConnect", -1, -1},
    {"kSetupDIOCascade/kDIOMachineID", -1, -1},
    {"kBackupPhantomMaster/kPhantomMaster", -1, -1},
    {nullptr, -1, -1},
};

namespace {

// Rows of mixerSetupAddressTable.
enum Row {
    kRowPairMode = 0,
    kRowPanNominal = 1,
    kRowPanNominalForSt = 2,
    kRowSurrBusGroup = 3,
    kRowSurroundMode = 4,
    kRowCenterBusControl = 5,
    kRowMixTypeFix = 6,
    kRowHX716Port = 7,
    // The twelve address bytes take the rows 8 to 19 without a gap, so field f is always at row 8
    // + f and the next named row has to be 20.
    kRowFirstAddressByte = 8,
    kRowQRXPgmChgEnable = 20,
    kRowQRXConnect = 21,
    kRowDIOMachineID = 22,
    kRowPhantomMaster = 23,
};

// Parameters addressed by number: module, then element.
constexpr int kNumActiveFx = 117;
constexpr int kActiveFx = 0;
constexpr int kSetupDIOCascade = 197;
constexpr int kDIOCascadeFrom = 2;
constexpr int kDIOCascadeInPortSel = 4;
constexpr int kDIOCascadeOutSrcSel = 5;
constexpr int kQRXSetup = 354;
constexpr int kQRXInPort = 1;
constexpr int kQRXOutPort = 8;
constexpr int kQRXMonitorPort = 9;

// +48V master lives on channel 9 of its module.
constexpr int kPhantomMasterChannel = 9;
// The console reports a QRX connection made with 2; 1 asks it to connect or
// disconnect.
constexpr int kQRXConnected = 2;
constexpr int kQRXConnectRequest = 1;

constexpr int kHeadAmpPorts = 8;
// The ports from the fifth on are only hidden. They are still read, still written on OK and still
// count when a choice is checked for duplicates.
constexpr int kVisibleHeadAmpPorts = 4;
constexpr int kMixPairs = 12;
constexpr int kAddressFields = 12;

// The named addresses whose changes refresh the open dialog (channel 0), and
// the mix type of each of the 24 mix buses.
constexpr const char* kRefreshAddresses[] = {
    "00kSetupPairMode/kPairMode",          "00kSetupPanNominal/kPanNominal",
    "00kSetupPanNominal/kPanNominalForSt", "00kSetupSurrBusGroup/kSurrBusGroup",
    "00kSceneSurroundMode/kSurroundMode",  "00kSceneCenterBusControl/kCenterBusControl",
};
constexpr const char kMixTypeAddress[] = "FEkMixType/kMixTypeFix";
constexpr int kMixBuses = 24;

// The twelve address fields: object name and validator range, in the order
// of their rows.
struct AddressFieldRow {
    // The name becomes the object name of the line edit; bottom and top are inclusive bounds
    // handed to IPAdrValidator.
    const char* name;
    int bottom;
    int top;
};
// The index is row times four plus byte, the same as in addressFields and in the address rows of
// the table, so entries may not be reordered on their own.
constexpr AddressFieldRow kAddressFieldRows[kAddressFields] = {
    {"ipAdr1", 1, 223},          {"ipAdr2", 0, 255},          {"ipAdr3", 0, 255},
    {"ipAdr4", 1, 254},          {"subnetMask1", 0, 255},     {"subnetMask2", 0, 255},
    {"subnetMask3", 0, 255},     {"subnetMask4", 0, 252},     {"defaultGateway1", 1, 223},
    {"defaultGateway2", 0, 255}, {"defaultGateway3", 0, 255}, {"defaultGateway4", 1, 254},
};
// clang-format off
constexpr const char* kAddressDotNames[9] = {"ipAdrDot1",          "ipAdrDot2",          "ipAdrDot3",
                                             "subnetMaskDot1",     "subnetMaskDot2",     "subnetMaskDot3",
                                             "defaultGatewayDot1", "defaultGatewayDot2", "defaultGatewayDot3"};
// clang-format on

// The mix pair frames: left column MIX 1/2, 5/6 ..., right column MIX 3/4,
// 7/8 ...; the frame of pair k.
constexpr const char* kMixFrameNames[kMixPairs] = {
    "mix_1_2",   "mix_1_2_7",   "mix_1_2_2", "mix_1_2_2_2", "mix_1_2_3", "mix_1_2_3_2",
    "mix_1_2_4", "mix_1_2_4_2", "mix_1_2_5", "mix_1_2_5_2", "mix_1_2_6", "mix_1_2_6_2",
};

// The parent given here owns the widget, as in the two helpers below, so nothing in this dialog
// deletes its controls by hand.
QComboBox* makeCombo(QWidget* parent, const QString& name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    return combo;
}

QLabel* makeLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QGroupBox* makeBox(QWidget* parent, const char* name) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Both low bits must be set: a result of 1 or 2 counts as offline, 3 or 7 as online. Without an
// interface the answer is offline too, so callers need no null test of their own.
bool online(IMemAPI* api) {
    return api && (api->MAPI_online() & 3) == 3;
}

} // namespace

// The QButtonGroup makes the radios exclusive and gives each a number, while the box around them
// draws the title. Both helpers are children of this widget and go with it.
TitledButtonGroup::TitledButtonGroup(QWidget* parent, const char* name)
    : QGroupBox(parent), m_buttons(new QButtonGroup(this)), m_row(new QHBoxLayout(this)) {
    setObjectName(QLatin1String(name));
    m_buttons->setObjectName(QLatin1String(name));
    m_row->setContentsMargins(6, 4, 6, 4);
}

// The id is more than a handle: syncButtonGroup stores it as the console value, so it must be the
// number the console uses for that choice.
QAbstractButton* TitledButtonGroup::addRadio(const char* name, int id) {
    auto* radio = new QRadioButton(this);
    radio->setObjectName(QLatin1String(name));
    m_buttons->addButton(radio, id);
    m_row->addWidget(radio);
    return radio;
}

// The result is -1 while no radio is checked, which syncButtonGroup takes as nothing to write.
int TitledButtonGroup::selectedId() const {
    return m_buttons->checkedId();
}

// An id without a button leaves the former selection standing. syncButtonGroup notices this by
// comparing selectedId with the stored value afterwards.
void TitledButtonGroup::setButton(int id) {
    if (QAbstractButton* button = m_buttons->button(id))
        button->setChecked(true);
}

IPAdrValidator::IPAdrValidator(int bottom, int top, QObject* parent, const char* name)
    : QIntValidator(bottom, top, parent) {
    if (name)
        setObjectName(QLatin1String(name));
}

// Text that is not a number is refused, while an empty field stays Intermediate so that the user
// can clear it before typing. A number outside the range is replaced by the nearer bound instead
// of being refused.
QValidator::State IPAdrValidator::validate(QString& input, int& position) const {
    const QString stripped = input.trimmed();
    if (stripped.isEmpty())
        return Intermediate;
    // A lone minus sign can begin a valid number only where the range reaches below zero.
    if (bottom() < 0 && stripped == QLatin1String("-"))
        return Intermediate;
    bool number = false;
    const long value = stripped.toLong(&number, 10);
    // The conversion also fails on a number too large for a long, so such input is refused here
    // and not clamped below.
    if (!number)
        return Invalid;
    if (value < 0 && bottom() >= 0)
        return Invalid;
    if (value >= bottom() && value <= top())
        return Acceptable;
    // In a field from 1 to 223, typing 300 turns the text into 223 and typing 0 turns it into 1.
    // The line edit takes over the changed text because the state returned is not Invalid.
    input = QString::number(value < bottom() ? bottom() : top());
    // The replacement can be shorter than what was typed, so the cursor is pulled back to stay
    // inside it.
    position = qMin(position, int(input.size()));
    return Intermediate;
}

MixerSetup::MixerSetup(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QDialog>(parent, flags) {
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("MixerSetup"));
    setModal(modal);
    setSizeGripEnabled(false);
    // The form comes first: languageChange and connectFields both use the widget pointers that it
    // sets.
    buildForm();
    languageChange();
    connectFields();
    memApi = nullptr;
    refreshPending = 0;
}

MixerSetup::~MixerSetup() = default;

void MixerSetup::buildForm() {
    MixerSetupLayout = new QVBoxLayout(this);
    MixerSetupLayout->setObjectName(QStringLiteral("MixerSetupLayout"));

    frame50 = new QFrame(this);
    frame50->setObjectName(QStringLiteral("frame50"));
    frame50Layout = new QGridLayout(frame50);
    frame50Layout->setObjectName(QStringLiteral("frame50Layout"));
    MixerSetupLayout->addWidget(frame50);

    // 1. Pan nominal position.
    groupBox2 = makeBox(frame50, "groupBox2");
    auto* panRow = new QHBoxLayout(groupBox2);
    // The ids in the radio groups are the stored parameter values, so a button can change its text
    // or place freely but not its id.
    mono_nominal_pos_group = new TitledButtonGroup(groupBox2, "mono_nominal_pos_group");
    pan_nominal_pos_mono_center = mono_nominal_pos_group->addRadio("pan_nominal_pos_mono_center", 0);
    pan_nominal_pos_mono_lr = mono_nominal_pos_group->addRadio("pan_nominal_pos_mono_lr", 1);
    pair_nominal_pos_group = new TitledButtonGroup(groupBox2, "pair_nominal_pos_group");
    pan_nominal_pos_pair_center = pair_nominal_pos_group->addRadio("pan_nominal_pos_pair_center", 0);
    pan_nominal_pos_pair_lr = pair_nominal_pos_group->addRadio("pan_nominal_pos_pair_lr", 1);
    panRow->addWidget(mono_nominal_pos_group);
    panRow->addWidget(pair_nominal_pos_group);

    // 2. Cascade connection.
    cascadeConnectionGroup = makeBox(frame50, "cascadeConnectionGroup");
    auto* cascadeRow = new QHBoxLayout(cascadeConnectionGroup);
    machineIdGroup = new TitledButtonGroup(cascadeConnectionGroup, "machineIdGroup");
    machineId_rb1 = machineIdGroup->addRadio("machineId_rb1", 0);
    machineId_rb2 = machineIdGroup->addRadio("machineId_rb2", 1);
    machineId_rb3 = machineIdGroup->addRadio("machineId_rb3", 2);
    cascadeRow->addWidget(machineIdGroup);

    // 3. External head amplifiers.
    gbox_ExtHA = makeBox(frame50, "gbox_ExtHA");
    auto* haGrid = new QGridLayout(gbox_ExtHA);
    // All eight rows are created even though some get hidden later, because the loops over
    // kHeadAmpPorts use every label and combo box without testing for null.
    for (int p = 0; p < kHeadAmpPorts; ++p) {
        lbl_HA_port[p] = makeLabel(gbox_ExtHA, QStringLiteral("lbl_HA_port%1").arg(p + 1));
        cb_HA_port[p] = makeCombo(gbox_ExtHA, QStringLiteral("cb_HA_port%1").arg(p + 1));
        haGrid->addWidget(lbl_HA_port[p], p, 0);
        haGrid->addWidget(cb_HA_port[p], p, 1);
    }

    // 4. Pair mode.
    pair_mode_group = new TitledButtonGroup(frame50, "pair_mode_group");
    pair_mode_hor = pair_mode_group->addRadio("pair_mode_hor", 0);
    pair_mode_ver = pair_mode_group->addRadio("pair_mode_ver", 1);

    // 5. Network address: three rows of four bytes.
    IPAddressGroup = makeBox(frame50, "IPAddressGroup");
    auto* ipGrid = new QGridLayout(IPAddressGroup);
    ipAdrLabel = makeLabel(IPAddressGroup, QStringLiteral("ipAdrLabel"));
    subnetMaskLabel = makeLabel(IPAddressGroup, QStringLiteral("subnetMaskLabel"));
    sdefaultGatewayLabel = makeLabel(IPAddressGroup, QStringLiteral("sdefaultGatewayLabel"));
    QLabel* rowLabels[3] = {ipAdrLabel, subnetMaskLabel, sdefaultGatewayLabel};
    int fieldWidth = 0;
    for (int r = 0; r < 3; ++r) {
        ipGrid->addWidget(rowLabels[r], r, 0);
        for (int b = 0; b < 4; ++b) {
            // The third byte of the gateway has r = 2 and b = 2, hence f = 10: the name is
            // defaultGateway3 and the table row is 8 + 10 = 18.
            const int f = r * 4 + b;
            auto* field = new QLineEdit(IPAddressGroup);
            field->setObjectName(QLatin1String(kAddressFieldRows[f].name));
            field->setFocusPolicy(Qt::StrongFocus);
            field->setMaxLength(3);
            field->setAlignment(Qt::AlignHCenter);
            // chosen: wide enough for three digits; the fields share one font.
            if (f == 0)
                fieldWidth = field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8;
            field->setFixedWidth(fieldWidth);
            addressFields[f] = field;
            // Column 0 holds the row label, so the bytes go to columns 1, 3, 5 and 7 and the dots
            // between them to 2, 4 and 6.
            ipGrid->addWidget(field, r, 1 + 2 * b);
            if (b < 3) {
                QLabel* dot = makeLabel(IPAddressGroup, QLatin1String(kAddressDotNames[r * 3 + b]));
                dot->setAlignment(Qt::AlignCenter);
                addressDots[r * 3 + b] = dot;
                ipGrid->addWidget(dot, r, 2 + 2 * b);
            }
        }
    }
    // The user changes only the last byte of the mask.
    for (int f = 4; f < 7; ++f)
        addressFields[f]->setReadOnly(true);

    // 6. Surround mode.
    surround_mode_group = new TitledButtonGroup(frame50, "surround_mode_group");
    for (int i = 0; i < 4; ++i)
        surround_mode_rb[i] = surround_mode_group->addRadio(
            QStringLiteral("surround_mode_rb%1").arg(i + 1).toLatin1().constData(), i);

    // 7. QRX connection.
    qrxConnectionGroup = makeBox(frame50, "qrxConnectionGroup");
    auto* qrxGrid = new QGridLayout(qrxConnectionGroup);
    qrxInPort_lb = makeLabel(qrxConnectionGroup, QStringLiteral("qrxInPort_lb"));
    qrxOutPort_lb = makeLabel(qrxConnectionGroup, QStringLiteral("qrxOutPort_lb"));
    qrxMonitorPort_lb = makeLabel(qrxConnectionGroup, QStringLiteral("qrxMonitorPort_lb"));
    qrxInPort_cb = makeCombo(qrxConnectionGroup, QStringLiteral("qrxInPort_cb"));
    qrxOutPort_cb = makeCombo(qrxConnectionGroup, QStringLiteral("qrxOutPort_cb"));
    qrxMonitorPort_cb = makeCombo(qrxConnectionGroup, QStringLiteral("qrxMonitorPort_cb"));
    qrxGrid->addWidget(qrxInPort_lb, 0, 0);
    qrxGrid->addWidget(qrxInPort_cb, 0, 1);
    qrxGrid->addWidget(qrxOutPort_lb, 1, 0);
    qrxGrid->addWidget(qrxOutPort_cb, 1, 1);
    qrxGrid->addWidget(qrxMonitorPort_lb, 2, 0);
    qrxGrid->addWidget(qrxMonitorPort_cb, 2, 1);
    groupBox23 = makeBox(qrxConnectionGroup, "groupBox23");
    auto* qrxChecks = new QHBoxLayout(groupBox23);
    qrxConnect_chkbox = new QCheckBox(groupBox23);
    qrxConnect_chkbox->setObjectName(QStringLiteral("qrxConnect_chkbox"));
    qrxPgmChgEnable_chkbox = new QCheckBox(groupBox23);
    qrxPgmChgEnable_chkbox->setObjectName(QStringLiteral("qrxPgmChgEnable_chkbox"));
    qrxChecks->addWidget(qrxConnect_chkbox);
    qrxChecks->addWidget(qrxPgmChgEnable_chkbox);
    // The vertical Maximum policy keeps the box with the two check boxes from growing; the stretch
    // set on the empty row 4 takes the spare height.
    groupBox23->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    qrxGrid->addWidget(groupBox23, 3, 0, 1, 2);
    qrxGrid->setRowStretch(4, 1);

    // 8. Number of effects.
    effectNumsGroup = makeBox(frame50, "effectNumsGroup");
    auto* effectRow = new QHBoxLayout(effectNumsGroup);
    cb_effectNums = makeCombo(effectNumsGroup, QStringLiteral("cb_effectNums"));
    effectRow->addWidget(cb_effectNums);
    effectRow->addStretch();

    // 9. +48V master.
    plus48V_master_group = new TitledButtonGroup(frame50, "plus48V_master_group");
    plus48V_master_cb = new QCheckBox(plus48V_master_group);
    plus48V_master_cb->setObjectName(QStringLiteral("plus48V_master_cb"));
    // The check box joins only the layout, not the button group, so it does not affect selectedId
    // and its clicks do not arrive as idClicked.
    plus48V_master_group->layout()->addWidget(plus48V_master_cb);

    // 10. Bus setup: the mix pairs in two columns, then surround allocation
    // and stereo B.
    groupBox3 = makeBox(frame50, "groupBox3");
    auto* busColumn = new QVBoxLayout(groupBox3);
    frame49 = new QFrame(groupBox3);
    frame49->setObjectName(QStringLiteral("frame49"));
    auto* pairColumns = new QHBoxLayout(frame49);
    pairColumns->setContentsMargins(0, 0, 0, 0);
    frame20 = new QFrame(frame49);
    frame20->setObjectName(QStringLiteral("frame20"));
    frame20_2 = new QFrame(frame49);
    frame20_2->setObjectName(QStringLiteral("frame20_2"));
    auto* leftPairs = new QVBoxLayout(frame20);
    auto* rightPairs = new QVBoxLayout(frame20_2);
    leftPairs->setContentsMargins(0, 0, 0, 0);
    rightPairs->setContentsMargins(0, 0, 0, 0);
    pairColumns->addWidget(frame20);
    pairColumns->addWidget(frame20_2);
    // Pair k covers the buses 2k+1 and 2k+2, even k in the left column and odd k in the right. For
    // k = 3 that is MIX 7/8 on the right.
    for (int k = 0; k < kMixPairs; ++k) {
        QFrame* column = k % 2 == 0 ? frame20 : frame20_2;
        auto* pairFrame = new QFrame(column);
        pairFrame->setObjectName(QLatin1String(kMixFrameNames[k]));
        auto* row = new QHBoxLayout(pairFrame);
        row->setContentsMargins(0, 0, 0, 0);
        const QString pair = QStringLiteral("%1_%2").arg(2 * k + 1).arg(2 * k + 2);
        lbl_mix[k] = makeLabel(pairFrame, QStringLiteral("lbl_mix_") + pair);
        cb_mix[k] = makeCombo(pairFrame, QStringLiteral("cb_mix") + pair);
        row->addWidget(lbl_mix[k]);
        row->addWidget(cb_mix[k]);
        (k % 2 == 0 ? leftPairs : rightPairs)->addWidget(pairFrame);
    }
    busColumn->addWidget(frame49);
    surround_bus_range_group = new TitledButtonGroup(groupBox3, "surround_bus_range_group");
    surround_bus_range_rb1 = surround_bus_range_group->addRadio("surround_bus_range_rb1", 0);
    surround_bus_range_rb2 = surround_bus_range_group->addRadio("surround_bus_range_rb2", 1);
    stereob_group = new TitledButtonGroup(groupBox3, "stereob_group");
    stereo_b_rb1 = stereob_group->addRadio("stereo_b_rb1", 0);
    stereo_b_rb2 = stereob_group->addRadio("stereo_b_rb2", 1);
    busColumn->addWidget(surround_bus_range_group);
    busColumn->addWidget(stereob_group);

    // chosen: three columns; console-wide settings left, ports in the
    // middle, network and buses right.
    frame50Layout->addWidget(groupBox2, 0, 0);
    frame50Layout->addWidget(pair_mode_group, 1, 0);
    frame50Layout->addWidget(surround_mode_group, 2, 0);
    frame50Layout->addWidget(cascadeConnectionGroup, 3, 0);
    frame50Layout->addWidget(effectNumsGroup, 4, 0);
    frame50Layout->addWidget(plus48V_master_group, 5, 0);
    frame50Layout->addWidget(gbox_ExtHA, 0, 1, 2, 1);
    frame50Layout->addWidget(qrxConnectionGroup, 2, 1, 4, 1);
    frame50Layout->addWidget(IPAddressGroup, 0, 2, 2, 1);
    frame50Layout->addWidget(groupBox3, 2, 2, 4, 1);

    frame88 = new QFrame(this);
    frame88->setObjectName(QStringLiteral("frame88"));
    frame88Layout = new QHBoxLayout(frame88);
    frame88Layout->setObjectName(QStringLiteral("frame88Layout"));
    frame88Layout->addStretch();
    buttonOk = new QPushButton(frame88);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setAutoDefault(true);
    buttonOk->setDefault(false);
    buttonCancel = new QPushButton(frame88);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAutoDefault(true);
    frame88Layout->addWidget(buttonOk);
    frame88Layout->addWidget(buttonCancel);
    MixerSetupLayout->addWidget(frame88);
}

// Every signal used for touch here is sent for user action only: activated, idClicked, clicked and
// textEdited stay silent when code sets a value. Switching to currentIndexChanged, toggled or
// textChanged would make each read pass mark its own fields as touched and stop later refreshes.
void MixerSetup::connectFields() {
    connect(buttonOk, SIGNAL(clicked()), this, SLOT(accept()));
    connect(buttonCancel, SIGNAL(clicked()), this, SLOT(reject()));
    // The entries are in port order, since the loop below pairs them with cb_HA_port by index. The
    // names are matched as text at run time, so a misspelt slot compiles but does not connect.
    const char* haSlots[kHeadAmpPorts] = {SLOT(HA_port1_slot(int)), SLOT(HA_port2_Slot(int)),
                                          SLOT(HA_port3_slot(int)), SLOT(HA_port4_slot(int)),
                                          SLOT(HA_port5_slot(int)), SLOT(HA_port6_slot(int)),
                                          SLOT(HA_port7_slot(int)), SLOT(HA_port8_slot(int))};
    for (int p = 0; p < kHeadAmpPorts; ++p)
        connect(cb_HA_port[p], SIGNAL(activated(int)), this, haSlots[p]);
    connect(machineIdGroup->buttons(), SIGNAL(idClicked(int)), this, SLOT(slotChangeMachineId(int)));
    connect(qrxInPort_cb, SIGNAL(activated(int)), this, SLOT(slotQrxInPortActivated(int)));
    connect(plus48V_master_cb, SIGNAL(clicked()), this, SLOT(slot48VMasterClicked()));

    // What the user changes keeps his entry through a refresh.
    QList<QComboBox*> combos{qrxOutPort_cb, qrxMonitorPort_cb, cb_effectNums};
    for (int p = 0; p < kHeadAmpPorts; ++p)
        combos << cb_HA_port[p];
    for (int k = 0; k < kMixPairs; ++k)
        combos << cb_mix[k];
    for (QComboBox* combo : combos)
        connect(combo, &QComboBox::activated, this, [this, combo] { touch(combo); });
    // A new input choice empties the monitor choice with it.
    connect(qrxInPort_cb, &QComboBox::activated, this, [this] {
        // Both are marked because the monitor list is built from the input choice. If only the
        // input were marked, the emptied monitor choice would not count as the user's own.
        touch(qrxInPort_cb);
        touch(qrxMonitorPort_cb);
    });
    for (TitledButtonGroup* group :
         {pair_mode_group, mono_nominal_pos_group, pair_nominal_pos_group, surround_bus_range_group,
          surround_mode_group, stereob_group, machineIdGroup})
        connect(group->buttons(), &QButtonGroup::idClicked, this, [this, group] { touch(group); });
    for (QCheckBox* box : {plus48V_master_cb, qrxPgmChgEnable_chkbox, qrxConnect_chkbox})
        connect(box, &QAbstractButton::clicked, this, [this, box] { touch(box); });
    for (QLineEdit* field : addressFields)
        connect(field, &QLineEdit::textEdited, this, [this, field] { touch(field); });
}

// Sets texts only and leaves selections and entries alone, so it can run again on a filled dialog.
void MixerSetup::languageChange() {
    setWindowTitle(tr("Mixer Setup"));
    groupBox2->setTitle(tr("Pan Nominal Position:"));
    mono_nominal_pos_group->setTitle(tr("Mono:"));
    pan_nominal_pos_mono_center->setText(tr("Center"));
    pan_nominal_pos_mono_lr->setText(tr("L<-->R"));
    pair_nominal_pos_group->setTitle(tr("Pair:"));
    pan_nominal_pos_pair_center->setText(tr("Center"));
    pan_nominal_pos_pair_lr->setText(tr("L<-->R"));
    cascadeConnectionGroup->setTitle(tr("Cascade Connection:"));
    machineIdGroup->setTitle(tr("Machine ID:"));
    machineId_rb1->setText(tr("1"));
    machineId_rb2->setText(tr("2"));
    machineId_rb3->setText(tr("3"));
    gbox_ExtHA->setTitle(tr("External HA:"));
    for (int p = 0; p < kHeadAmpPorts; ++p)
        lbl_HA_port[p]->setText(tr("ID #%1").arg(p + 1));
    pair_mode_group->setTitle(tr("Pair Mode:"));
    pair_mode_hor->setText(tr("Horizontal"));
    pair_mode_ver->setText(tr("Vertical"));
    IPAddressGroup->setTitle(tr("IP Address:"));
    ipAdrLabel->setText(tr("IP Address"));
    subnetMaskLabel->setText(tr("Subnet Mask"));
    sdefaultGatewayLabel->setText(tr("Default Gateway"));
    for (QLabel* dot : addressDots)
        dot->setText(tr("."));
    surround_mode_group->setTitle(tr("Surround Mode:"));
    surround_mode_rb[0]->setText(tr("Stereo"));
    surround_mode_rb[1]->setText(tr("3-1"));
    surround_mode_rb[2]->setText(tr("5.1"));
    surround_mode_rb[3]->setText(tr("6.1"));
    qrxConnectionGroup->setTitle(tr("QRX Connection:"));
    qrxInPort_lb->setText(tr("Input Port"));
    qrxOutPort_lb->setText(tr("Output Port"));
    qrxMonitorPort_lb->setText(tr("Monitor Port"));
    qrxConnect_chkbox->setText(tr("Connect"));
    qrxPgmChgEnable_chkbox->setText(tr("MIDI Program Change"));
    groupBox23->setTitle(QString());
    effectNumsGroup->setTitle(tr("Number of Effects:"));
    plus48V_master_group->setTitle(tr("+48V Master:"));
    plus48V_master_cb->setText(tr("On"));
    groupBox3->setTitle(tr("Bus Setup:"));
    for (int k = 0; k < kMixPairs; ++k)
        lbl_mix[k]->setText(tr("MIX %1/%2").arg(2 * k + 1).arg(2 * k + 2));
    surround_bus_range_group->setTitle(tr("Surround Bus Allocation:"));
    surround_bus_range_rb1->setText(tr("MIX 1-8"));
    surround_bus_range_rb2->setText(tr("MIX 9-16"));
    stereob_group->setTitle(tr("Stereo B Setup:"));
    stereo_b_rb1->setText(tr("Stereo Bus"));
    stereo_b_rb2->setText(tr("Center Bus"));
    buttonOk->setText(tr("&OK"));
    // The shortcut has to be set after the text: setText derives a shortcut from the ampersand and
    // would replace one set earlier.
    buttonOk->setShortcut(QKeySequence(tr("Alt+O")));
    buttonCancel->setText(tr("&Cancel"));
    buttonCancel->setShortcut(QKeySequence(tr("Alt+C")));
}

void MixerSetup::postInitialize(IMemAPI* api) {
    // Only the first interface passed in is bound. A second call creates no further notifiers and
    // merely hides the spare ports again.
    if (!memApi && api) {
        memApi = api;
        // The table outlives the dialog, so an earlier one may have resolved it already. The first
        // row stands for all of them in this test.
        if (mixerSetupAddressTable[0].element == -1)
            memApi->MAPI_resolveAddressTable(mixerSetupAddressTable);
        // chosen: every dialog follows the changes with notifiers of its own,
        // which go with it.
        m_bindingNotifiers = true;
        for (const char* address : kRefreshAddresses)
            CSimpleNotifier_zel7a::Create(*memApi, this, QLatin1String(address), 0,
                                          SLOT(handle_consoleChanges(int)));
        for (int mix = 0; mix < kMixBuses; ++mix)
            CSimpleNotifier_zel7a::Create(*memApi, this, QLatin1String(kMixTypeAddress), mix,
                                          SLOT(handle_consoleChanges(int)));
        // While the flag was set, handle_consoleChanges ignored any call that came from creating a
        // notifier. Clearing it only now means that binding 30 addresses, six named ones and 24
        // mix types, starts no refresh.
        m_bindingNotifiers = false;
        // The sections get their state before onlineChanged is connected, because
        // slotOnlineChanged judges whether anything is to do by the state it finds.
        setOnlineSections(online(memApi));
        memApi->MAPI_signalSlot(SIGNAL(onlineChanged(bool)), this, SLOT(slotOnlineChanged(bool)), true);
    }
    for (int p = kVisibleHeadAmpPorts; p < kHeadAmpPorts; ++p) {
        lbl_HA_port[p]->hide();
        cb_HA_port[p]->hide();
    }
}

void MixerSetup::installAddressValidators() {
    // A field that already has a validator keeps it, so calling this again adds nothing. Each
    // validator belongs to its field and is deleted with it.
    for (int f = 0; f < kAddressFields; ++f) {
        QLineEdit* field = addressFields[f];
        if (!field->validator())
            field->setValidator(
                new IPAdrValidator(kAddressFieldRows[f].bottom, kAddressFieldRows[f].top, field));
    }
}

// This governs writing as well as looks: a child of a disabled box counts as disabled too, and the
// sync methods for these sections skip the write for a disabled field.
void MixerSetup::setOnlineSections(bool on) {
    for (QGroupBox* section : {qrxConnectionGroup, IPAddressGroup,
                               static_cast<QGroupBox*>(plus48V_master_group), cascadeConnectionGroup})
        section->setEnabled(on);
}

// --- the read and write pass ------------------------------------------------

void MixerSetup::doRecalc_ui(bool toConsole) {
    // Everything below reads or writes through memApi without testing it again, so this is the
    // guard for all the sync methods.
    if (!memApi)
        return;
    // The surround range and mode are handled ahead of the mix pairs, since syncMixTypeCombo looks
    // up both stored values to decide whether a pair may be written.
    syncButtonGroup(kRowPairMode, pair_mode_group, toConsole);
    syncButtonGroup(kRowPanNominal, mono_nominal_pos_group, toConsole);
    syncButtonGroup(kRowPanNominalForSt, pair_nominal_pos_group, toConsole);
    syncButtonGroup(kRowSurrBusGroup, surround_bus_range_group, toConsole);
    syncButtonGroup(kRowSurroundMode, surround_mode_group, toConsole);
    syncButtonGroup(kRowCenterBusControl, stereob_group, toConsole);
    for (int k = 0; k < kMixPairs; ++k)
        syncMixTypeCombo(k, toConsole);
    for (int p = 0; p < kHeadAmpPorts; ++p)
        syncHAPortCombo(p, toConsole);
    syncEffectCount(toConsole);
    // A machine ID the user chose keeps the QRX section as his choice set it.
    if (!toConsole && readable(machineIdGroup))
        slotChangeMachineId(rowValue(kRowDIOMachineID));
    for (int f = 0; f < kAddressFields; ++f)
        syncAddressField(f, toConsole);
    // The +48V master and the machine ID come before the early return further down, so they are
    // written whichever machine ID is selected.
    syncCheckBox(kRowPhantomMaster, plus48V_master_cb, toConsole);
    syncButtonGroup(kRowDIOMachineID, machineIdGroup, toConsole);
    // The machine ID reaches the console at once.
    processSingleElement(kSetupDIOCascade);
    // Only machine ID 1 talks to the QRX.
    if (toConsole && machineIdGroup->selectedId() != 0)
        return;
    // The input port must be settled before the monitor port: the monitor list and the value
    // stored for it both depend on the current index of the input combo box.
    syncCascadePortCombo(qrxInPort_cb, false, toConsole);
    syncCascadePortCombo(qrxOutPort_cb, true, toConsole);
    syncMonitorPort(toConsole);
    syncCheckBox(kRowQRXPgmChgEnable, qrxPgmChgEnable_chkbox, toConsole);
    // Both elements are processed before the connect box is handled, so the port settings are
    // passed on ahead of a request to connect. These calls are made on the read pass too.
    processSingleElement(kSetupDIOCascade);
    processSingleElement(kQRXSetup);
    syncCheckBox(kRowQRXConnect, qrxConnect_chkbox, toConsole);
}

// Reading skips a group the user has touched. Writing needs an enabled group, a selection and the
// consent of writable.
void MixerSetup::syncButtonGroup(int row, TitledButtonGroup* group, bool toConsole) {
    if (!toConsole) {
        if (!readable(group))
            return;
        const int stored = rowValue(row);
        group->setButton(stored);
        // If the console holds 5 and the ids run from 0 to 3, the selection does not move and the
        // comparison fails. The group is then marked as unable to show the value, and OK leaves
        // the 5 alone unless the user clicks a button.
        read(group, group->selectedId() == stored);
        return;
    }
    if (!group->isEnabled())
        return;
    // A group without a selection is not written.
    const int id = group->selectedId();
    if (id >= 0 && writable(group))
        writeRow(row, id);
}

void MixerSetup::syncCheckBox(int row, QCheckBox* box, bool toConsole) {
    // Only the +48V row uses a channel other than 0, and it must be the same one for reading and
    // writing.
    const int channel = row == kRowPhantomMaster ? kPhantomMasterChannel : 0;
    const int onValue = row == kRowQRXConnect ? kQRXConnected : 1;
    if (!toConsole) {
        if (!readable(box))
            return;
        const int stored = rowValue(row, channel);
        // Any stored value but onValue shows as unticked. For the +48V box a stored 3 shows as off
        // but is marked inexact, so an untouched box does not replace it with 0.
        box->setChecked(stored == onValue);
        // Connect writes only a request, never its state.
        read(box, row == kRowQRXConnect || (stored == onValue ? 1 : 0) == stored);
        return;
    }
    if (!box->isEnabled() || !writable(box))
        return;
    if (row == kRowQRXConnect) {
        // The request is the same for connecting and disconnecting, so it is sent only when the
        // box differs from the reported state. With 2 stored and the box unticked a 1 is written;
        // with 2 stored and the box ticked nothing is, as the request would undo the connection.
        if ((rowValue(row) == kQRXConnected) != box->isChecked())
            writeRow(row, kQRXConnectRequest);
        return;
    }
    writeRow(row, box->isChecked() ? 1 : 0, channel);
}

// The index in the list is itself the stored value, with 0 for an unassigned port. The writing
// half also keeps one amplifier from being stored for two ports.
void MixerSetup::syncHAPortCombo(int port, bool toConsole) {
    QComboBox* combo = cb_HA_port[port];
    if (!toConsole) {
        if (!readable(combo))
            return;
        const int stored = rowValue(kRowHX716Port, port);
        combo->clear();
        combo->addItems(NSMixerSetup::headAmpPortItems());
        // The list is rebuilt on each read, which drops the selection, so the index has to be set
        // after the items are in.
        combo->setCurrentIndex(NSMixerSetup::headAmpPortIndex(stored));
        read(combo, combo->currentIndex() == stored);
        return;
    }
    const int chosen = combo->currentIndex();
    // A port that already holds its choice is left alone: clearing it first
    // would unassign the amplifier for a moment.
    if (chosen < 0 || !writable(combo) || rowValue(kRowHX716Port, port) == chosen)
        return;
    if (chosen != 0) {
        // The former holder is released before this port takes the amplifier. Where ports 1 and 2
        // swap 1 and 2, the pass for port 1 sets port 2 to 0 and stores 2 for port 1; the pass for
        // port 2 then stores its own 1.
        for (int other = 0; other < kHeadAmpPorts; ++other) {
            if (rowValue(kRowHX716Port, other) == chosen) {
                writeRow(kRowHX716Port, 0, other);
                break;
            }
        }
    }
    writeRow(kRowHX716Port, chosen, port);
}

// Compares the port now shown in the combo box with the cascade selection stored on the console,
// so it has to be asked before the new port is written.
bool MixerSetup::cascadeSelectionCompatible(QComboBox* combo, bool isOut) {
    const int selection = value(kSetupDIOCascade, isOut ? kDIOCascadeOutSrcSel : kDIOCascadeInPortSel, 0);
    return NSMixerSetup::cascadeSelectionCompatible(NSMixerSetup::qrxPortValue(combo->currentIndex()),
                                                    selection, isOut);
}

void MixerSetup::syncCascadePortCombo(QComboBox* combo, bool isOut, bool toConsole) {
    const int parameter = isOut ? kQRXOutPort : kQRXInPort;
    if (!toConsole) {
        // The monitor list belongs to the input shown: the two are read together.
        if (!readable(combo) || (!isOut && !readable(qrxMonitorPort_cb)))
            return;
        const int stored = value(kQRXSetup, parameter, 0);
        combo->clear();
        combo->addItems(NSMixerSetup::qrxPortItems(isOut));
        combo->setCurrentIndex(NSMixerSetup::qrxPortIndex(stored));
        // The index is turned back into a port value and compared with the stored one. A stored
        // port without an entry of its own fails this round trip and is protected from being
        // overwritten.
        read(combo, NSMixerSetup::qrxPortValue(combo->currentIndex()) == stored);
        return;
    }
    if (!combo->isEnabled() || combo->currentIndex() < 0 || !writable(combo))
        return;
    const int port = NSMixerSetup::qrxPortValue(combo->currentIndex());
    // A cascade selection that does not go with the new port is changed first and the port written
    // last, so the two do not stand in conflict once the port is stored. The output needs one
    // parameter changed, the input two.
    if (!cascadeSelectionCompatible(combo, isOut)) {
        if (isOut) {
            write(kSetupDIOCascade, kDIOCascadeOutSrcSel, 0, 1);
        } else {
            write(kSetupDIOCascade, kDIOCascadeFrom, 0, 0);
            write(kSetupDIOCascade, kDIOCascadeInPortSel, 0, 2);
        }
    }
    write(kQRXSetup, parameter, 0, port);
}

// Callers must have set the input combo box already, because its index decides which ports are
// offered. NONE is added in front, so index 0 exists for every input; an index past the end of the
// new list falls back to it.
void MixerSetup::fillMonitorPortList(int index) {
    qrxMonitorPort_cb->clear();
    qrxMonitorPort_cb->addItem(QStringLiteral("NONE"));
    qrxMonitorPort_cb->addItems(NSMixerSetup::monitorPortItems(qrxInPort_cb->currentIndex()));
    qrxMonitorPort_cb->setCurrentIndex(index < qrxMonitorPort_cb->count() ? index : 0);
}

void MixerSetup::syncMonitorPort(bool toConsole) {
    QComboBox* combo = qrxMonitorPort_cb;
    if (!toConsole) {
        if (!readable(combo) || !readable(qrxInPort_cb))
            return;
        const int stored = value(kQRXSetup, kQRXMonitorPort, 0);
        // The list is refilled even when the stored monitor port is unchanged, as the input read
        // just before may call for other entries.
        fillMonitorPortList(NSMixerSetup::monitorPortIndex(stored));
        read(combo,
             NSMixerSetup::monitorPortValue(qrxInPort_cb->currentIndex(), combo->currentIndex()) == stored);
        return;
    }
    if (!combo->isEnabled() || !writable(combo))
        return;
    // The value comes from both indexes together: the same monitor entry can stand for another
    // port under another input, so the monitor index alone would not do.
    write(kQRXSetup, kQRXMonitorPort, 0,
          NSMixerSetup::monitorPortValue(qrxInPort_cb->currentIndex(), combo->currentIndex()));
}

void MixerSetup::syncMixTypeCombo(int pair, bool toConsole) {
    QComboBox* combo = cb_mix[pair];
    // A pair is read and written through its first bus only. Pair 4, labelled MIX 9/10, uses
    // channel 8.
    const int channel = 2 * pair;
    // The stored surround range counts, not the buttons not yet written.
    const bool surround =
        NSMixerSetup::mixPairInSurround(rowValue(kRowSurrBusGroup), rowValue(kRowSurroundMode), channel);
    if (toConsole) {
        // A surround pair shows only the entry SURROUND at index 0, which is no mix type to store.
        if (surround)
            return;
        combo->setEnabled(true);
        if (combo->currentIndex() >= 0 && writable(combo))
            writeRow(kRowMixTypeFix, combo->currentIndex(), channel);
        return;
    }
    if (!readable(combo))
        return;
    combo->setEnabled(true);
    combo->clear();
    if (surround)
        combo->addItem(QStringLiteral("SURROUND"));
    else
        combo->addItems({QStringLiteral("VARI"), QStringLiteral("FIXED")});
    // A surround pair storing 1 still shows index 0, so the comparison at the end marks it
    // inexact. If the same OK takes the pair out of surround, that mark keeps the 0 of the
    // SURROUND entry from replacing the stored 1.
    const int stored = rowValue(kRowMixTypeFix, channel);
    combo->setCurrentIndex(stored >= 0 && stored < combo->count() ? stored : 0);
    // The box is enabled while it is being filled and gets its final state here: a pair that
    // belongs to the surround bus cannot be changed by the user.
    combo->setEnabled(!surround);
    read(combo, combo->currentIndex() == stored);
}

void MixerSetup::syncEffectCount(bool toConsole) {
    if (!toConsole) {
        if (!readable(cb_effectNums))
            return;
        const int stored = value(kNumActiveFx, kActiveFx, 0);
        cb_effectNums->clear();
        cb_effectNums->addItems(NSMixerSetup::effectCountItems());
        // A stored number outside the list shows as the first entry, but the next line marks it
        // inexact, so OK writes that entry only if the user picked one.
        cb_effectNums->setCurrentIndex(stored >= 0 && stored < cb_effectNums->count() ? stored : 0);
        read(cb_effectNums, cb_effectNums->currentIndex() == stored);
        return;
    }
    if (cb_effectNums->currentIndex() >= 0 && writable(cb_effectNums))
        write(kNumActiveFx, kActiveFx, 0, cb_effectNums->currentIndex());
}

void MixerSetup::syncAddressField(int f, bool toConsole) {
    QLineEdit* field = addressFields[f];
    if (!toConsole) {
        if (!readable(field))
            return;
        field->setText(QString::number(rowValue(kRowFirstAddressByte + f)));
        // A text field can show any number, so a read address byte always counts as exact, even
        // one outside the range of its validator.
        read(field, true);
        return;
    }
    // When the console goes offline the address box is disabled, and what was typed there is
    // dropped without a message.
    if (!field->isEnabled() || !writable(field))
        return;
    // OK has checked every byte before the dialog could close; a text that is
    // no byte is never written.
    bool number = false;
    const uint byte = field->text().toUInt(&number, 10);
    if (number && byte <= 255)
        writeRow(kRowFirstAddressByte + f, int(byte));
}

void MixerSetup::readAddressFields() {
    // Forgetting the state clears the touched mark. Without this, syncAddressField would take the
    // rejected entries for the user's own and leave them in place.
    for (QLineEdit* field : addressFields)
        m_fields.remove(field);
    for (int f = 0; f < kAddressFields; ++f)
        syncAddressField(f, false);
}

void MixerSetup::processSingleElement(int element) {
    long status = 0;
    // Without a worker the request is dropped; the values already set through write are not
    // affected.
    if (MemAPITask_zel7a* worker = memApi->MAPI_task(&status))
        worker->processSingleElement(element);
}

// --- what the user does while the dialog is open -----------------------------

void MixerSetup::execute() {
    // exec runs an event loop of its own, in which the dialog can be destroyed, for example along
    // with its parent. The QPointer then becomes null, and no member may be used after exec before
    // it has been tested.
    QPointer<MixerSetup> self(this);
    if (memApi && NS_Utilities::mainThreadRunning()) {
        doRecalc_ui(false);
        const int result = exec();
        // The write pass runs after the dialog has closed, so refused network settings have to be
        // caught in accept, while there is still something to correct.
        if (self && result == QDialog::Accepted)
            self->doRecalc_ui(true);
    }
    if (self)
        self->deleteLater();
}

void MixerSetup::handle_consoleChanges(int) {
    if (m_bindingNotifiers)
        return;
    // Only the first change of a burst starts the timer; the others just raise the count. If all
    // 24 mix types change at once, one read pass follows, and a steady stream of changes cannot
    // keep putting it off.
    if (refreshPending++ == 0)
        QTimer::singleShot(NSControls::timing().mixerSetupRefreshMs, this, &MixerSetup::recalc_ui);
}

void MixerSetup::recalc_ui() {
    if (refreshPending <= 0)
        return;
    // The count is cleared before reading, so a change that arrives during the pass starts a new
    // timer instead of being lost.
    refreshPending = 0;
    doRecalc_ui(false);
}

// This slot and the seven after it only turn the port number in their name into an index from 0,
// because activated does not tell which combo box sent it.
void MixerSetup::HA_port1_slot(int index) {
    haPortActivated(0, index);
}
// The capital S has to match the text in connectFields; renaming one without the other breaks the
// connection at run time, not at compile time.
void MixerSetup::HA_port2_Slot(int index) {
    haPortActivated(1, index);
}
void MixerSetup::HA_port3_slot(int index) {
    haPortActivated(2, index);
}
void MixerSetup::HA_port4_slot(int index) {
    haPortActivated(3, index);
}
void MixerSetup::HA_port5_slot(int index) {
    haPortActivated(4, index);
}
void MixerSetup::HA_port6_slot(int index) {
    haPortActivated(5, index);
}
void MixerSetup::HA_port7_slot(int index) {
    haPortActivated(6, index);
}
void MixerSetup::HA_port8_slot(int index) {
    haPortActivated(7, index);
}

// Choosing the unassigned entry needs no check: any number of ports may be without an amplifier.
void MixerSetup::haPortActivated(int port, int index) {
    if (!isHAPortUnassigned(port))
        refuseDuplicateHAPort(port, index);
}

bool MixerSetup::isHAPortUnassigned(int port) {
    return cb_HA_port[port]->currentIndex() == 0;
}

// The newer choice gives way: if port 2 already shows 3 and the user picks 3 for port 1, port 1
// goes to 0, not back to its former entry. The comparison is with the entries shown, not with the
// stored ones.
void MixerSetup::refuseDuplicateHAPort(int port, int index) {
    for (int other = 0; other < kHeadAmpPorts; ++other) {
        if (other != port && cb_HA_port[other]->currentIndex() == index) {
            // Setting the index from code sends no activated signal, so the check does not run
            // again. The port still counts as touched, hence OK stores the 0.
            cb_HA_port[port]->setCurrentIndex(0);
            return;
        }
    }
}

void MixerSetup::slotChangeMachineId(int id) {
    // The ids start at 0, so id 0 is the button labelled 1. The read pass calls this with the
    // stored machine ID, a click with the one just chosen.
    const bool enabled = online(memApi) && id == 0;
    if (qrxConnectionGroup->isEnabled() != enabled)
        qrxConnectionGroup->setEnabled(enabled);
}

void MixerSetup::slotQrxInPortActivated(int) {
    // The old monitor index means nothing in the list for the new input, so the choice starts
    // again at NONE.
    if (memApi)
        fillMonitorPortList(0);
}

void MixerSetup::slotOnlineChanged(bool b) {
    // The cascade box stands for all four sections in this test, as only setOnlineSections changes
    // its state. The QRX box would not do, because slotChangeMachineId switches it separately.
    if (cascadeConnectionGroup->isEnabled() != b)
        setOnlineSections(b);
}

void MixerSetup::slot48VMasterClicked() {
    // The box has already changed when clicked arrives, so this is the state being asked for.
    // Nothing reaches the console here; the write waits for OK.
    const bool on = plus48V_master_cb->isChecked();
    const QMessageBox::StandardButton answer =
        NS_Utilities::userPrompts().message(QMessageBox::Question, this, tr("Confirmation"),
                                            on ? tr("Turn +48V MASTER On?") : tr("Turn +48V MASTER Off?"),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        plus48V_master_cb->setChecked(!on);
}

// --- OK -----------------------------------------------------------------------

void MixerSetup::accept() {
    // A network section gone offline is neither written nor checked.
    if (!IPAddressGroup->isEnabled() || networkSettingsAccepted())
        QDialog::accept();
}

// There are three ways out: unchanged settings pass silently, settings that break the rules are
// refused with a message, and a valid change needs a Yes. Returning false keeps the dialog open.
bool MixerSetup::networkSettingsAccepted() {
    // chosen: nothing of the typed or stored address is logged anywhere.
    NSMixerSetup::NetworkBytes bytes{};
    bool unchanged = true;
    bool numbers = true;
    for (int f = 0; f < kAddressFields; ++f) {
        bool number = false;
        const uint byte = addressFields[f]->text().toUInt(&number, 10);
        numbers = numbers && number;
        // An empty field converts to 0 with number false. Without that flag in the condition,
        // clearing a byte stored as 0 would pass as no change.
        unchanged = unchanged && number && int(byte) == rowValue(kRowFirstAddressByte + f);
        bytes[std::size_t(f)] = int(byte & 0xFF);
    }
    // This comes before the rules are checked, so a stored address that breaks them does not stop
    // the user from confirming other settings.
    if (unchanged)
        return true;
    // A stored mask whose first three bytes are not all 255 refuses every
    // change, as those bytes are not the user's to type: kept as the console
    // expects it.
    if (!numbers || NSMixerSetup::networkSettingsRefused(bytes)) {
        NS_Utilities::userPrompts().message(QMessageBox::Warning, this, windowTitle(),
                                            tr("Illegal Network Settings"), QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    const QMessageBox::StandardButton answer = NS_Utilities::userPrompts().message(
        QMessageBox::Question, this, tr("Confirmation"), tr("IP Address has changed.\n\nRestart Kestrine."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return true;
    // After a No the stored bytes return to the fields, so pressing OK again does not repeat the
    // question unless something new is typed.
    readAddressFields();
    return false;
}

// --- fields and parameters --------------------------------------------------

bool MixerSetup::readable(QObject* field) const {
    // A touched field is left out of every later read pass. Only readAddressFields lifts the mark
    // early, and only for the address fields.
    return !m_fields.value(field).touched;
}

// Must follow each filling of a field. The flag exact tells whether what is now shown would be
// stored as the very value that was read.
void MixerSetup::read(QObject* field, bool exact) {
    FieldState& state = m_fields[field];
    state.touched = false;
    state.unshowable = !exact;
}

bool MixerSetup::writable(QObject* field) const {
    // A value the list cannot show stays unless the user picked an entry.
    const FieldState state = m_fields.value(field);
    // A touched field may always be written. An untouched one may be written only if it shows the
    // stored value exactly, in which case the write changes nothing unless the console value has
    // moved since.
    return state.touched || !state.unshowable;
}

void MixerSetup::touch(QObject* field) {
    m_fields[field].touched = true;
}

// Needs memApi to be set, as does write below. The three numbers are narrowed to short for the
// interface and must fit that range.
int MixerSetup::value(int element, int parameter, int channel) const {
    long status = 0;
    return memApi->MAPI_getValue(short(element), short(parameter), short(channel), false, &status);
}

void MixerSetup::write(int element, int parameter, int channel, int newValue) {
    long status = 0;
    // The mask is fetched anew for each write and passed along with the value, so callers give
    // only the address and the number.
    const unsigned mask = memApi->MAPI_dirtyMaskAll(&status);
    memApi->MAPI_setValue(short(element), short(parameter), short(channel), newValue, mask, 1);
}

int MixerSetup::rowValue(int row, int channel) const {
    const IMemAPI::TAddressTableRow& r = mixerSetupAddressTable[row];
    // An unresolved row reads as 0, which callers cannot tell from a stored 0. The matching test
    // in writeRow drops the write, so such a row changes nothing on the console.
    if (r.element < 0 || r.parameter < 0)
        return 0;
    return value(r.element, r.parameter, channel);
}

void MixerSetup::writeRow(int row, int newValue, int channel) {
    const IMemAPI::TAddressTableRow& r = mixerSetupAddressTable[row];
    if (r.element >= 0 && r.parameter >= 0)
        write(r.element, r.parameter, channel, newValue);
}
