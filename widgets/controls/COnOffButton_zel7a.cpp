#include "widgets/controls/COnOffButton_zel7a.h"

#include "memapi/TParamInfo.h"
#include "platform/utilities/NS_Utilities.h"

#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QTimer>
#include <bit>
#include <iterator>

COnOffButton_zel7a::COnOffConfirm::~COnOffConfirm() = default;

COnOffButton_zel7a::COnOffButton_PD::~COnOffButton_PD() {
    delete confirmHook;
}

COnOffButton_zel7a::COnOffButton_zel7a(QWidget* parent, const char* name)
    : QPushButton(parent), m_pd(new COnOffButton_PD) {
    if (name)
        setObjectName(QLatin1String(name));
    m_pd->m_key = objectName();
    element = parameter = channel = -1;
    setCheckable(true);
    m_defaultKind = 0;
    connect(this, &QAbstractButton::toggled, this, &COnOffButton_zel7a::onToggled);
}

COnOffButton_zel7a::~COnOffButton_zel7a() {
    releaseBinding();
    TCachedData::release(m_pd);
}

void COnOffButton_zel7a::onToggled(bool on) {
    handleStateChanged(on ? 2 : 0);
}

void COnOffButton_zel7a::disconnectAutomaticObserver() {
    disconnect(this, &QAbstractButton::toggled, this, &COnOffButton_zel7a::onToggled);
}

void COnOffButton_zel7a::setOnOffConfirm(COnOffConfirm* hook) {
    if (hook != m_pd->confirmHook)
        delete m_pd->confirmHook;
    m_pd->confirmHook = hook;
}

bool COnOffButton_zel7a::setClicked(bool clicked) {
    const bool before = m_clickPending;
    m_clickPending = clicked;
    markRepaint();
    return before;
}

// ---- binding ----

void COnOffButton_zel7a::connectMemAPI() {
    if (m_memAPI && m_bound && memAPIReady())
        m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
}

void COnOffButton_zel7a::disconnectMemAPI() {
    if (m_memAPI && m_bound && memAPIReady())
        m_memAPI->MAPI_unregisterObserver(this, memAPIKey());
    m_bound = false;
}

ZEL7A_CONTROL_FORWARDS_BINDING(COnOffButton_zel7a)
void COnOffButton_zel7a::setDisabledUI(bool disabled) {
    TMemProxy_zel7a::setDisabledUI(disabled);
    renewBackground();
}

TMemProxy_zel7a::TBoundTo COnOffButton_zel7a::writesTo() const {
    // As handleStateChanged chooses.
    if (m_selection && !(memAPIReady() && m_memAPI))
        return m_selection->writesTo();
    return TMemProxy_zel7a::writesTo();
}

int COnOffButton_zel7a::currentValue() const {
    if (m_selection)
        return m_selection->getValue();
    if (m_memAPI && memAPIReady())
        return m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
    return 0;
}

void COnOffButton_zel7a::process(const quint8* data, int op, quint32 key) {
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (!m_selection && op != -1 && (!memAPIReady() || !m_memAPI))
        return;
    setWidgetShowState(this);
    const int c = onValue();
    int v = 0;
    if (op == -1) {
        v = int(key);
        key = 0;
    } else {
        v = currentValue();
    }
    // Copy, paste and reset act on the notifier's address when there is one.
    TMemProxy_zel7a* address = m_selection ? static_cast<TMemProxy_zel7a*>(m_selection.data()) : this;
    if (op == kProcessCopy) {
        NSControls::copyValue(*address, data, v);
        return;
    }
    if (op == kProcessReset && address->m_memAPI) {
        v = address->m_memAPI->MAPI_defaultValue(address->element, address->parameter, address->channel, 0,
                                                 nullptr);
    } else if (op == kProcessPaste) {
        v = NSControls::pastedValue(*address, data, v);
    } else if (op > kProcessCopy) {
        return;
    }
    const bool on = (v == c) != m_pd->invertedLogic;
    handleProcessChange(op, on, key != 0);
}

void COnOffButton_zel7a::handleProcessChange(int op, bool on, bool renew) {
    if (op > kProcessPaste)
        return;
    {
        TMemSilentHelper_zel7a silent(m_silent, op);
        if (isChecked() != on) {
            markRepaint();
            setChecked(on);
        }
    }
    if (renew || m_background.isNull())
        renewBackground();
}

void COnOffButton_zel7a::handleStateChanged(int state) {
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (m_memAPI || m_selection) {
        const int c = onValue();
        int d = state == 2 ? c : 0;
        if (m_pd->invertedLogic)
            d = d == 0 ? c : 0;
        const bool writes = state == 2 || d != 0 || m_pd->boolClipValue == 0 || (m_pd->hasOffState && d == 0);
        if (m_silent == 0 && writes) {
            if (memAPIReady() && m_memAPI)
                m_memAPI->MAPI_setValue(element, parameter, channel, d, m_memAPI->MAPI_dirtyMaskAll(nullptr),
                                        1);
            else if (m_selection)
                m_selection->setValue(d);
        }
    }
    markRepaint();
    renewBackground();
    update();
}

void COnOffButton_zel7a::setNonBoolValue(int v) {
    process(nullptr, -1, quint32(v));
}

void COnOffButton_zel7a::setSelectionObject(CSimpleNotifier* notifier) {
    m_selection = notifier;
}

// ---- mouse ----

namespace {

// A press still down that will see no release: a dialog or another window
// took it. It ends without a click: nothing toggles, no released signal.
// (Within the click delay after a release the button is up.)
void endTakenPress(COnOffButton_zel7a& button) {
    if (!button.clickPending() || !button.isDown())
        return;
    button.setClicked(false);
    button.setDown(false);
    button.renewBackground();
    button.update();
}

} // namespace

bool COnOffButton_zel7a::hitButton(const QPoint& pos) const {
    if (!QPushButton::hitButton(pos))
        return false;
    if (m_pd->boolClipValue != 0 && !m_pd->hasOffState && (m_memAPI || m_selection) &&
        currentValue() == onValue())
        return false;
    return true;
}

void COnOffButton_zel7a::mousePressEvent(QMouseEvent* event) {
    markRepaint();
    if (disabledUI() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The press before never saw its release: it ended where the release
    // went, and this one is a press of its own.
    endTakenPress(*this);
    // A press within the click delay of the last release is not one.
    if (m_clickPending) {
        event->ignore();
        return;
    }
    m_clickPending = true;
    const bool pushSwitch = (!isChecked() && m_pd->onStateTrigger == buttonPush) ||
                            (isChecked() && m_pd->offStateTrigger == buttonPush);
    if (pushSwitch) {
        clickDelayDone();
        QPushButton::mousePressEvent(event);
        markRepaint();
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    if (!m_pd->confirmHook) {
        QPushButton::mousePressEvent(event);
        renewBackground();
        return;
    }
    m_clickPending = false;
    if (m_pd->confirmHook->confirm(this)) {
        QPushButton::mousePressEvent(event);
        ownRelease(event);
    }
}

void COnOffButton_zel7a::mouseReleaseEvent(QMouseEvent* event) {
    ownRelease(event);
}

void COnOffButton_zel7a::ownRelease(QMouseEvent* event) {
    markRepaint();
    if (disabledUI()) {
        m_clickPending = false;
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    if (!m_pd->tracking.isNull()) {
        const bool releaseSwitch = (!isChecked() && m_pd->onStateTrigger == buttonRelease) ||
                                   (isChecked() && m_pd->offStateTrigger == buttonRelease);
        if (releaseSwitch) {
            if (!m_clickTimer) {
                m_clickTimer = new QTimer(this);
                m_clickTimer->setSingleShot(true);
                connect(m_clickTimer, &QTimer::timeout, this, &COnOffButton_zel7a::clickDelayDone);
            }
            m_clickTimer->start(NSControls::timing().controlClickDelayMs);
        } else {
            clickDelayDone();
        }
    } else {
        m_clickPending = false;
    }
    QPushButton::mouseReleaseEvent(event);
}

void COnOffButton_zel7a::clickDelayDone() {
    m_clickPending = false;
    renewBackground();
    update();
}

// ---- images ----

QSize COnOffButton_zel7a::imageSize() const {
    QSize size = NSControls::cellSize(m_pd->combinedImage, m_pd->nImageCategories, m_pd->nSubImages);
    if (!m_ownPixmap.isNull())
        size = size.expandedTo(NSControls::logicalSize(m_ownPixmap));
    return size;
}

void COnOffButton_zel7a::reloadImage() {
    COnOffButton_PD& pd = *m_pd;
    if (pd.nSubImages == 0 || pd.m_refCount > 1 || pd.combinedImage.isNull() || pd.nImageCategories == 0)
        return;
    const QSize cell = NSControls::cellSize(pd.combinedImage, pd.nImageCategories, pd.nSubImages);
    const QSize size = imageSize();
    setFixedSize(size);
    const qreal ratio = pd.combinedImage.devicePixelRatio();
    const int column = std::min<int>(m_category, pd.nImageCategories - 1);
    const QPoint at((size.width() - cell.width()) / 2, (size.height() - cell.height()) / 2);
    // Every button of the same picture shares its cut images: a window's
    // buttons come in dozens of copies, and a window opens again and again.
    auto cut = [&](int row) {
        // The key names the pictures and the cut, each number in hex digits,
        // low digit first (written by hand: formatting them cost more than
        // finding the cut).
        const quint64 fields[] = {quint64(pd.combinedImage.cacheKey()),
                                  quint64(m_ownPixmap.cacheKey()),
                                  quint64(column),
                                  quint64(row),
                                  quint64(pd.nImageCategories),
                                  quint64(pd.nSubImages),
                                  quint64(size.width()),
                                  quint64(size.height()),
                                  std::bit_cast<quint64>(double(ratio))};
        char16_t text[std::size(fields) * 17];
        qsizetype length = 0;
        for (quint64 n : fields) {
            do {
                text[length++] = u"0123456789abcdef"[n & 15];
                n >>= 4;
            } while (n != 0);
            text[length++] = u'-';
        }
        QString key = QStringLiteral("zel7a-COnOff-");
        key.append(QStringView(text, length));
        QPixmap image;
        if (QPixmapCache::find(key, &image))
            return image;
        image = QPixmap(size * ratio);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            if (!m_ownPixmap.isNull())
                painter.drawPixmap(0, 0, m_ownPixmap);
            NS_Utilities::drawPartialPixmap(painter, QPoint(column, row), pd.combinedImage,
                                            QSize(pd.nImageCategories, pd.nSubImages), &at);
        }
        QPixmapCache::insert(key, image);
        return image;
    };
    pd.row0 = cut(0);
    pd.row1 = pd.nSubImages > 1 ? cut(1) : pd.row0;
    if (pd.nSubImages < 3)
        pd.tracking = pd.imagesSwapped ? pd.row1 : pd.row0;
    else
        pd.tracking = cut(2);
    pd.disabled = pd.row0;
    if (pd.hasDisableImage || pd.nSubImages == 4)
        pd.disabled = cut(pd.nSubImages - 1);
    if (pd.nImageCategories == 1)
        pd.combinedImage = QPixmap();
}

QPixmap COnOffButton_zel7a::stateImage(bool on) const {
    return on != m_pd->imagesSwapped ? m_pd->row0 : m_pd->row1;
}

QPixmap COnOffButton_zel7a::staticPixmap() const {
    if (!m_clickPending && blinkingMode()) {
        bool phase = false;
        if (m_memAPI)
            m_memAPI->MAPI_blinkingTimer(&phase, nullptr);
        return stateImage(phase);
    }
    if (!isEnabled() && !m_pd->disabled.isNull())
        return m_pd->disabled;
    if (m_clickPending && m_pd->useTrackingImage)
        return m_pd->tracking;
    return stateImage(isChecked());
}

void COnOffButton_zel7a::repaintScreenPrimitive(QPainter& painter) const {
    if (m_pd->hasDisableImage || isEnabled()) {
        painter.drawPixmap(0, 0, staticPixmap());
        return;
    }
    const QPixmap image = stateImage(isChecked());
    if (image.isNull())
        return;
    QImage grey = NS_Utilities::applyGreyTransformation(image);
    grey.setDevicePixelRatio(image.devicePixelRatio());
    painter.drawImage(QPointF(0, 0), grey);
}

void COnOffButton_zel7a::updateErasePixmap(QPixmap*) {
    m_background = staticPixmap();
    m_grey.markStale();
    update();
}

void COnOffButton_zel7a::paintEvent(QPaintEvent*) {
    m_repaintNeeded = false;
    QPixmap shown = m_background;
    if (!shown.isNull() && !m_pd->hasDisableImage && !isEnabled() && !size().isEmpty()) {
        // Drawn at the ratio of the screen the button stands on now.
        NSControls::LookKey key;
        key.kind = "COnOffButton_zel7a";
        key.size = size();
        key.ratio = devicePixelRatioF();
        key.picture = stateImage(isChecked()).cacheKey();
        shown = m_grey.picture(this, key, [this](QPainter& painter) { repaintScreenPrimitive(painter); });
    }
    QPainter painter(this);
    if (shown.isNull() && m_pd->row0.isNull()) {
        // No images: a plain lamp key in the palette's colours.
        painter.fillRect(rect(), isChecked() ? palette().color(QPalette::Highlight)
                                             : palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    } else {
        painter.drawPixmap(0, 0, shown);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void COnOffButton_zel7a::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        renewBackground();
        repaint();
    }
}

bool COnOffButton_zel7a::event(QEvent* e) {
    // A dialog came up over the button's window: the release of a press
    // held now goes to the dialog or nowhere, so the press ends here.
    if (e->type() == QEvent::WindowBlocked)
        endTakenPress(*this);
    const bool result = QPushButton::event(e);
    if (e->type() == QEvent::Polish)
        polish();
    return result;
}

void COnOffButton_zel7a::polish() {
    if (m_polished)
        return;
    m_polished = true;
    if (m_pd->m_refCount == 0 && !m_pd->m_key.isEmpty()) {
        TCacheServer* server =
            m_pd->nImageCategories == 1 ? TCacheServer::findCacheServer(parentWidget(), nullptr) : nullptr;
        if (server) {
            m_shared = true;
            m_pd = static_cast<COnOffButton_PD*>(TCacheServer::getCachedData(server, m_pd->m_key, m_pd));
        } else {
            m_pd->m_key = QString();
        }
    }
    reloadImage();
    if (!m_pd->row0.isNull())
        setFixedSize(NSControls::logicalSize(m_pd->row0));
    renewBackground();
}

// ---- setters ----

void COnOffButton_zel7a::setCombinedImage(const QPixmap& image) {
    m_pd->combinedImage = image;
    markRepaint();
    if (m_polished)
        reloadImage();
    if (isVisible())
        renewBackground();
}
void COnOffButton_zel7a::setnSubImages(int n) {
    m_pd->nSubImages = quint8(n);
    markRepaint();
}
void COnOffButton_zel7a::setnImageCategories(int n) {
    m_pd->nImageCategories = quint8(n);
    markRepaint();
}
void COnOffButton_zel7a::setHasDisableImage(bool on) {
    m_pd->hasDisableImage = on;
    markRepaint();
}
void COnOffButton_zel7a::setUseTrackingImage(bool on) {
    m_pd->useTrackingImage = on;
    markRepaint();
}
void COnOffButton_zel7a::setPixmap(const QPixmap& pixmap) {
    m_ownPixmap = pixmap;
    markRepaint();
}
void COnOffButton_zel7a::setCurrentImage(int column) {
    if (column < 0 || column >= m_pd->nImageCategories)
        return;
    m_category = quint16(column);
    reloadImage();
    renewBackground();
    update();
}
