/*
 * Builds a window of 36 output meters with 16 pair lamps between them, then ties the meters to the
 * memory API. The constructor runs three short-lived grid builders, whose signals hand each
 * finished cell to a slot that appends it to a list. Lamps get their address when they are
 * created, whereas meters get theirs in postInitialize, which derives bus type and channel from
 * the position in the list. The order of creation therefore decides what each meter shows.
 */
#include "addons/outputGRMeter/outputGRMeter.h"

#include "memapi/IMemAPI.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/CGridLayout_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>

namespace {

constexpr QSize kWindowSize(703, 577);
// chosen: the cell and lamp sizes and the gaps, lined up with the background.
constexpr QSize kCell(24, 226);
constexpr QSize kLamp(14, 10);
constexpr int kMeterSelector = 101;

// Gives the channel as at least two lowercase hex digits, the prefix of a named address: channel
// 22 becomes "16".
QString hexChannel(int channel) {
    return QString::asprintf("%02x", channel);
}

// The meters: 24 mix cells in three blocks of eight, then 8 matrix cells and,
// after a wider gap, the 4 stereo cells.
class meterLayout4 : public NS_Utilities::CGridLayout_zel7a {
    Q_OBJECT
public:
    explicit meterLayout4(QWidget* parent) : CGridLayout_zel7a(parent, QPoint(12, 40), 0, 36, 24, 3, 50) {}

signals:
    void outgrCreated(QWidget* cell);

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int number, int) override {
        // Numbers count from 1, so 9 and 17 open the second and third mix blocks and 33 is the
        // first stereo cell. The position is a reference, so the shift also reaches the calling
        // grid.
        if (number == 9 || number == 17)
            position.rx() += 12;
        if (number == 33)
            position.rx() += 30;
        auto* frame = new QFrame(parent);
        frame->setObjectName(QStringLiteral("outgr_meterFrame%1").arg(number));
        frame->setFrameShape(QFrame::NoFrame);
        frame->setGeometry(QRect(position, kCell));
        auto* meter = new CMeter_zel7a(frame, nullptr);
        meter->setObjectName(QStringLiteral("outgr_meter%1").arg(number));
        meter->setMeterImage(NS_Utilities::loadPixmap(QStringLiteral("orv3_metr_lmt_gr.png")));
        meter->setMeterSelector(CMeter_zel7a::EMeterSelector(kMeterSelector));
        meter->setMeterBgndImage(NS_Utilities::loadPixmap(QStringLiteral("orv3_metr_lmt_comp_gr.png")));
        meter->setGeometry(8, 0, 8, 200);
        auto* label = new CLabelDisplay_zel7a(frame, nullptr);
        label->setObjectName(QStringLiteral("outgr_level%1").arg(number));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(74, 94, 166));
        palette.setColor(QPalette::Window, QColor(31, 32, 42));
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(0, 206, kCell.width(), 12);
        // Sent once the meter and label are in place, so the receiver gets a complete cell.
        emit outgrCreated(frame);
        return frame;
    }
};

// The pair lamps of one group (0 mix, 1 matrix); the grid hands the factory
// the cell's index, so the builder keeps the kind itself.
class outgrStatLayout : public NS_Utilities::CGridLayout_zel7a {
    Q_OBJECT
public:
    outgrStatLayout(QWidget* parent, int kind, int count, QPoint origin)
        : CGridLayout_zel7a(parent, origin, 0, count, 12, 2 * (kCell.width() + 3) - kLamp.width(), 0),
          m_kind(kind) {}

signals:
    void outgrstateCreated(QWidget* cell);

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int number, int) override {
        // The mix blocks of eight hold four pairs each.
        if (m_kind == 0 && (number == 5 || number == 9))
            position.rx() += 12;
        auto* frame = new QFrame(parent);
        frame->setObjectName(QStringLiteral("outgr_stateFrame%1").arg(number));
        frame->setFrameShape(QFrame::NoFrame);
        frame->setGeometry(QRect(position, kLamp));
        auto* lamp = new StateDisplayWidget_zel7a(frame, nullptr);
        lamp->setObjectName(QStringLiteral("outgr_state%1").arg(number - 1));
        lamp->setLineWidth(0);
        lamp->setnSubImages(2);
        lamp->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("orv3_metr_bak_pairheart.png")));
        lamp->setFixedSize(kLamp);
        // Each lamp addresses the first channel of its pair: mix lamp 1 gets "00kMixPair/kPair"
        // and mix lamp 12, with 2 * 11 = 22, gets "16kMixPair/kPair".
        lamp->setNamedAddress(hexChannel(2 * (number - 1)) +
                              QLatin1String(m_kind != 0 ? "kMatrixPair/kPair" : "kMixPair/kPair"));
        emit outgrstateCreated(frame);
        return frame;
    }

private:
    int m_kind;
};

} // namespace

// Shortens a level text by length alone, without parsing it. Usually the last three characters go,
// so six leave three. Four characters keep two, where the general rule would leave one. Three or
// fewer give an empty text.
QString outputGRLevelText(const QString& faderText) {
    if (faderText.size() == 4)
        return faderText.left(2);
    if (faderText.size() < 3)
        return QString();
    return faderText.left(faderText.size() - 3);
}

outputGRMeter::outputGRMeter(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(QLatin1String(name ? name : "outputGRMeter"));
    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Kestrine Dot Font 1"));
    setFont(windowFont);

    outputGRMeterLayout = new QGridLayout(this);
    outputGRMeterLayout->setObjectName(QStringLiteral("outputGRMeterLayout"));
    outputGRMeterLayout->setContentsMargins(0, 0, 0, 0);
    outputGRMeterLayout->setSpacing(0);
    output_gr = new QWidget(this);
    output_gr->setObjectName(QStringLiteral("output_gr"));
    outputGRMeterLayout->addWidget(output_gr, 0, 0);
    // chosen: the layout keeps the picture whole.
    output_gr->setMinimumSize(kWindowSize);
    outgr_base = new QFrame(output_gr);
    outgr_base->setObjectName(QStringLiteral("outgr_base"));
    outgr_base->setFrameShape(QFrame::NoFrame);
    outgr_base->setGeometry(0, 0, 702, 570);
    NS_Utilities::setBackgroundPixmap(outgr_base,
                                      NS_Utilities::loadPixmap(QStringLiteral("orv3_metr_bak_outgr.png")));

    languageChange();
    // The picture size is the lower bound; a larger minimum hint widens or heightens the window.
    resize(kWindowSize.expandedTo(minimumSizeHint()));

    {
        meterLayout4 meters(outgr_base);
        // Connected before createGroup, because the cells are announced while the group is being
        // made. The builder ends with this block, but the frames stay with their parent widget.
        connect(&meters, &meterLayout4::outgrCreated, this, &outputGRMeter::outgrWidgetCreated);
        meters.createGroup(outgr_base);
    }
    {
        // The left edge is 12 + 24 - 7 + 1 = 30, so the lamp spans 30 to 44 and straddles the gap
        // between the first two meters at 36 to 39. The top, 282, lies 16 below the meter cells,
        // which end at 40 + 226 = 266.
        outgrStatLayout mixLamps(outgr_base, 0, 12, QPoint(12 + kCell.width() - kLamp.width() / 2 + 1, 282));
        connect(&mixLamps, &outgrStatLayout::outgrstateCreated, this,
                &outputGRMeter::outgrstateWidgetCreated);
        mixLamps.createGroup(outgr_base);
    }
    {
        // Numbering starts again at 1 here, so the matrix lamps repeat the object names of the
        // first four mix lamps; only the parent's kind sets their addresses apart.
        outgrStatLayout matrixLamps(outgr_base, 1, 4,
                                    QPoint(12 + kCell.width() - kLamp.width() / 2 + 1, 552));
        connect(&matrixLamps, &outgrStatLayout::outgrstateCreated, this,
                &outputGRMeter::outgrstateWidgetCreated);
        matrixLamps.createGroup(outgr_base);
    }
}

outputGRMeter::~outputGRMeter() {
    // Only the lists are emptied; the frames themselves are left to Qt's parent ownership.
    m_meterCells.clear();
    m_lampCells.clear();
}

// Appends in order of creation, which postInitialize relies on: entry 0 must be the first mix
// meter and entry 32 the first stereo meter.
void outputGRMeter::outgrWidgetCreated(QWidget* cell) {
    if (cell)
        m_meterCells.append(cell);
}

void outputGRMeter::outgrstateWidgetCreated(QWidget* cell) {
    if (cell)
        m_lampCells.append(cell);
}

void outputGRMeter::languageChange() {
    setWindowTitle(QCoreApplication::translate("outputGRMeter", "METER"));
}

// Gives every collected meter its address and binds it. Without a memory API nothing changes. Each
// meter is disconnected before it gets its new address, so a repeated call starts from a released
// meter.
void outputGRMeter::postInitialize() {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    for (int i = 0; i < m_meterCells.size(); ++i) {
        auto* frame = qobject_cast<QFrame*>(m_meterCells[i]);
        auto* meter = frame ? frame->findChild<CMeter_zel7a*>() : nullptr;
        // Skipping a cell without a meter still advances the index, so the later meters keep their
        // channels.
        if (!meter)
            continue;
        meter->disconnectMemAPI();
        const char* suffix = i < 24   ? "kMeterMixRaw/kMeterOutCompGR"
                             : i < 32 ? "kMeterMatrixRaw/kMeterOutCompGR"
                                      : "kMeterStereoRaw/kMeterOutCompGR";
        // Channels restart at 0 for each bus type: index 25 is matrix channel 1 and gets
        // "01kMeterMatrixRaw/kMeterOutCompGR". The bind call below still receives the running
        // index 25, not the channel.
        const int channel = i < 24 ? i : i < 32 ? i - 24 : i - 32;
        meter->setNamedAddress(hexChannel(channel) + QLatin1String(suffix));
        meter->setMeterSelector(CMeter_zel7a::EMeterSelector(kMeterSelector));
        api->MAPI_bindChildProxies(meter, i);
    }
}

#include "outputGRMeter.moc"
