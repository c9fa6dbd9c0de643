#include "addons/masterDCA/CMasterDCA.h"

#include "addons/common/StripForm.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/TNameObserver_zel7a.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QFrame>
#include <QGridLayout>

namespace NSMasterDCA {

using namespace NSStripForm;

namespace {

// chosen: where the controls sit in the 38 x 263 strip. Title, mute and name
// at the top; the fader's travel in the middle with the nominal indicator
// beside its upper part (about where 0 dB stands) and the recall-safe
// indicator beside its lower end; the value and cue at the bottom.
const QRect kTitle(0, 0, 38, 16);
const QRect kMute(1, 18, 36, 16);
const QRect kName(1, 37, 36, 14);
const QRect kFader(2, 55, 24, 162);
const QRect kNominal(27, 86, 9, 8);
const QRect kRecallSafe(27, 200, 9, 10);
const QRect kFaderValue(0, 221, 38, 14);
const QRect kCue(1, 241, 36, 16);

constexpr QSize kStripFrame(39, 263);
constexpr QSize kMainFrame(38, 263);
// The strip widget's own size; the window measures the strip by its frame.
constexpr QSize kStripWidget(122, 271);

} // namespace

CMasterDCA::CMasterDCA(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("CMasterDCA"));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
    setFont(QFont(QStringLiteral("Kestrine Dot Font 1"), 8));

    buildForm();
    languageChange();
    resize(kStripWidget.expandedTo(minimumSizeHint()));

    connect(fadFader, &CFader_zel7a::textualValueChange, lblFader, &CLabelDisplay_zel7a::setText);
    connect(lblFader, &CLabelDisplay_zel7a::valueChanged, fadFader, &CFader_zel7a::acceptNum);

    TNameObserver_zel7a::CreateAndConnect(edName, QStringLiteral("FEkDCAName/kNameShort"), false);
    // A child of the strip: the window's binding of the strip binds it to
    // the strip's DCA with the controls.
    m_recallSafe = new CSimpleNotifier_zel7a(this, nullptr);
    m_recallSafe->setNamedAddress(QStringLiteral("FEkSetupRecallSafeDCA/kRecallSafeOn"));
    connect(m_recallSafe, &CSimpleNotifier_zel7a::valueChanged, this, &CMasterDCA::handle_safeRecallLogic);
}

CMasterDCA::~CMasterDCA() = default;

void CMasterDCA::buildForm() {
    CMasterDCALayout = new QGridLayout(this);
    CMasterDCALayout->setObjectName(QStringLiteral("CMasterDCALayout"));
    CMasterDCALayout->setContentsMargins(0, 0, 0, 0);
    CMasterDCALayout->setSpacing(0);

    frame190 = makeSection(this, "frame190", 0, kStripFrame.width(), kStripFrame.height(), true,
                           "orv3_mdca_mstr_bgnd_strip.png");
    CMasterDCALayout->addWidget(frame190, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    frmMain = makeSection(frame190, "frmMain", 0, kMainFrame.width(), kMainFrame.height(), true,
                          "orv3_mdca_mstr_bak_dca.png");
    frmMain->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    hotTitle = new CHotspotLabel_zel7a(frmMain, "hotTitle");
    // The hotspot label does not take the name it is given.
    hotTitle->setObjectName(QStringLiteral("hotTitle"));
    QPalette title = hotTitle->palette();
    title.setColor(QPalette::WindowText, Qt::white);
    hotTitle->setPalette(title);
    hotTitle->setAlignment(Qt::AlignCenter);
    hotTitle->setProperty("combinedImage", image("orv3_mdca_mstr_bak_dca.png"));
    hotTitle->setGeometry(kTitle);

    onofMute = makeKey<COnOffButton_zel7a>(frmMain, "onofMute", kMute, "orv3_mdca_mstr_nsw_mute.png");

    edName = new CNameEditor_zel7a(frmMain, "edName");
    QPalette name = edName->palette();
    name.setColor(QPalette::Text, QColor(255, 255, 0));
    name.setColor(QPalette::Base, QColor(48, 48, 112));
    name.setColor(QPalette::Window, QColor(48, 48, 112));
    edName->setPalette(name);
    edName->setFocusPolicy(Qt::StrongFocus);
    edName->setAcceptDrops(false);
    edName->setMaxLength(4);
    edName->setFrame(false);
    edName->setAlignment(Qt::AlignCenter);
    edName->setDragEnabled(false);
    // chosen: the name shows without the spaces that fill it up to four
    // characters, so that it stands centred; memory pads it again on storing.
    edName->setTrancateMode(CNameEditor_zel7a::trancateRight);
    edName->setGeometry(kName);

    cOnOffButton14 =
        makeKey<COnOffButton_zel7a>(frmMain, "cOnOffButton14", kCue, "orv3_mdca_mstr_nsw_cue.png");

    NominalDisplay = new StateDisplayWidget_zel7a(frmMain, "NominalDisplay");
    NominalDisplay->setLineWidth(0);
    NominalDisplay->setBooleanLogic(true);
    NominalDisplay->setCmpValue(kNominalFaderValue);
    NominalDisplay->setProperty("combinedImage", image("orv3_mdca_mstr_dca_nominal.png"));
    NominalDisplay->setProperty("nSubImages", 2);
    NominalDisplay->setGeometry(kNominal);

    RecallSafePixmap = new StateDisplayWidget_zel7a(frmMain, "RecallSafePixmap");
    RecallSafePixmap->setProperty("combinedImage", image("orv3_mdca_mstr_dca_recal_safe.png"));
    RecallSafePixmap->setProperty("nSubImages", 2);
    RecallSafePixmap->setGeometry(kRecallSafe);

    fadFader = new CFader_zel7a(frmMain, "fadFader");
    // Nor does the fader.
    fadFader->setObjectName(QStringLiteral("fadFader"));
    fadFader->setFocusPolicy(Qt::ClickFocus);
    fadFader->setThumbImage(image("orv3_mdca_mstr_fdr_level.png"));
    fadFader->setFlipValues(true);
    fadFader->setTableId(3);
    fadFader->setGeometry(kFader);

    lblFader = new CLabelDisplay_zel7a(frmMain, "lblFader");
    setLabelColours(lblFader);
    lblFader->setEditable(true);
    // chosen: a point smaller than the strip's font, so that the longest
    // level ("-11.15dB") fits the strip's width.
    QFont smaller = lblFader->font();
    smaller.setPointSize(7);
    lblFader->setFont(smaller);
    lblFader->setAlignment(Qt::AlignCenter);
    lblFader->setGeometry(kFaderValue);
}

CLayerData_zel7a* CMasterDCA::layerData() {
    return &m_layerData;
}

void CMasterDCA::setLayerNumber(const int n) {
    hotTitle->setText(QStringLiteral("DCA") + QString::number(n));
}

void CMasterDCA::handle_safeRecallLogic(int value) {
    RecallSafePixmap->setValue(value);
}

void CMasterDCA::languageChange() {
    setWindowTitle(tr("Form1"));
    onofMute->setText(QString());
    onofMute->setNamedAddress(tr("FEkDCAMute/kDCAMuteOn"));
    cOnOffButton14->setText(QString());
    cOnOffButton14->setNamedAddress(tr("FEkSetupCueDCA/kCueOn"));
    NominalDisplay->setNamedAddress(tr("FEkDCAFader/kFader"));
    fadFader->setNamedAddress(tr("FEkDCAFader/kFader"));
    lblFader->setEditFormat(tr("%.2f"));
}

} // namespace NSMasterDCA
