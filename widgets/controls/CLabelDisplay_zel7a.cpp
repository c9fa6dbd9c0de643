/*
 * Keeps a label's text in two slots, normal and alternative, and draws the current text over its
 * background into a pixmap that paintEvent copies to the screen. Changes to what is drawn end in
 * updateErasePixmap(nullptr), and the next paint or background() call asks for a picture by a key
 * of the drawing inputs. altDisplayBegin and the delayed altDisplayEnd move a counter that picks
 * the slot setText writes. A double click on an editable label opens a number editor, whose result
 * leaves as valueChanged. The hotspot label replaces that with clicks inside a rectangle, which
 * the opener turns into an editor window request.
 */
#include "widgets/controls/CLabelDisplay_zel7a.h"

#include "memapi/host/IClientServices.h"
#include "platform/utilities/CNumEdit_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariant>

CLabelDisplay_zel7a::CEditTextPreprocessor::~CEditTextPreprocessor() = default;

CLabelDisplay_zel7a::CLabelDisplay_zel7a(QWidget* parent, const char* name) : QLabel(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    // Only the horizontal bits are replaced, so the vertical alignment that QLabel set up stays in
    // force.
    setAlignment((alignment() & ~Qt::AlignHorizontal_Mask) | Qt::AlignHCenter);
    setFocusPolicy(Qt::ClickFocus);
    setTextFormat(Qt::PlainText);
}

CLabelDisplay_zel7a::~CLabelDisplay_zel7a() {
    delete m_preprocessor;
}

// Takes ownership: the hook must come from new, and the caller must not delete it. Passing the
// current hook again keeps it, and passing null drops it.
void CLabelDisplay_zel7a::setEditTextPreprocessor(CEditTextPreprocessor* hook) {
    if (hook != m_preprocessor)
        delete m_preprocessor;
    m_preprocessor = hook;
}

void CLabelDisplay_zel7a::setText(const QString& text) {
    QString& slot = slotInUse();
    // The null test matters because Qt compares a null string equal to an empty one. A null slot
    // therefore gets past this return, which lets handle_altDisplayEnd force a redraw by nulling
    // the slot first.
    if (m_hasText && slot == text && !slot.isNull())
        return;
    m_hasText = true;
    slot = text;
    keepText(NSControls::shownText(text));
    updateErasePixmap(nullptr);
}

namespace {

// Qt 6 builds a rich-text control for every focusable label (when it takes a
// text and when it is polished), for plain text too, and windows hold
// hundreds of these labels. The label draws its text itself, into its
// background, so QLabel only keeps the text (for text() and the size hints):
// those steps of QLabel run while the label looks unfocusable, and the focus
// policy is back at once.
template <class Step> auto withoutTextControl(QLabel& label, Step step) {
    const Qt::FocusPolicy policy = label.focusPolicy();
    label.setFocusPolicy(Qt::NoFocus);
    auto result = step();
    label.setFocusPolicy(policy);
    return result;
}

} // namespace

void CLabelDisplay_zel7a::keepText(const QString& text) {
    withoutTextControl(*this, [&] {
        QLabel::setText(text);
        return true;
    });
}

void CLabelDisplay_zel7a::setTextNoUnit(const QString& text) {
    // "-6.0dB" has 6 characters and becomes "-6.0". The lower bound of 0 is needed for texts
    // shorter than two characters, since QString::left returns the whole string for a negative
    // length.
    setText(text.left(std::max<qsizetype>(0, text.size() - 2)));
}

void CLabelDisplay_zel7a::acceptNum(double number) {
    setFocus(Qt::OtherFocusReason);
    emit valueChanged(number);
}

void CLabelDisplay_zel7a::altDisplayBegin() {
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Two ends after one begin queue two timers and take the count from 1 to -1. The next begin
    // then only brings it back to 0, where the normal slot is in use, so the normal text is the
    // one to pass on.
    const int before = m_altCount++;
    setText(before == -1 ? m_normalText : m_altText);
}

void CLabelDisplay_zel7a::altDisplayEnd() {
    if (!NS_Utilities::mainThreadRunning() || m_altCount <= 0)
        return;
    // The count drops when the timer fires, not here, so texts that arrive during the delay still
    // go to the alternative slot. With this as the context object, a label destroyed in the
    // meantime gets no call.
    QTimer::singleShot(NSControls::timing().labelAltDisplayMs, this,
                       &CLabelDisplay_zel7a::handle_altDisplayEnd);
}

void CLabelDisplay_zel7a::handle_altDisplayEnd() {
    if (!NS_Utilities::mainThreadRunning())
        return;
    --m_altCount;
    QString& slot = slotInUse();
    const QString copy = slot;
    // The slot already holds the text to show, so setText would return early and leave the
    // alternative text on screen. Emptying the slot first makes it go through. With two begins and
    // one end the count is still 1, and the alternative text is the one redrawn.
    slot = QString();
    setText(copy);
}

void CLabelDisplay_zel7a::setnSubImages(int n) {
    m_nSubImages = n;
    updateErasePixmap(nullptr);
}

void CLabelDisplay_zel7a::setcombinedImage(const QPixmap& image) {
    m_combinedImage = image;
    updateErasePixmap(nullptr);
}

void CLabelDisplay_zel7a::setGreyOnDisable(bool on) {
    m_greyOnDisable = on;
    updateErasePixmap(nullptr);
}

void CLabelDisplay_zel7a::setFont(const QFont& font) {
    QLabel::setFont(font);
    updateErasePixmap(nullptr);
    repaint();
}

void CLabelDisplay_zel7a::repaintScreenPrimitive(QPainter& painter) {
    const bool enabled = isEnabled();
    bool filled = false;
    if (!m_combinedImage.isNull() && m_nSubImages > 1) {
        // The image is a single column of m_nSubImages rows: the enabled label uses row 0, the
        // disabled one the last row, so row 3 of 4.
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, enabled ? 0 : m_nSubImages - 1), m_combinedImage,
                                        QSize(1, m_nSubImages));
        filled = true;
    } else if (!m_combinedImage.isNull() && enabled) {
        painter.drawPixmap(0, 0, m_combinedImage);
        filled = true;
    }
    if (!filled)
        painter.fillRect(rect(), enabled ? palette().color(backgroundRole()) : QColor(52, 54, 63));
    // Without m_greyOnDisable a disabled label shows its background only, with no text.
    if (!enabled && !m_greyOnDisable)
        return;
    painter.setFont(shownFont());
    painter.setPen(enabled ? palette().color(foregroundRole()) : QColor(128, 128, 128));
    painter.drawText(textBox(), int(alignment()), QLabel::text());
}

QRect CLabelDisplay_zel7a::textBox() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QFont CLabelDisplay_zel7a::shownFont() const {
    return NSControls::fittedFont(font(), QLabel::text(), textBox(), alignment());
}

void CLabelDisplay_zel7a::updateErasePixmap(QPixmap* pixmap) {
    if (pixmap)
        m_background.fix(*pixmap);
    else
        m_background.markStale();
    update();
}

QPixmap CLabelDisplay_zel7a::background() {
    return background(devicePixelRatioF());
}

const QPixmap& CLabelDisplay_zel7a::background(qreal ratio) {
    // An empty label has no area to render into, so the picture kept so far is returned as it is.
    if (size().isEmpty())
        return m_background.kept();
    // Everything repaintScreenPrimitive draws from.
    NSControls::LookKey key;
    key.kind = "CLabelDisplay_zel7a";
    key.size = size();
    key.ratio = ratio;
    key.colours[0] = palette().color(backgroundRole()).rgba();
    key.colours[1] = palette().color(foregroundRole()).rgba();
    // The alignment flags lie below bit 16, so the two state bits cannot collide with them: a
    // centred (0x84), enabled label without greying gives 0x10084. A new input to
    // repaintScreenPrimitive has to be added to this key as well.
    key.flags = int(alignment()) | (isEnabled() ? 1 << 16 : 0) | (m_greyOnDisable ? 1 << 17 : 0);
    key.picture = m_combinedImage.isNull() ? 0 : m_combinedImage.cacheKey();
    key.cells = m_nSubImages;
    key.font = font();
    key.textBox = textBox();
    key.text = QLabel::text();
    return m_background.picture(this, key, [this](QPainter& painter) { repaintScreenPrimitive(painter); });
}

void CLabelDisplay_zel7a::paintEvent(QPaintEvent*) {
    const QPixmap shown = background(devicePixelRatioF());
    QPainter painter(this);
    painter.drawPixmap(0, 0, shown);
}

// QWidget's focus handling, not QLabel's, which would build the text control
// on the first focus.
void CLabelDisplay_zel7a::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
}

void CLabelDisplay_zel7a::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
}

void CLabelDisplay_zel7a::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        updateErasePixmap(nullptr);
    QLabel::changeEvent(event);
}

void CLabelDisplay_zel7a::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateErasePixmap(nullptr);
}

bool CLabelDisplay_zel7a::event(QEvent* e) {
    const bool result = e->type() == QEvent::Polish
                            ? withoutTextControl(*this, [&] { return QLabel::event(e); })
                            : QLabel::event(e);
    // Polishing may change the font and palette, so the picture is marked stale only after QLabel
    // has handled the event.
    if (e->type() == QEvent::Polish)
        updateErasePixmap(nullptr);
    return result;
}

void CLabelDisplay_zel7a::openNumberEditor() {
    if (!m_editor) {
        m_editor = new NS_Utilities::CNumEdit_zel7a(this, "numberEditor");
        connect(m_editor, &NS_Utilities::CNumEdit_zel7a::numberProposed, this,
                &CLabelDisplay_zel7a::acceptNum);
    }
    // The hook works on copies, so what it rewrites reaches the editor but not the label's text or
    // m_editFormat.
    QString text = QLabel::text();
    QString format = m_editFormat;
    if (m_preprocessor)
        m_preprocessor->preprocess(text, format);
    // The array must stay in a local variable because doEdit gets a bare pointer into it. An empty
    // format falls back to one decimal, so 3.14159 would read 3.1.
    const QByteArray chosen = format.isEmpty() ? QByteArray("%.1f") : format.toLatin1();
    m_editor->doEdit(text, chosen.constData());
}

void CLabelDisplay_zel7a::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_editable) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    openNumberEditor();
}

// ---- hotspot label ----

CHotspotLabel_zel7a::CHotspotLabel_zel7a(QWidget* parent, const char* name)
    : CLabelDisplay_zel7a(parent, nullptr) {
    Q_UNUSED(name);
}

CHotspotLabel_zel7a::~CHotspotLabel_zel7a() = default;

bool CHotspotLabel_zel7a::inside(const QPointF& p) const {
    // Strictly inside: the edge does not count.
    return p.x() > m_hotSpot.left() && p.x() < m_hotSpot.right() && p.y() > m_hotSpot.top() &&
           p.y() < m_hotSpot.bottom();
}

void CHotspotLabel_zel7a::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // m_hotButtons is a mask: 1 takes the left button, 3 the left and the right one.
    if ((m_hotButtons & int(event->button())) && inside(event->position()))
        emit hotspotClicked();
}

void CHotspotLabel_zel7a::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !inside(event->position()))
        return;
    int state = int(event->buttons());
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier)
        state |= NS_Utilities::ShiftButton;
    if (mods & Qt::ControlModifier)
        state |= NS_Utilities::ControlButton;
    if (mods & Qt::AltModifier)
        state |= NS_Utilities::AltButton;
    if (mods & Qt::MetaModifier)
        state |= NS_Utilities::MetaButton;
    // Both overloads go out for one double click; EditorOpener_zel7a listens to the one with the
    // state.
    emit hotspotDoubleClicked();
    emit hotspotDoubleClicked(state);
}

void CHotspotLabel_zel7a::keyPressEvent(QKeyEvent* event) {
    // chosen: Space and Return activate the hotspot while the label has the
    // keyboard focus, as they would a button.
    event->accept();
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit hotspotClicked();
}

// ---- editor opener ----

EditorOpener_zel7a::EditorOpener_zel7a(CHotspotLabel_zel7a* label, TMemProxy_zel7a* proxy,
                                       const X_GUID_zel7a& classGuid, int windowIndex, int requiredState,
                                       int channelOffset)
    : QObject(label), m_guid(classGuid), m_windowIndex(windowIndex), m_requiredState(requiredState),
      m_proxy(proxy), m_channelOffset(channelOffset) {
    // Connected by member, not by name: a strip makes two openers, and Qt's connect by name searches
    // both classes for the texts each time.
    if (label && proxy)
        connect(label, qOverload<int>(&CHotspotLabel_zel7a::hotspotDoubleClicked), this,
                qOverload<int>(&EditorOpener_zel7a::openAnEditor));
}

EditorOpener_zel7a::~EditorOpener_zel7a() = default;

long EditorOpener_zel7a::openAnEditor(int state) {
    if (m_requiredState != -1) {
        // The mouse-button bits are masked away first. A required ControlButton thus matches
        // Control with the left button, but not Control and Shift together.
        const int modifiers = state & (NS_Utilities::ShiftButton | NS_Utilities::ControlButton |
                                       NS_Utilities::AltButton | NS_Utilities::MetaButton);
        if (modifiers != m_requiredState)
            return 0;
    }
    if (!m_proxy || !m_proxy->m_memAPI)
        return 0;
    IClientServices* services = m_proxy->m_memAPI->MAPI_cs();
    if (!services)
        return 0;
    const CFUUIDBytes bytes = m_guid.toCFUUIDBytes();
    QWidget* window = nullptr;
    const long result = services->OpenEditor(&bytes, m_windowIndex, &window, 0, 0);
    // Only a non-zero result reports a failure. The value 0 also comes back when the modifiers do
    // not match or there is no proxy, service or window.
    if (result != 0)
        return result;
    if (!window)
        return 0;
    // The channel is set before show(), so the window already has it when it appears. Channel 5
    // with an offset of 1 gives 6.
    window->setProperty("channel", QVariant(int(m_proxy->channel + m_channelOffset)));
    window->show();
    window->setFocus(Qt::OtherFocusReason);
    return 0;
}

long EditorOpener_zel7a::openAnEditor() {
    return openAnEditor(NS_Utilities::modifierState());
}
