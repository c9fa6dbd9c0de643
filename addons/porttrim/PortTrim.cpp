/*
 * Builds a fixed-size dialog of 112 trim sliders and carries out the two factory resets. The
 * constructor lays out three groups through trimLayout, whose createCell gives each slider its
 * range, format and named address; a derived window later binds those addresses to memory. The
 * resets bypass the sliders and write to the API from memAPI(), which is null in the base class,
 * so there they change nothing. execute() ends by deleting the dialog, so the dialog must be
 * created on the heap.
 */
#include "addons/porttrim/PortTrim.h"

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/StripForm.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"

#include <QFont>
#include <QKeyEvent>
#include <QPointer>

namespace {

constexpr int kDialogWidth = 713;
constexpr int kDialogHeight = 542;

// The trims' modules and elements.
constexpr short kBackupOutTrimParam = 321;
constexpr short kOutPortTrimInit = 1;
constexpr short kBackupHX5Param = 371;
constexpr short kBackupHX5FactoryParam = 372;
constexpr short kHX5TrimCount = 8;

// The cells: 56 input trims, then 24 OMNI and 32 slot output trims.
constexpr int kInputCells = 56;
// The ends are exclusive and count through all groups: cells 56 to 79 are OMNI trims, 80 to 111
// slot trims.
constexpr int kOmniEnd = 80;
constexpr int kSlotEnd = 112;

// chosen: the cell size, the groups' corners and the keys' places; the
// groups read column by column, 24 cells (16 for the slots) a column, with
// 70 pixels between the columns and 4 between the cells. Left of every
// cell the background names its port, and above each group its kind
// (kelv_trim_bgnd.png): the corners and the gaps follow those captions.
constexpr int kCellWidth = 44;
// A full column of 24 cells takes 24 * 14 + 23 * 4 + 2 * 5 = 438 pixels with its two group gaps.
// Starting at 56 it ends at 494, which leaves 20 pixels above the keys at 514.
constexpr int kCellHeight = 14;
constexpr int kColumnSpacing = 70;
constexpr int kCellSpacing = 4;
constexpr int kGroupGap = 5;
const QPoint kInputOrigin(54, 56);
const QPoint kOmniOrigin(409, 56);
const QPoint kSlotOrigin(536, 56);
const QRect kInputKey(18, 514, 82, 16);
const QRect kOutputKey(373, 514, 82, 16);
const QRect kOkKey(612, 514, 82, 16);

COnOffButton_zel7a* makeKey(QWidget* parent, const char* name, const char* picture, const QRect& geometry) {
    auto* key = new COnOffButton_zel7a(parent, name);
    key->setGeometry(geometry);
    key->setCombinedImage(NSStripForm::image(picture));
    key->setnSubImages(3);
    key->setFocusPolicy(Qt::NoFocus);
    key->setCheckable(false);
    // With neither default nor auto-default set, Enter pressed while editing a trim does not click
    // a key.
    key->setDefault(false);
    key->setAutoDefault(false);
    key->setUndoEnable(false);
    return key;
}

} // namespace

trimLayout::trimLayout(QObject* parent, QPoint origin, int first, int end, int perLine)
    : CGridLayout_zel7a(parent, origin, first, end, perLine, kColumnSpacing, kCellSpacing, false),
      m_perLine(perLine) {}

// Here index runs through all the groups and selects the kind of trim, while number counts from 1
// and gives the place and the address. With 24 cells a line the gap comes before numbers 9 and 17
// but not 25. position is a reference, so the shift also reaches the calling grid.
QWidget* trimLayout::createCell(QWidget* parent, QPoint& position, int number, int index) {
    // The gap after each eight cells stays inside a column: a new column
    // starts at the top again.
    if (number > 1 && (number - 1) % 8 == 0 && (number - 1) % m_perLine != 0)
        position.ry() += kGroupGap;

    auto* cell = new CTextSlider_zel7a(parent, "textSlider");
    cell->setGeometry(QRect(position, QSize(kCellWidth, kCellHeight)));
    NSStripForm::setColours(cell, Qt::white, Qt::black);
    QFont font(QStringLiteral("Kestrine Dot Font 1"));
    font.setPointSize(8);
    cell->setFont(font);
    cell->setTableId(-1);
    cell->setUseTableId(false);
    cell->setEditable(true);
    cell->setValue(0);

    QString format;
    if (index < kInputCells) {
        const int unit = (number - 1) / 8;
        const int channel = (number - 1) % 8 + 1;
        // The slider works in whole steps: -15 to 15 with a divisor of 10 reads as -1.5 to 1.5 dB.
        // The outputs below use -100 to 100 with 100, so -1.00 to 1.00 dB in finer steps.
        cell->setMinValue(-15);
        cell->setMaxValue(15);
        cell->setRangeDiv(10);
        format = QStringLiteral("%0.1f");
        // Number 20 gives unit 2 and trim 4, hence 02kBackupHX5Param/kHX5Trim4. The 56 cells make
        // units 0 to 6, so a literal 0 and one digit fill the two-digit code.
        cell->setNamedAddress(QStringLiteral("0%1kBackupHX5Param/kHX5Trim%2").arg(unit).arg(channel));
    } else {
        // The output channel is written as two hex digits. OMNI number 1 becomes 9, "09", and
        // number 24 becomes 32, "20"; slot number 1 becomes 41, "29".
        const int channel = index < kOmniEnd ? number + 8 : number + 40;
        cell->setMinValue(-100);
        cell->setMaxValue(100);
        cell->setRangeDiv(100);
        format = QStringLiteral("%0.02f");
        cell->setNamedAddress(QString::asprintf("%02x", channel) +
                              QStringLiteral("kBackupOutTrimLevel/kOutPortLevel"));
    }
    cell->setFormatLabel(format);
    cell->setEditFormat(format);
    cell->setValueLabel(QStringLiteral("dB"));
    return cell;
}

PortTrim::PortTrim(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QDialog>(parent, flags) {
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("PortTrim"));
    setModal(modal);
    setMinimumSize(kDialogWidth, kDialogHeight);
    setMaximumSize(kDialogWidth, kDialogHeight);
    NSAddOnFrame::setBackgroundPixmap(this, NSStripForm::image("kelv_trim_bgnd.png"));

    okBtn = makeKey(this, "okBtn", "kelv_trim_ok.png", kOkKey);
    inputFactorySetBtn = makeKey(this, "inputFactorySetBtn", "kelv_trim_factoryset.png", kInputKey);
    inputFactorySetBtn->setFixedSize(82, 16);
    outputFactorySetBtn = makeKey(this, "outputFactorySetBtn", "kelv_trim_factoryset.png", kOutputKey);

    // Has to follow the creation of the three keys, because it clears the text of each.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(kDialogWidth, kDialogHeight)));

    connect(okBtn, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(inputFactorySetBtn, &QAbstractButton::clicked, this, &PortTrim::slotInputFactorySet);
    connect(outputFactorySetBtn, &QAbstractButton::clicked, this, &PortTrim::slotOutputFactorySet);
    createTrimGrids();
}

PortTrim::~PortTrim() = default;

void PortTrim::createTrimGrids() {
    // Each layout is a temporary that lives for one statement; the cells it makes must therefore
    // not depend on it afterwards.
    trimLayout(this, kInputOrigin, 0, kInputCells, 24).createGroup(this);
    trimLayout(this, kOmniOrigin, kInputCells, kOmniEnd, 24).createGroup(this);
    trimLayout(this, kSlotOrigin, kOmniEnd, kSlotEnd, 16).createGroup(this);
}

void PortTrim::languageChange() {
    setWindowTitle(tr("Port Trim"));
    okBtn->setText(QString());
    inputFactorySetBtn->setText(QString());
    outputFactorySetBtn->setText(QString());
}

void PortTrim::execute() {
    // exec() runs a nested event loop in which the dialog can be destroyed, for example with its
    // parent. The QPointer then turns null and the deletion is skipped.
    QPointer<PortTrim> self(this);
    if (memAPI() && NS_Utilities::mainThreadRunning())
        exec();
    if (self)
        self->deleteLater();
}

// No is the default button, and any answer other than Yes leaves the trims as they are.
bool PortTrim::confirmFactoryPreset() {
    return NS_Utilities::userPrompts().message(QMessageBox::Question, this, tr("Confirmation"),
                                               tr("Set Factory Preset?"), QMessageBox::Yes | QMessageBox::No,
                                               QMessageBox::No) == QMessageBox::Yes;
}

void PortTrim::slotInputFactorySet() {
    if (!confirmFactoryPreset())
        return;
    IMemAPI* api = memAPI();
    if (!api)
        return;
    long status = 0;
    const unsigned mask = api->MAPI_dirtyMaskAll(&status);
    // The channel count comes from the memory API, not from the 56 cells shown, so the reset
    // covers every channel the module reports.
    const int channels = api->MAPI_numChannels(kBackupHX5Param, &status);
    for (int ch = 0; ch < channels; ++ch) {
        for (short p = 0; p < kHX5TrimCount; ++p) {
            const int factory = api->MAPI_getValue(kBackupHX5FactoryParam, p, short(ch), false, &status);
            const int current = api->MAPI_getValue(kBackupHX5Param, p, short(ch), false, &status);
            // Only trims that differ from their factory value are written, which avoids needless
            // changes.
            if (factory != current)
                api->MAPI_setValue(kBackupHX5Param, p, short(ch), factory, mask, 1);
        }
    }
}

void PortTrim::slotOutputFactorySet() {
    if (!confirmFactoryPreset())
        return;
    IMemAPI* api = memAPI();
    if (!api)
        return;
    long status = 0;
    // One write of 1 to the init element on channel 0 requests the reset; unlike the input reset,
    // no trim values are read or copied here.
    api->MAPI_setValue(kBackupOutTrimParam, kOutPortTrimInit, 0, 1, api->MAPI_dirtyMaskAll(&status), 1);
}

void PortTrim::keyPressEvent(QKeyEvent* event) {
    // Escape never closes the dialog; OK and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // QDialog handles the other keys. Escape has to be caught before this call, since QDialog
    // would answer it with reject().
    QDialog::keyPressEvent(event);
}
