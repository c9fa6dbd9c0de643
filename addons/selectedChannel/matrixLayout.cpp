/*
 * Builds the cells of the send grid, each a frame holding a number plate, an on key, a pre key and
 * a dial with its value display. The cell's widgets are made first, then announced through
 * mixDialCreated, and only afterwards given their addresses and joined to each other. Every second
 * cell, starting with the first, also brings a pair button, announced through pairCreated. Object
 * names end in the one-based send number, which ties a widget to its send.
 */
#include "addons/selectedChannel/matrixLayout.h"

#include "addons/common/StripForm.h"
#include "addons/selectedChannel/SelectedChannelData.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QFrame>

namespace NSSelectedChannel {

namespace {

// The cell's size; the pair button goes half a cell down, beside it.
constexpr int kCellWidth = 41;
constexpr int kCellHeight = 84;

QPixmap image(const char* name) {
    return NS_Utilities::loadPixmap(QString::fromLatin1(name));
}

// The four sub-images include a disabled one, so the picture must hold all of them. Without a
// focus policy a click leaves the keyboard focus where it was.
COnOffButton_zel7a* makeKey(QWidget* parent, const QString& name, int y, const char* picture) {
    auto* key = new COnOffButton_zel7a(parent, name.toLatin1().constData());
    key->setGeometry(1, y, 41, 11);
    key->setHasDisableImage(true);
    key->setnSubImages(4);
    key->setCombinedImage(image(picture));
    key->setFocusPolicy(Qt::NoFocus);
    key->setCheckable(true);
    return key;
}

} // namespace

// A null origin places the grid at (0, 0).
matrixLayout::matrixLayout(QObject* parent, const QPoint* origin, int first, int end, int columns,
                           int spacing1, int spacing2)
    : CGridLayout_zel7a(parent, origin ? *origin : QPoint(), first, end, columns, spacing1, spacing2, true) {}

matrixLayout::~matrixLayout() = default;

// Makes the cell for a zero-based index, so index 0 is send 1. The position is only read here, and
// the returned frame belongs to the parent, as Qt children do.
QWidget* matrixLayout::createCell(QWidget* parent, QPoint& position, int, int index) {
    const int n = index + 1;
    const QString number = QString::number(n);

    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("mixDialFrame_") + number);
    frame->setGeometry(QRect(position, QSize(kCellWidth, kCellHeight)));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);

    auto* numberPlate = new QFrame(frame);
    numberPlate->setObjectName(QStringLiteral("mixDialNumber_") + number);
    numberPlate->setGeometry(15, 0, 13, 9);
    numberPlate->setFrameShape(QFrame::NoFrame);
    NS_Utilities::setBackgroundPixmap(
        numberPlate, NS_Utilities::loadPixmap(QStringLiteral("orv3_slch_mix_num%1.png").arg(n)));

    COnOffButton_zel7a* on =
        makeKey(frame, QStringLiteral("onButton_") + number, 63, "orv3_slch_nsw_on_orange.png");
    COnOffButton_zel7a* pre =
        makeKey(frame, QStringLiteral("preButton_") + number, 74, "orv3_slch_nsw_pre.png");

    // Parent of the dial and the display, whose coordinates therefore count from its corner: the
    // dial at (3, 14) sits at (5, 25) in the cell. Hiding or disabling it affects both.
    auto* background =
        new StateDisplayWidget_zel7a(frame, (QStringLiteral("mixDialBG_") + number).toLatin1());
    background->setGeometry(2, 11, 39, 51);
    background->setLineWidth(0);
    background->setCombinedImage(image("orv3_slch_mix_dial_bak.png"));
    background->setnSubImages(2);

    auto* dial = new CDial_zel7a(background, (QStringLiteral("mixDial_") + number).toLatin1());
    dial->setGeometry(3, 14, 33, 31);
    dial->setTableId(3);
    dial->setnSubImages(62);
    // Index 61 is the last of the 62 images, so the two numbers must change together.
    dial->setdisabledImageIndex(61);
    dial->setDisableAutoHide(true);
    dial->setFocusPolicy(Qt::ClickFocus);

    auto* display =
        new CLabelDisplay_zel7a(background, (QStringLiteral("mixDialDisplay_") + number).toLatin1());
    display->setGeometry(1, 1, 37, 9);
    NSStripForm::setColours(display, QColor(165, 207, 211), QColor(30, 20, 50));
    display->setEditable(true);
    display->setEditFormat(QStringLiteral("%.2f"));
    display->setText(QString());

    // A directly connected slot runs here, when the children can be found by name but have no
    // address yet; the address, text and dial image set below replace whatever it sets for them.
    emit mixDialCreated(frame);

    on->setText(QString());
    on->setNamedAddress(QStringLiteral("FEkInputToMix/kMix%1On;18FEkMixToMatrixOn/kToMatrixOn;08FE;"
                                       "04FEkStereoToMatrixOn/kToMatrixOn")
                            .arg(n));
    pre->setText(QString());
    pre->setNamedAddress(QStringLiteral("FEkInputToMix/kMix%1Pos").arg(n));
    dial->setCombinedImage(image(kSendKnobApart));
    // For odd n this is the same text as sendLevelAddress((n - 1) / 2), so n = 3 matches pair 1;
    // keep the two alike, including the limit of 8.
    dial->setNamedAddress(
        n <= 8 ? QStringLiteral("FEkInputToMix/kMix%1Level;18FEkMixToMatrixLevel/kToMatrix%1Level;"
                                "08FE;04FEkStereoToMatrixLevel/kToMatrix%1Level")
                     .arg(n)
               : QStringLiteral("FEkInputToMix/kMix%1Level;18FE;08FE;04FE").arg(n));
    display->setText(QString());

    // The dial writes its value as text into the display, and a number typed there goes back to
    // the dial.
    connect(dial, &CDial_zel7a::textualValueChange, display, &CLabelDisplay_zel7a::setText);
    connect(display, &CLabelDisplay_zel7a::valueChanged, dial, &CDial_zel7a::acceptNum);

    // Even indexes are the first sends of a pair: index 0 makes pair_button_1 for sends 1 and 2,
    // index 2 makes pair_button_3.
    if (index % 2 == 0)
        emit pairCreated(createPairButton(parent, n, position));
    return frame;
}

// The button is a child of the grid's parent, not of the cell's frame, which would clip it. For a
// cell at (50, 0) it lands at (36, 35), centred on the cell's height and overlapping its left edge
// by one pixel.
COnOffButton_zel7a* matrixLayout::createPairButton(QWidget* parent, int n, const QPoint& position) {
    auto* pair =
        new COnOffButton_zel7a(parent, QString::fromLatin1(kPairButtonPattern).arg(n).toLatin1().constData());
    pair->setGeometry(position.x() - 14, position.y() + kCellHeight / 2 - 7, 15, 15);
    pair->setnSubImages(2);
    pair->setCombinedImage(image("orv3_slch_nsw_pair.png"));
    pair->setFocusPolicy(Qt::NoFocus);
    return pair;
}

} // namespace NSSelectedChannel
