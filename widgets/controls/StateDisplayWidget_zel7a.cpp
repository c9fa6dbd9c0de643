/*
 * Shows one row of a picture whose rows are stacked on top of each other. The bound display takes
 * its row from a parameter: connectMemAPI registers it and reads once, process fetches the value,
 * and setValue marks the kept look stale, so that drawing waits for the next paint. The switcher
 * keeps its own index; stepping and tab clicks both go through setCurrentImage, which makes the
 * row the widget's background or asks for a repaint.
 */
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include "memapi/TParamInfo.h"
#include "platform/utilities/BackgroundPixmap.h"

#include <QMouseEvent>
#include <QPainter>

// ---- state display ----

StateDisplayWidget_zel7a::StateDisplayWidget_zel7a(QWidget* parent, const char* name) : QFrame(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    m_defaultKind = 0;
    m_undoEnabled = false;
    setFocusPolicy(Qt::ClickFocus);
}

StateDisplayWidget_zel7a::~StateDisplayWidget_zel7a() {
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(StateDisplayWidget_zel7a)

int StateDisplayWidget_zel7a::pixmapId(int v) const {
    // The result indexes the image, so it stays between 0 and rows() - 1. Without booleanLogic and
    // with four rows, 7 gives row 3, and -5 gives row 0, as kNoValue does.
    int row = 0;
    if (m_booleanLogic)
        row = v == m_cmpValue ? 1 : 0;
    else
        row = qMax(0, v);
    // No rows count as one: row 0.
    return qMin(row, rows() - 1);
}

void StateDisplayWidget_zel7a::connectMemAPI() {
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    if (!memAPIReady() || !m_memAPI)
        return;
    m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
    // Reads once without waiting for a change. The helper above lives until the method returns, so
    // this read runs under it too.
    process(nullptr, kProcessRefresh, kProcessKeyObserver);
}

void StateDisplayWidget_zel7a::process(const quint8*, int op, quint32) {
    // Defaults, paste and copy mean nothing for a display.
    if (op != kProcessRefresh || !NSControls::beginProcess(*this, this))
        return;
    setValue(m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr));
}

void StateDisplayWidget_zel7a::setValue(int v) {
    // A call from another thread is dropped, not queued. It leaves m_value as it was, so the same
    // value can still take effect later.
    if (!NS_Utilities::mainThreadRunning() || v == m_value)
        return;
    m_value = v;
    updateErasePixmap(nullptr);
}

void StateDisplayWidget_zel7a::setValueFromData(int v) {
    // A window's key writes through here: like any bound control's write,
    // none while the binding is silent.
    if (m_silent == 0 && memAPIReady() && m_memAPI)
        m_memAPI->MAPI_setValue(element, parameter, channel, v, m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
}

void StateDisplayWidget_zel7a::repaintScreenPrimitive(QPainter& painter) const {
    if (m_image.isNull())
        return;
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, pixmapId(m_value)), m_image, QSize(1, rows()));
}

void StateDisplayWidget_zel7a::updateErasePixmap(QPixmap* pixmap) {
    if (pixmap)
        m_look.fix(*pixmap);
    else
        m_look.markStale();
    update();
}

QPixmap StateDisplayWidget_zel7a::look() const {
    if (size().isEmpty())
        return m_look.kept();
    // Everything repaintScreenPrimitive draws from: the row of the image the value shows.
    NSControls::LookKey key;
    // The key holds the row, not the value: with booleanLogic and cmpValue 3, both 0 and 5 give
    // row 0 and equal keys. The setters for image, row count and comparison mark nothing stale;
    // their changes show up here as a different key.
    key.kind = "StateDisplayWidget_zel7a";
    key.size = size();
    key.ratio = devicePixelRatioF();
    key.picture = m_image.isNull() ? 0 : m_image.cacheKey();
    key.cells = rows();
    key.flags = pixmapId(m_value);
    return m_look.picture(this, key, [this](QPainter& painter) { repaintScreenPrimitive(painter); });
}

bool StateDisplayWidget_zel7a::event(QEvent* e) {
    const bool result = QFrame::event(e);
    if (e->type() == QEvent::Polish)
        polish();
    return result;
}

void StateDisplayWidget_zel7a::polish() {
    // Qt sends Polish before the first show; an image or count set later does not resize the
    // widget by itself. A logical 40 by 120 image with four rows gives 40 by 30.
    if (m_nSubImages != 0 && !m_image.isNull()) {
        const QSize size = NSControls::logicalSize(m_image);
        setFixedSize(size.width(), size.height() / m_nSubImages);
    }
    updateErasePixmap(nullptr);
}

void StateDisplayWidget_zel7a::paintEvent(QPaintEvent*) {
    // Fetched first, so that any rendering for it is done before a painter is open on the widget.
    const QPixmap shown = look();
    QPainter painter(this);
    if (shown.isNull())
        repaintScreenPrimitive(painter);
    else
        painter.drawPixmap(0, 0, shown);
}

void StateDisplayWidget_zel7a::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QFrame::mousePressEvent(event);
}

void StateDisplayWidget_zel7a::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed) {
        // A release counts when the press began here; its position is not tested. The base class
        // still runs after the signal, so a slot must not delete the widget directly.
        m_pressed = false;
        emit clicked(int(qint16(channel)) + int(qint16(firstChannel)));
    }
    QFrame::mouseReleaseEvent(event);
}

// ---- pixmap switcher ----

namespace {

// Row n of a picture of rows, as it is: an opaque picture stays opaque, and
// whoever paints the row copies its pixels instead of blending them. A
// picture in a raster format is not even copied: the row looks into its
// pixels and keeps them alive (painting on the row would copy them first).
QPixmap pictureRow(const QPixmap& picture, int n, int rows) {
    const int height = picture.height() / rows;
    // More rows than pixel lines give height 0; setCurrentImage then keeps the background it has.
    if (height <= 0)
        return QPixmap();
    QPixmap row;
    const QImage whole = picture.toImage();
    if (whole.format() == QImage::Format_RGB32 || whole.format() == QImage::Format_ARGB32_Premultiplied) {
        // The heap copy shares the pixels and is deleted with the last user of the view, so the
        // pointer outlives whole. With lines of 160 bytes and rows 30 lines high, row 2 starts at
        // byte 9600.
        const QImage view(
            whole.constBits() + qsizetype(n) * height * whole.bytesPerLine(), whole.width(), height,
            whole.bytesPerLine(), whole.format(), [](void* kept) { delete static_cast<QImage*>(kept); },
            new QImage(whole));
        row = QPixmap::fromImage(view);
    } else {
        row = picture.copy(0, n * height, picture.width(), height);
    }
    // An image made from raw pixels starts at ratio 1, so the picture's own ratio has to be set
    // again.
    row.setDevicePixelRatio(picture.devicePixelRatio());
    return row;
}

} // namespace

CPixmapSwitcher_zel7a::CPixmapSwitcher_zel7a(QWidget* parent, const char* name) : QLabel(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    setScaledContents(false);
}

CPixmapSwitcher_zel7a::~CPixmapSwitcher_zel7a() = default;

void CPixmapSwitcher_zel7a::setCombinedImage(const QPixmap& image) {
    // The size is not worked out here; adjustParams does that once the image is in place.
    m_image = image;
    update();
}

void CPixmapSwitcher_zel7a::setnSubImages(int n) {
    if (n == m_nSubImages)
        return;
    m_nSubImages = n;
    updateDimensions();
}

void CPixmapSwitcher_zel7a::setnImageCategories(int n) {
    if (n == m_nCategories)
        return;
    m_nCategories = n;
    updateDimensions();
}

void CPixmapSwitcher_zel7a::setUsesPalleteBitmap(bool on) {
    m_usesBackground = on;
    updateDimensions();
}

void CPixmapSwitcher_zel7a::updateDimensions() {
    const QSize size = NSControls::logicalSize(m_image);
    if (size.width() <= 0)
        return;
    setFixedSize(size.width() / columns(), size.height() / rows());
}

void CPixmapSwitcher_zel7a::setCurrentImage(int n) {
    // chosen: a negative index is ignored as one past the last is.
    if (n < 0 || n >= m_nSubImages || n == m_current)
        return;
    // Stored before the signal, so that a slot asking for the current index gets the new one.
    m_current = n;
    if (m_usesBackground) {
        const QPixmap row = pictureRow(m_image, n, rows());
        if (!row.isNull())
            NS_Utilities::setBackgroundPixmap(this, row);
    } else {
        update();
    }
    emit indexChanged(n);
}

void CPixmapSwitcher_zel7a::toggleImage() {
    // Three rows step 0, 1, 2, 0. With a single row the index stays 0 and no signal is sent.
    const int next = m_current + 1;
    setCurrentImage(next >= m_nSubImages ? 0 : next);
}

void CPixmapSwitcher_zel7a::toggleVisible() {
    // A child that was not yet shown is hidden too, but without the explicit flag. It is then
    // hidden explicitly, so that showing its parent does not bring it up.
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide))
        show();
    else
        hide();
}

void CPixmapSwitcher_zel7a::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_tabbed && m_nSubImages != 0 && m_tabArea.adjusted(1, 1, -1, -1).contains(at)) {
        // An area 120 wide with four tabs gives 30 each, so a click 65 from its left edge picks
        // row 2. The lower limit keeps the divisor above zero.
        const double tabWidth = qMax(0.1, double(m_tabArea.width()) / m_nSubImages);
        setCurrentImage(int((at.x() - m_tabArea.left()) / tabWidth));
    }
    QLabel::mousePressEvent(event);
}

void CPixmapSwitcher_zel7a::paintEvent(QPaintEvent* event) {
    if (m_usesBackground) {
        QLabel::paintEvent(event);
        return;
    }
    const QSize size = NSControls::logicalSize(m_image);
    if (size.width() <= 0)
        return;
    QPainter painter(this);
    // One column wide when there are categories: the first column shows.
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, m_current), m_image, QSize(1, rows()));
}
