#include "addons/patchList/PatchList.h"

#include "addons/common/CSearchablePopup.h"
#include "addons/common/PatchConfirmations.h"
#include "addons/common/PatchHelpers.h"
#include "addons/common/StripForm.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QFrame>
#include <QGridLayout>
#include <array>
#include <optional>
#include <type_traits>
#include <vector>

namespace NSPatchList {

namespace {

using NSStripForm::image;

constexpr int kInputRows = 64;
constexpr int kOutputRows = 43;
constexpr int kFirstOutputRow = 64;
constexpr int kRowsPerColumn = 24;
// Rows from here on show fixed names.
constexpr int kFirstFixedName = 100;

// Display tables of the memory API.
constexpr int kInputSourcesTable = 15;
constexpr int kOutputPortsTable = 25;

// Module numbers of the output ports.
constexpr int kOmniOutPorts = 135;
constexpr int kSlotOutPorts = 136;
constexpr int kEffectInPorts = 137;

const QColor kPanel(67, 68, 78);
const QColor kListFrame(31, 32, 42);
const QColor kRowChild(30, 20, 49);
const QColor kInputLabel(167, 207, 211);
const QColor kBusLabel(255, 150, 0);
const QColor kUtilityLabel(255, 255, 255);
const QString kFontFamily = QStringLiteral("Kestrine Dot Font 3");

// chosen: the panel's parts. The key strip at the top, the three input
// columns on the left, the two output columns on the right; a row is a
// label, the short name and the source or port pop-up.
constexpr QSize kPanelSize(730, 508);
constexpr QSize kMinimumWindow(732, 507);
const QRect kButtonStrip(0, 0, 730, 40);
const QRect kImportKey(8, 10, 64, 20);
const QRect kExportKey(80, 10, 64, 20);
const QRect kVsc(682, 12, 40, 16);
const QRect kInputFrame(4, 44, 378, 460);
const QRect kOutputFrame(388, 44, 338, 460);
// Input rows hold short source names, output rows the longer bus and port
// names.
struct RowParts {
    QSize row;
    QRect label, name, popup;
};
const RowParts kInputRow{QSize(116, 16), QRect(0, 0, 48, 16), QRect(48, 0, 30, 16), QRect(78, 0, 38, 16)};
const RowParts kOutputRow{QSize(152, 16), QRect(0, 0, 62, 16), QRect(62, 0, 30, 16), QRect(92, 0, 60, 16)};
constexpr QSize kChoiceCell(55, 16);
constexpr int kChoiceColumns = 8;

void colour(QWidget* widget, QPalette::ColorRole role, const QColor& c) {
    NSStripForm::setRoleColours(widget, {{role, c}});
}

} // namespace

// The palettes of the rows' children: the same for every row of a list, so
// each is made for the first child of its kind and given whole to the
// others (one palette change a child instead of building it again).
class RowPalettes {
public:
    // The names of rows 0-99 (InputName, OutputName) take their colour for
    // text and window text, as binding gives them, so that binding changes
    // nothing; the fixed names of rows 100-106 for text only.
    enum Kind {
        InputLabel,
        BusLabel,
        UtilityLabel,
        InputName,
        OutputName,
        FixedOutputName,
        InputPopup,
        OutputPopup,
        Kinds
    };

    // The row colour behind the child, with text colours of its kind.
    void apply(QWidget* child, Kind kind) {
        std::optional<QPalette>& palette = m_palettes[kind];
        if (!palette) {
            palette = child->palette();
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
                palette->setColor(role, kRowChild);
            for (const auto& [role, colour] : textColours(kind))
                palette->setColor(role, colour);
        }
        child->setPalette(*palette);
    }

private:
    static std::vector<std::pair<QPalette::ColorRole, QColor>> textColours(Kind kind) {
        switch (kind) {
        case InputLabel:
            return {{QPalette::WindowText, kInputLabel}};
        case BusLabel:
            return {{QPalette::WindowText, kBusLabel}};
        case UtilityLabel:
            return {{QPalette::WindowText, kUtilityLabel}};
        case InputName:
        case OutputName: {
            const QColor name = NSPatchCommon::channelNameColour(kind == InputName ? 0 : kFirstOutputRow);
            return {{QPalette::Text, name}, {QPalette::WindowText, name}};
        }
        case FixedOutputName:
            return {{QPalette::Text, NSPatchCommon::channelNameColour(kFirstOutputRow)}};
        case InputPopup:
            return {{QPalette::WindowText, Qt::white}, {QPalette::Text, Qt::white}};
        case OutputPopup:
        case Kinds:
            break;
        }
        return {};
    }

    std::array<std::optional<QPalette>, Kinds> m_palettes;
};

namespace {

// A row's child on the row colour, with the text colours of its kind. The
// labels and pop-ups paint all of their pixels in that colour themselves;
// the name editor's frame leaves its corners to the filled background.
template <class Child>
Child* rowChild(QWidget* frame, const char* name, const QRect& geometry, RowPalettes& palettes,
                RowPalettes::Kind kind) {
    auto* child = new Child(frame, name);
    child->setObjectName(QString::fromLatin1(name));
    child->setGeometry(geometry);
    if constexpr (std::is_same_v<Child, CNameEditor_zel7a>)
        child->setAutoFillBackground(true);
    palettes.apply(child, kind);
    return child;
}

// A row's frame has no frame shape: its picture, drawn under its children
// by its background painter, is all it shows of its own, so QFrame's
// painting of no frame is left out.
class RowFrame : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {}
};

QFrame* rowFrame(QWidget* parent, const char* name, const char* background, const RowParts& parts) {
    auto* frame = new RowFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFixedSize(parts.row);
    frame->setFont(QFont(kFontFamily, 8));
    NS_Utilities::setBackgroundPixmap(frame, image(background));
    return frame;
}

CPopup_zel7a* choicePopup(QWidget* frame, const char* name, int table, const QRect& geometry,
                          RowPalettes& palettes, RowPalettes::Kind kind) {
    auto* popup = rowChild<CPopup_zel7a>(frame, name, geometry, palettes, kind);
    popup->setColumnsCount(kChoiceColumns);
    popup->setLabelSize(kChoiceCell);
    popup->setTableId(table);
    popup->setButtonTextColor(Qt::white);
    return popup;
}

// One input row: label, name and source pop-up on channel index.
QWidget* inputRow(QWidget* parent, int number, int index, RowPalettes& palettes) {
    QFrame* frame = rowFrame(parent, "baseFrameIn", "orv3_ptch_in_base.png", kInputRow);
    auto* label =
        rowChild<CLabelDisplay_zel7a>(frame, "chDisplay", kInputRow.label, palettes, RowPalettes::InputLabel);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(NSPatchCommon::busName(nullptr, true, number));
    rowChild<CNameEditor_zel7a>(frame, "nameEditor", kInputRow.name, palettes, RowPalettes::InputName);
    CPopup_zel7a* popup = choicePopup(frame, "busPopup", kInputSourcesTable, kInputRow.popup, palettes,
                                      RowPalettes::InputPopup);
    popup->setGroupOverride(QStringLiteral("1;48;8;64;16"));
    popup->setNamedAddress(QStringLiteral("%1kPatchInInput/kPatchIn").arg(index, 2, 16, QLatin1Char('0')));
    return frame;
}

// One output row: label, name, port pop-up and its searchable part.
QWidget* outputRow(QWidget* parent, int number, int index, RowPalettes& palettes) {
    QFrame* frame = rowFrame(parent, "baseFrameOut", "orv3_ptch_out_base.png", kOutputRow);
    auto* label =
        rowChild<CLabelDisplay_zel7a>(frame, "chDisplayOut", kOutputRow.label, palettes,
                                      number <= 36 ? RowPalettes::BusLabel : RowPalettes::UtilityLabel);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(NSPatchCommon::busName(nullptr, false, number));
    rowChild<CNameEditor_zel7a>(frame, "nameEditor", kOutputRow.name, palettes,
                                index < kFirstFixedName ? RowPalettes::OutputName
                                                        : RowPalettes::FixedOutputName);
    CPopup_zel7a* popup = choicePopup(frame, "busPopupOut", kOutputPortsTable, kOutputRow.popup, palettes,
                                      RowPalettes::OutputPopup);
    auto* searchable = new CSearchablePopup(frame);
    searchable->setPopup(popup, false);
    return frame;
}

template <class Child> Child* firstChild(QWidget* frame) {
    return frame ? frame->findChild<Child*>() : nullptr;
}

} // namespace

int busCode(int row) {
    if (row >= 64 && row <= 99)
        return row - 63;
    if (row >= 100 && row <= 106)
        return outputSource(row) + 88;
    return 0;
}

int outputSource(int row) {
    return row == 103 ? 104 : row == 104 ? 103 : row;
}

// ---- the rows

patchLayout::patchLayout(QObject* parent, int first, int end)
    : NS_Utilities::CGridLayout_zel7a(parent, QPoint(1, 1), first, end, kRowsPerColumn, 12, 2, false),
      m_palettes(std::make_unique<RowPalettes>()) {}

patchLayout::~patchLayout() = default;

QWidget* patchLayout::createCell(QWidget* parent, QPoint& position, int number, int index) {
    QWidget* frame = index < kFirstOutputRow ? inputRow(parent, number, index, *m_palettes)
                                             : outputRow(parent, number, index, *m_palettes);
    frame->move(position);
    if (index < kFirstOutputRow)
        emit inPatchCreated(frame);
    else
        emit outPatchCreated(frame);
    return frame;
}

// ---- the window

PatchList::PatchList(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("PatchList"));
    buildForm();
    languageChange();
    resize(minimumSizeHint().expandedTo(kMinimumWindow));
    connect(importButton, &COnOffButton_zel7a::clicked, this, &PatchList::importEvent);
    connect(exportButton, &COnOffButton_zel7a::clicked, this, &PatchList::exportEvent);
    createRowGrids();
}

PatchList::~PatchList() = default;

void PatchList::buildForm() {
    PatchListLayout = new QGridLayout(this);
    PatchListLayout->setObjectName(QStringLiteral("PatchListLayout"));
    PatchListLayout->setContentsMargins(0, 0, 0, 0);
    PatchListLayout->setSpacing(0);

    Base = new QFrame(this);
    Base->setObjectName(QStringLiteral("Base"));
    Base->setFixedSize(kPanelSize);
    Base->setAutoFillBackground(true);
    colour(Base, QPalette::Window, kPanel);
    Base->setFont(QFont(kFontFamily));
    PatchListLayout->addWidget(Base, 0, 0);

    btnFrame = new QFrame(Base);
    btnFrame->setObjectName(QStringLiteral("btnFrame"));
    btnFrame->setGeometry(kButtonStrip);
    NS_Utilities::setBackgroundPixmap(btnFrame, image("orv3_ptch_bak_btn.png"));
    importButton = NSStripForm::makeKey<COnOffButton_zel7a>(btnFrame, "importButton", kImportKey,
                                                            "orv3_ptch_psw_import.png");
    importButton->setOnStateTrigger(COnOffButton_zel7a::buttonRelease);
    exportButton = NSStripForm::makeKey<COnOffButton_zel7a>(btnFrame, "exportButton", kExportKey,
                                                            "orv3_ptch_psw_export.png");
    exportButton->setOnStateTrigger(COnOffButton_zel7a::buttonRelease);

    auto listFrame = [this](const char* name, const QRect& geometry, const char* background) {
        auto* frame = new QFrame(Base);
        frame->setObjectName(QString::fromLatin1(name));
        frame->setGeometry(geometry);
        frame->setAutoFillBackground(true);
        colour(frame, QPalette::Window, kListFrame);
        NS_Utilities::setBackgroundPixmap(frame, image(background));
        return frame;
    };
    inputFrame = listFrame("inputFrame", kInputFrame, "orv3_ptch_bak_input.png");
    outputFrame = listFrame("outputFrame", kOutputFrame, "orv3_ptch_bak_output.png");

    dispVsc = new StateDisplayWidget_zel7a(Base, "dispVsc");
    dispVsc->setObjectName(QStringLiteral("dispVsc"));
    dispVsc->setGeometry(kVsc);
    dispVsc->setCombinedImage(image("kelv_ptchlst_vsc.png"));
    dispVsc->setnSubImages(2);
}

void PatchList::createRowGrids() {
    patchLayout inputs(this, 0, kInputRows);
    connect(&inputs, &patchLayout::inPatchCreated, this, &PatchList::inWidgetCreated);
    inputs.createGroup(inputFrame);
    patchLayout outputs(this, kFirstOutputRow, kFirstOutputRow + kOutputRows);
    connect(&outputs, &patchLayout::outPatchCreated, this, &PatchList::outWidgetCreated);
    outputs.createGroup(outputFrame);
}

void PatchList::inWidgetCreated(QWidget* frame) {
    if (frame)
        inputRows.append(frame);
}

void PatchList::outWidgetCreated(QWidget* frame) {
    if (frame)
        outputRows.append(frame);
}

void PatchList::postInitialize() {
    // "NONE", the converters, the slots and the effect returns only.
    for (QWidget* frame : inputRows)
        if (auto* popup = firstChild<CPopup_zel7a>(frame))
            popup->removeMenuRange(137, 166);
    IMemAPI* api = memAPI();
    if (!api)
        return;
    for (int p = 0; p < outputRows.size(); ++p) {
        auto* searchable = outputRows[p] ? outputRows[p]->findChild<CSearchablePopup*>() : nullptr;
        if (!searchable)
            continue;
        const bool mixRow = p < 24;
        const int s = outputSource(kFirstOutputRow + p);
        const bool utility = s >= 100;
        searchable->setCurrentValue(s);
        searchable->addGroup(kOmniOutPorts, 0, 1, 24, -63, utility ? 100 : 0, utility ? 88 : 0);
        searchable->addGroup(kSlotOutPorts, 0, 16, 4, -63, utility ? 100 : 0, utility ? 88 : 0);
        if (mixRow)
            searchable->addGroup(kEffectInPorts, 0, 2, 8, -63, utility ? 100 : 0, utility ? 17 : 0);
        if (CPopup_zel7a* popup = searchable->popup()) {
            popup->removeMenuRange(105, 110);
            if (!mixRow)
                popup->removeMenuRange(89, 104);
            popup->setUserConfirmAction(new NSPatchCommon::OutPatchIConfirmUserAction(api, this, searchable));
        }
        searchable->setMemAPI(api, false);
        searchable->updateSelection(s);
    }
    // The rows search the same port sources: watched once for all of them.
    QList<CSearchablePopup*> searched;
    for (QWidget* frame : outputRows)
        searched.append(frame ? frame->findChild<CSearchablePopup*>() : nullptr);
    if (!m_outputWatch)
        m_outputWatch = new CSearchablePopupWatch(this);
    m_outputWatch->watch(*api, searched);
}

void PatchList::handle_VerticalChange(int) {
    IMemAPI* api = memAPI();
    for (int p = 0; p < inputRows.size(); ++p)
        if (auto* label = firstChild<CLabelDisplay_zel7a>(inputRows[p]))
            label->setText(NSPatchCommon::busName(api, true, p + 1));
}

void PatchList::languageChange() {
    setWindowTitle(tr("PatchList"));
    importButton->setText(QString());
    exportButton->setText(QString());
    dispVsc->setNamedAddress(tr("00kSetupVSCOn/kVSCOn"));
}

} // namespace NSPatchList
