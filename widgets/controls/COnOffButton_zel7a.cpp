#include "widgets/controls/COnOffButton_zel7a.h"

#include "memapi/TParamInfo.h"
#include "platform/utilities/KeptPictures.h"
#include "platform/utilities/NS_Utilities.h"

#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFrame>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <optional>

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

void COnOffButton_zel7a::endUnreleasedPress() {
    // Without a click: nothing toggles, no released signal, and the next
    // press is a press.
    if (!NSControls::pressUnreleased(m_clickPending, m_clickTimer))
        return;
    setClicked(false);
    if (isDown())
        setDown(false);
    renewBackground();
}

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
    endUnreleasedPress();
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

namespace {

// What a button's images are cut from: buttons that agree in all of it show
// the same images.
struct CutKey {
    qint64 combined = 0;
    qint64 own = 0;
    int column = 0;
    int categories = 0;
    int rows = 0;
    // The row of the disabled image, -1 without one.
    int disabledRow = -1;
    QSize size;
    qreal ratio = 1;
    bool operator==(const CutKey&) const = default;
};

size_t qHash(const CutKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.combined, key.own, key.column, key.categories, key.rows, key.disabledRow,
                      key.size.width(), key.size.height(), key.ratio);
}

// The rows cut: 0, 1 and 2 as far as there are rows, and the disabled row
// when it is none of those.
struct CutImages {
    QPixmap rows[3];
    QPixmap disabled;
};

// chosen: the memory the kept cuts may hold, in kilobytes (every button
// picture of the editor's windows, cut at twice the pixels, takes well
// under 1 MB).
constexpr int kKeptCutsKilobytes = 4 * 1024;

// A button holds the cut it shows (its private data holds it, shared by the buttons that share that).
NS_Utilities::TKeptPictures<CutKey, CutImages>& keptCuts() {
    static NS_Utilities::TKeptPictures<CutKey, CutImages> cuts("button cuts", kKeptCutsKilobytes);
    return cuts;
}

} // namespace

int COnOffButton_zel7a::keptCutCount() {
    return keptCuts().size();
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
    const bool disabledImage = pd.hasDisableImage || pd.nSubImages == 4;
    // Every button of the same picture shares its cut images: a window's
    // buttons come in dozens of copies, and a window opens again and again.
    const CutKey key{pd.combinedImage.cacheKey(),
                     m_ownPixmap.cacheKey(),
                     column,
                     pd.nImageCategories,
                     pd.nSubImages,
                     disabledImage ? pd.nSubImages - 1 : -1,
                     size,
                     ratio};
    NS_Utilities::TKeptPictures<CutKey, CutImages>& cuts = keptCuts();
    const CutImages* cut = cuts.find(key, pd.cutHeld);
    // Made only when not kept: most buttons find their cuts, and a picture costs even null.
    std::optional<CutImages> made;
    if (!cut) {
        made.emplace();
        const QPoint at((size.width() - cell.width()) / 2, (size.height() - cell.height()) / 2);
        auto cutRow = [&](int row) {
            QPixmap image(size * ratio);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            if (!m_ownPixmap.isNull())
                painter.drawPixmap(0, 0, m_ownPixmap);
            NS_Utilities::drawPartialPixmap(painter, QPoint(column, row), pd.combinedImage,
                                            QSize(pd.nImageCategories, pd.nSubImages), &at);
            return image;
        };
        const int rows = std::min<int>(pd.nSubImages, 3);
        for (int row = 0; row < rows; ++row)
            made->rows[row] = cutRow(row);
        if (key.disabledRow >= 3)
            made->disabled = cutRow(key.disabledRow);
        const qint64 bytes = qint64(made->rows[0].width()) * made->rows[0].height() * 4 *
                             (rows + (key.disabledRow >= 3 ? 1 : 0));
        // Kept for the next buttons, unless larger than all kept cuts together.
        pd.cutHeld = cuts.insert(key, *made, bytes);
        cut = &*made;
    }
    pd.row0 = cut->rows[0];
    pd.row1 = pd.nSubImages > 1 ? cut->rows[1] : pd.row0;
    if (pd.nSubImages < 3)
        pd.tracking = pd.imagesSwapped ? pd.row1 : pd.row0;
    else
        pd.tracking = cut->rows[2];
    pd.disabled = pd.row0;
    if (disabledImage)
        pd.disabled = key.disabledRow < 3 ? cut->rows[key.disabledRow] : cut->disabled;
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
        // Painted with the rest of the window: an enabled change comes in
        // the middle of a window's change, and a paint now would show the
        // window half changed.
        renewBackground();
    }
}

bool COnOffButton_zel7a::event(QEvent* e) {
    const bool result = handleEvent(e);
    // A press held under the key switched off or hidden, or with a dialog
    // come up over its window, sees no release: it ends here.
    if (NSControls::cutsHeldPress(*this, *e))
        endUnreleasedPress();
    return result;
}

bool COnOffButton_zel7a::handleEvent(QEvent* e) {
    // On its polish request a push button has its parent lay it out again. A plain frame or widget
    // without a layout (a strip's section) lays nothing out, yet once it shows Qt posts it a layout
    // request for that, first comparing it with every event still pending: thousands while a window of
    // strips opens. Such a parent is spared it.
    if (e->type() == QEvent::PolishRequest) {
        const QWidget* parent = parentWidget();
        if (parent && !parent->layout() &&
            (parent->metaObject() == &QFrame::staticMetaObject ||
             parent->metaObject() == &QWidget::staticMetaObject))
            return QAbstractButton::event(e);
    }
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
