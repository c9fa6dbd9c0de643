/*
 * Shows console meter levels as one picture out of a combined image, in two widgets: a lamp whose
 * picture follows a level, a state and the link, and a meter whose picture is the step its level
 * reaches. Meter data enter through process, which joins two bytes into a code and stores the
 * result on whatever thread it runs. The picture changes on the GUI thread, and other threads post
 * an observer event instead. The chosen picture is installed as the widget's background.
 * Connecting fetches the console's level table, asks for meter data and starts from picture 0.
 */
#include "widgets/graphs/CThresholdMeter_zel7a.h"

#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"

#include "widgets/graphs/GraphsCommon.h"

#include <QPainter>
#include <algorithm>

// ---- threshold meter

CThresholdMeter_zel7a::CThresholdMeter_zel7a(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    setNumDefaultKind(0);
    setUndoEnable(false);
    setFocusPolicy(Qt::ClickFocus);
}

// Meter data stop before the binding is released, so process is not fed while the address goes
// away.
CThresholdMeter_zel7a::~CThresholdMeter_zel7a() {
    // Stops the meter data at once (a destructor never runs under the memory mutex).
    m_meterRequest.stopNow(*this);
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CThresholdMeter_zel7a)

void CThresholdMeter_zel7a::setCombinedImage(const QPixmap& image) {
    m_image = image;
    if (isVisible())
        update();
}

// m_stepCount is the index of the table's last entry, because entry 0 takes no part in the count
// of thresholdState. Without a table both fields are cleared, and thresholdState falls back to a
// single comparison.
void CThresholdMeter_zel7a::setupMeterThresholdTable() {
    m_thresholdTable = nullptr;
    m_stepCount = 0;
    if (memAPIReady() && m_memAPI && m_tableId != 0) {
        int count = 0;
        const unsigned short* table = m_memAPI->MAPI_meterTable(m_tableId, count, nullptr);
        if (table && count > 0) {
            m_thresholdTable = table;
            m_stepCount = quint16(count - 1);
        }
    }
    m_threshold = 0;
}

// Gives the picture index: 0 while offline or while the state is 0. With ladder codes 100, 200 and
// 300, a level of 150 has two above it and gives 2, and a level of 300 gives 0, since an equal
// code does not count. Without a ladder the result is 1 below m_thresholdLevel and 2 from it
// upwards.
int CThresholdMeter_zel7a::thresholdState() const {
    if (!m_online || m_state == 0)
        return 0;
    const unsigned level = unsigned(m_level.load());
    if (m_stepCount > 0 && m_thresholdTable) {
        // The number of ladder codes 1 … n above the level.
        const int n = m_stepCount;
        int above = 0;
        for (int i = 1; i <= n; ++i)
            if (m_thresholdTable[i] > level)
                ++above;
        return above;
    }
    return level < m_thresholdLevel ? 1 : 2;
}

void CThresholdMeter_zel7a::setCurrentImage(int index) {
    // An index past the last sub-image is dropped and the former picture stays, so an image for a
    // ladder of n codes needs n + 1 sub-images.
    if (!NS_Utilities::mainThreadRunning() || index < 0 || index >= m_subImages)
        return;
    m_currentImage = index;
    updateErasePixmap(nullptr);
}

void CThresholdMeter_zel7a::repaintScreenPrimitive(QPainter& painter) const {
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, m_currentImage), m_image,
                                    QSize(1, qMax(1, m_subImages)));
}

// Installs a given pixmap as a fixed picture, or with null draws the current one and installs
// that.
void CThresholdMeter_zel7a::updateErasePixmap(QPixmap* pixmap) {
    if (pixmap) {
        m_look.fix(*pixmap);
    } else {
        if (m_look.isFixed())
            m_look.markStale();
        // The key must hold whatever repaintScreenPrimitive depends on; a value left out could
        // change while the kept picture stays.
        NSControls::LookKey key;
        key.kind = "CThresholdMeter_zel7a";
        key.size = size();
        key.ratio = devicePixelRatioF();
        key.picture = m_image.cacheKey();
        key.cells = m_subImages;
        key.flags = m_currentImage;
        const qint64 shown = m_look.kept().cacheKey();
        m_look.picture(this, key, [this](QPainter& painter) { repaintScreenPrimitive(painter); });
        // An unchanged cacheKey means the kept picture is the one already installed, so setting
        // the background again is skipped.
        if (m_look.kept().cacheKey() == shown && !NS_Utilities::backgroundPixmap(this).isNull())
            return;
    }
    ++m_renders;
    NS_Utilities::setBackgroundPixmap(this, m_look.kept());
}

void CThresholdMeter_zel7a::triggerUpdate() {
    setCurrentImage(thresholdState());
}

void CThresholdMeter_zel7a::changeState(int value) {
    if (value == m_state)
        return;
    m_state = value;
    triggerUpdate();
}

void CThresholdMeter_zel7a::changeThreshold(int value) {
    if (int(m_threshold) == value)
        return;
    m_threshold = quint16(value);
    triggerUpdate();
}

// The level is cleared on both edges of the link, so a level from before a break does not light
// the lamp after it.
void CThresholdMeter_zel7a::onlineChange(bool on) {
    if (on == m_online)
        return;
    m_online = on;
    m_level = 0;
    triggerUpdate();
}

void CThresholdMeter_zel7a::resetMeter() {
    m_level = 0;
    setCurrentImage(0);
}

void CThresholdMeter_zel7a::process(const quint8* data, int op, quint32) {
    if (op != kProcessRefresh)
        return;
    // The first byte counts in steps of 128: 3 and 16 give 3 * 128 + 16 = 400. Null data leave the
    // stored level as it is and only bring the picture up to date.
    if (data)
        m_level = int(data[0]) * 128 + data[1];
    if (NS_Utilities::mainThreadRunning()) {
        const int state = thresholdState();
        if (state != m_currentImage)
            setCurrentImage(state);
    } else if (m_memAPI) {
        MAPI_postObserverEvent(m_memAPI, this);
    }
}

// Dereferences m_memAPI and uses the bound channel, so the caller must have checked both, as
// connectMemAPI does.
CSimpleNotifier_zel7a* CThresholdMeter_zel7a::makeNotifier(const QString& address,
                                                           void (CThresholdMeter_zel7a::*slot)(int)) {
    // Connected by member, not by slot text: a window binds two of these for
    // each of its lamps, and a connection by text is looked up and checked
    // each time. Connected before the bind, which tells the first value.
    auto* notifier = new CSimpleNotifier_zel7a(this, nullptr);
    connect(notifier, &CSimpleNotifier_zel7a::valueChanged, this, slot);
    return CSimpleNotifier_zel7a::Create(*m_memAPI, this, address, channel, nullptr, notifier);
}

void CThresholdMeter_zel7a::connectMemAPI() {
    setupMeterThresholdTable();
    if (!memAPIReady() || !m_memAPI)
        return;
    if (m_bound) {
        m_meterRequest.post(this, *this, true);
        // The leading 2 and 1 are the codes Qt's SIGNAL and SLOT macros put before a signature, so
        // onlineChange must remain a slot taking a bool.
        m_memAPI->MAPI_signalSlot("2onlineChanged(bool)", this, "1onlineChange(bool)", true);
        // Online as the signal tells it: the link wanted and the console
        // answering. A link still waiting for the console is not, or each
        // opening would light the lamps until the link's next word.
        m_online = (m_memAPI->MAPI_online() & 3) == 3;
        // The old notifiers go first, so connecting twice does not leave two of them calling the
        // same slot. m_online is already set, because the first value a notifier tells is judged
        // with it.
        delete m_stateNotifier;
        m_stateNotifier = nullptr;
        if (!m_stateAddress.isEmpty())
            m_stateNotifier = makeNotifier(m_stateAddress, &CThresholdMeter_zel7a::changeState);
        delete m_thresholdNotifier;
        m_thresholdNotifier = nullptr;
        if (!m_thresholdAddress.isEmpty())
            m_thresholdNotifier = makeNotifier(m_thresholdAddress, &CThresholdMeter_zel7a::changeThreshold);
    }
    // Whatever the notifiers' first values showed, the lamp starts at picture 0 and waits for the
    // next data or change.
    m_level = 0;
    setCurrentImage(0);
}

void CThresholdMeter_zel7a::disconnectMemAPI() {
    if (memAPIReady() && m_memAPI) {
        if (m_bound) {
            m_meterRequest.post(this, *this, false);
            m_memAPI->MAPI_signalSlot("2onlineChanged(bool)", this, "1onlineChange(bool)", false);
            m_online = false;
            delete m_stateNotifier;
            m_stateNotifier = nullptr;
            delete m_thresholdNotifier;
            m_thresholdNotifier = nullptr;
        }
        m_level = 0;
        setCurrentImage(0);
    }
    // Cleared last, since the steps above run only while it is still set.
    m_bound = false;
}

// ---- pixmap meter

CPixmapMeter_zel7a::CPixmapMeter_zel7a(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CPixmapMeter_zel7a::~CPixmapMeter_zel7a() {
    // Stops the meter data at once (a destructor never runs under the memory mutex).
    m_meterRequest.stopNow(*this);
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CPixmapMeter_zel7a)

void CPixmapMeter_zel7a::setCombinedImage(const QPixmap& image) {
    m_image = image;
    fixSize();
    if (isVisible())
        update();
}

// One axis of the image holds the categories and the other the levels. With ColImages, 2
// categories and 10 levels, an image of 40 by 200 gives a widget of 20 by 20.
void CPixmapMeter_zel7a::fixSize() {
    if (m_image.width() == 0)
        return;
    const QSize size = NSControls::logicalSize(m_image);
    const int n = int(m_bounds.size());
    if (m_direction == ColImages)
        setFixedSize(size.width() / m_categories, size.height() / n);
    else
        setFixedSize(size.width() / n, size.height() / m_categories);
}

void CPixmapMeter_zel7a::setnSubImages(int n) {
    n = qMax(1, n);
    if (n == m_bounds.size())
        return;
    // 65535 lies above the largest code two bytes can give, 255 * 128 + 255 = 32895, so a level
    // without a bound of its own is not reached. The list is read again afterwards, so count and
    // list may be set in either order.
    m_bounds.fill(65535, n);
    setupBoundTable();
    fixSize();
}

void CPixmapMeter_zel7a::setnImageCategories(int n) {
    n = qMax(1, n);
    if (n == m_categories)
        return;
    m_categories = n;
    fixSize();
}

void CPixmapMeter_zel7a::setSubDirection(SubDirection direction) {
    if (direction == m_direction)
        return;
    m_direction = direction;
    fixSize();
}

void CPixmapMeter_zel7a::setBoundList(const QString& text) {
    if (text == m_boundList)
        return;
    m_boundList = text;
    setupBoundTable();
}

// Entries are hexadecimal: "10;20;40" gives 16, 32 and 64. Empty entries are skipped without
// keeping their place, entries beyond the count are ignored, and one that is not a number becomes
// 0. The search in levelIndexOf needs them ascending.
void CPixmapMeter_zel7a::setupBoundTable() {
    const QStringList parts = m_boundList.split(u';', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size() && i < m_bounds.size(); ++i)
        m_bounds[i] = quint16(parts[i].toUInt(nullptr, 16));
}

void CPixmapMeter_zel7a::setupMeterTable() {
    m_consoleTable = nullptr;
    if (memAPIReady() && m_memAPI && m_tableId != 0) {
        int count = 0;
        const unsigned short* table = m_memAPI->MAPI_meterTable(m_tableId, count, nullptr);
        if (table && count > 0) {
            m_consoleTable = table;
            // Limited by the table's length, so the search stays inside it, and by the number of
            // levels, so the index names an existing picture.
            m_lastIndex = qMin(count, int(m_bounds.size()) - 1);
        }
    }
}

int CPixmapMeter_zel7a::levelIndexOf(unsigned code) const {
    // The bounds are read through the vector, so a change of the count or the
    // list never leaves a stale pointer behind.
    if (m_consoleTable)
        return int(std::upper_bound(m_consoleTable, m_consoleTable + qMax(0, m_lastIndex), code) -
                   m_consoleTable);
    // The index is the number of bounds at or below the code. With bounds 16, 32, 64 and 65535,
    // code 40 gives 2 and code 100 gives 3. The last bound is left out of the search, which keeps
    // the index below the count.
    const int last = int(m_bounds.size()) - 1;
    return int(std::upper_bound(m_bounds.cbegin(), m_bounds.cbegin() + last, code) - m_bounds.cbegin());
}

void CPixmapMeter_zel7a::process(const quint8* data, int op, quint32) {
    if (op != kProcessRefresh)
        return;
    const bool gui = NS_Utilities::mainThreadRunning();
    if (data) {
        const unsigned code = unsigned(data[0]) * 128 + data[1];
        // Off the GUI thread the table is only read: it changes on the GUI thread.
        m_levelIndex = levelIndexOf(code);
    }
    // m_shownIndex belongs to the GUI thread, so the comparison that saves a repaint is made only
    // there.
    if (gui && m_shownIndex == m_levelIndex)
        return;
    if (!gui) {
        if (m_memAPI)
            MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    // The number of levels may have shrunk since the index was found. The unsigned comparison
    // rejects a negative index as well, and either case falls back to picture 0.
    if (unsigned(m_levelIndex.load()) < unsigned(m_bounds.size())) {
        m_shownIndex = m_levelIndex;
    } else {
        m_shownIndex = 0;
        m_levelIndex = 0;
    }
    valueChange();
}

void CPixmapMeter_zel7a::valueChange() {
    updateErasePixmap(nullptr);
    update();
}

void CPixmapMeter_zel7a::repaintScreenPrimitive(QPainter& painter) const {
    if (m_image.width() == 0)
        return;
    const int n = int(m_bounds.size());
    if (m_direction == ColImages)
        NS_Utilities::drawPartialPixmap(painter, QPoint(m_category, m_shownIndex), m_image,
                                        QSize(m_categories, n));
    else
        NS_Utilities::drawPartialPixmap(painter, QPoint(m_shownIndex, m_category), m_image,
                                        QSize(n, m_categories));
}

void CPixmapMeter_zel7a::updateErasePixmap(QPixmap* pixmap) {
    NSGraphs::installErasePicture(this, pixmap,
                                  [this](QPainter& painter) { repaintScreenPrimitive(painter); });
}

void CPixmapMeter_zel7a::paintEvent(QPaintEvent*) {
    // An installed background already shows the picture; drawing here serves the time before there
    // is one.
    if (!NS_Utilities::backgroundPixmap(this).isNull())
        return;
    QPainter painter(this);
    repaintScreenPrimitive(painter);
}

// Off the GUI thread only the stored index is cleared; the shown one and the picture wait for a
// later call there.
void CPixmapMeter_zel7a::resetMeter() {
    m_levelIndex = 0;
    if (NS_Utilities::mainThreadRunning()) {
        m_shownIndex = 0;
        valueChange();
    }
}

void CPixmapMeter_zel7a::onlineChange(bool on) {
    if (on == m_online)
        return;
    m_online = on;
    resetMeter();
}

// Chooses the category, the other axis of the image; the level shown stays the same.
void CPixmapMeter_zel7a::setCurrentImage(int category) {
    if (category < 0 || category >= m_categories)
        return;
    m_category = category;
    valueChange();
}

void CPixmapMeter_zel7a::connectMemAPI() {
    // The table is fetched before data are requested, because process may look a level up in it
    // from another thread as soon as they flow.
    setupMeterTable();
    if (!memAPIReady() || !m_memAPI)
        return;
    if (m_bound) {
        m_meterRequest.post(this, *this, true);
        m_memAPI->MAPI_signalSlot("2onlineChanged( bool )", this, "1onlineChange( bool )", true);
    }
    resetMeter();
}

// The last picture stays on the widget; the next connectMemAPI sets it back to 0.
void CPixmapMeter_zel7a::disconnectMemAPI() {
    if (memAPIReady() && m_memAPI && m_bound) {
        m_meterRequest.post(this, *this, false);
        m_memAPI->MAPI_signalSlot("2onlineChanged( bool )", this, "1onlineChange( bool )", false);
    }
    m_bound = false;
}
