/*
 * Composes a column of lamps into one pixmap: the unlit image with bands of the lit image laid
 * over it. The settings live in a reference-counted block, m_pd, which may be exchanged for a
 * shared one when the widget is polished. Memory notifications enter through process, which runs
 * reCalc; that reads the bits through lampLit and word and leaves the picture in m_composed for
 * paintEvent. Layout setters go through sortGroups, which ends in reCalc, while the image setters
 * call reCalc directly.
 */
#include "widgets/controls/CStateDisplayMulti_zel7a.h"

#include "platform/utilities/NS_Utilities.h"

#include <QPainter>
#include <QVarLengthArray>

// The block owns the address array, so widgets sharing the block also share the resolved
// addresses.
CStateDisplayMulti_zel7a::CStateDisplayMulti_PD::~CStateDisplayMulti_PD() {
    delete[] ranges.addresses;
}

CStateDisplayMulti_zel7a::CStateDisplayMulti_zel7a(QWidget* parent, const char* name)
    : QWidget(parent), m_pd(new CStateDisplayMulti_PD) {
    if (name)
        setObjectName(QLatin1String(name));
    // The cache key is the name given at construction; a later change of object name does not
    // alter it, and an empty key keeps the settings private.
    m_pd->m_key = objectName();
    element = parameter = channel = -1;
}

CStateDisplayMulti_zel7a::~CStateDisplayMulti_zel7a() {
    // The binding goes first because disconnectMemAPI still reads the address list in m_pd.
    releaseBinding();
    TCachedData::release(m_pd);
}

ZEL7A_CONTROL_FORWARDS_BINDING(CStateDisplayMulti_zel7a)

void CStateDisplayMulti_zel7a::setXtraInfo(const QString& text) {
    if (text == m_pd->xtraInfo)
        return;
    m_pd->xtraInfo = text;
    // The old addresses belong to the old text. Resetting the list puts its count back to 0, which
    // is what lets parseXtraInfo resolve the new text.
    delete[] m_pd->ranges.addresses;
    m_pd->ranges = IMemAPI::TAddressList();
}

void CStateDisplayMulti_zel7a::parseXtraInfo() {
    // A nonzero count means the text is already resolved, so reCalc can call this on every pass
    // without repeating the lookup.
    if (m_pd->ranges.count == 0 && m_memAPI && !m_pd->xtraInfo.isEmpty())
        m_memAPI->MAPI_resolveNamedAddress(&m_pd->ranges, m_pd->xtraInfo);
}

QList<quint32> CStateDisplayMulti_zel7a::extraKeys() const {
    QList<quint32> keys;
    for (quint32 i = 0; i < m_pd->ranges.count && m_pd->ranges.addresses; ++i) {
        const IMemAPI::TSingleAddress& range = m_pd->ranges.addresses[i];
        // An entry with a negative element or parameter gets no observer; word reads the same
        // entry as 0.
        if (range.element >= 0 && range.parameter >= 0)
            keys.append(observerKey(range.element, range.parameter, channel));
    }
    return keys;
}

void CStateDisplayMulti_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
    // The ranges must be resolved before extraKeys runs, since it builds its keys from them.
    parseXtraInfo();
    for (quint32 key : extraKeys())
        m_memAPI->MAPI_registerObserver(this, key, nullptr);
}

void CStateDisplayMulti_zel7a::disconnectMemAPI() {
    if (m_memAPI && m_bound && memAPIReady()) {
        m_memAPI->MAPI_unregisterObserver(this, memAPIKey());
        // The keys are computed afresh from the ranges and the channel, so both must still hold
        // what they held at registration.
        for (quint32 key : extraKeys())
            m_memAPI->MAPI_unregisterObserver(this, key);
    }
    m_bound = false;
}

void CStateDisplayMulti_zel7a::process(const quint8*, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    // Pixmaps and widgets may be touched only on the GUI thread, so a call from elsewhere is
    // turned into a posted event and ends here.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (op == kProcessCopy)
        return;
    reCalc();
    update();
}

// Pairs the two semicolon lists by position into a map from lamp index to y. Groups "0;6" with
// starts "0;70" put lamp 0 at 0 and lamp 6 at 70; the lamps between follow at band height.
void CStateDisplayMulti_zel7a::sortGroups() {
    CStateDisplayMulti_PD& pd = *m_pd;
    pd.groupStarts.clear();
    if (pd.total != 0 && !pd.itemStarts.isEmpty() && !pd.itemGroups.isEmpty()) {
        const QStringList groups = pd.itemGroups.split(u';', Qt::SkipEmptyParts);
        const QStringList starts = pd.itemStarts.split(u';', Qt::SkipEmptyParts);
        // Lists of unequal length are ignored as a whole, which leaves one unbroken column from y
        // 0.
        if (groups.size() == starts.size() && !groups.isEmpty()) {
            for (qsizetype j = 0; j < groups.size(); ++j)
                pd.groupStarts.insert(groups[j].trimmed().toInt(), starts[j].trimmed().toInt());
        }
    }
    // reCalc adds a band height for each lamp without an entry, so lamp 0 needs one or the column
    // would begin one band too low.
    if (!pd.groupStarts.contains(0))
        pd.groupStarts.insert(0, 0);
    reCalc();
}

// Walks from lamp 0 because a lamp without its own start depends on the one before. With 10-pixel
// bands and lamp 6 starting at 70, lamp 8 is at 90.
int CStateDisplayMulti_zel7a::lampTop(int lamp) const {
    const CStateDisplayMulti_PD& pd = *m_pd;
    const int h = pd.imageHeight != 0
                      ? pd.imageHeight
                      : (pd.total > 0 ? NSControls::logicalSize(pd.on).height() / pd.total : 0);
    int y = 0;
    for (int i = 0; i <= lamp; ++i) {
        const auto start = pd.groupStarts.constFind(i);
        y = start != pd.groupStarts.cend() ? start.value() : (i == 0 ? 0 : y + h);
    }
    return y;
}

int CStateDisplayMulti_zel7a::word(int range) const {
    if (!m_memAPI)
        return 0;
    if (range < 0)
        return m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
    if (quint32(range) >= m_pd->ranges.count || !m_pd->ranges.addresses)
        return 0;
    const IMemAPI::TSingleAddress& address = m_pd->ranges.addresses[range];
    if (address.element < 0 || address.parameter < 0)
        return 0;
    return m_memAPI->MAPI_getValue(address.element, address.parameter, channel, false, nullptr);
}

bool CStateDisplayMulti_zel7a::lampLit(int lamp) const {
    // With other than 18 lamps, lamp 0 has k = 6 and reads bit 6 of the own word, while lamp 2 has
    // k = 8 and reads bit 0 of the first extra word.
    const int k = lamp + (m_pd->total == 18 ? 0 : 6);
    if (k <= 7)
        return (word(-1) >> k) & 1;
    if (k <= 15)
        return (word(0) >> (k - 8)) & 1;
    if (k == 16)
        return word(1) & 1;
    if (k == 17)
        return word(2) & 1;
    // The bound on k keeps the shift count below the 32 bits of the word; lamps past it stay dark.
    return k - 18 < 32 && ((word(3) >> (k - 18)) & 1);
}

void CStateDisplayMulti_zel7a::reCalc() {
    CStateDisplayMulti_PD& pd = *m_pd;
    // Until both images are set, agree in size and have a lamp count, the previous picture stays.
    if (!m_memAPI || pd.total <= 0 || pd.on.width() == 0 || pd.off.width() == 0 ||
        pd.on.size() != pd.off.size())
        return;
    const QSize size = NSControls::logicalSize(pd.off);
    const int h = pd.imageHeight != 0 ? pd.imageHeight : size.height() / pd.total;
    setFixedSize(size);
    parseXtraInfo();
    // The lamps lit first: with none (a console at rest) the picture is the unlit one itself, shared.
    QVarLengthArray<int, 32> litTops;
    int y = 0;
    for (int i = 0; i < pd.total; ++i) {
        const auto start = pd.groupStarts.constFind(i);
        y = start != pd.groupStarts.cend() ? start.value() : y + h;
        if (lampLit(i))
            litTops.append(y);
    }
    if (litTops.isEmpty()) {
        m_composed = pd.off;
    } else {
        // Painting goes to a copy so that the unlit image, possibly shared with other widgets,
        // stays unchanged.
        m_composed = pd.off.copy();
        const qreal ratio = pd.on.devicePixelRatio();
        QPainter painter(&m_composed);
        for (int top : litTops) {
            const QRectF band(0, top, size.width(), h);
            // The target is in logical units and the source in device pixels: at ratio 2 a band at
            // 70 of height 10 is read from 140 with height 20.
            painter.drawPixmap(band, pd.on, QRectF(0, top * ratio, size.width() * ratio, h * ratio));
        }
    }
    update();
}

void CStateDisplayMulti_zel7a::setImgOnList(const QPixmap& image) {
    m_pd->on = image;
    // The size is set here too, since reCalc returns early while the other image is absent.
    setFixedSize(NSControls::logicalSize(image));
    reCalc();
}

void CStateDisplayMulti_zel7a::setImgOffList(const QPixmap& image) {
    m_pd->off = image;
    setFixedSize(NSControls::logicalSize(image));
    reCalc();
}

void CStateDisplayMulti_zel7a::setTtlNumber(int n) {
    m_pd->total = n;
    sortGroups();
}
void CStateDisplayMulti_zel7a::setItemGroups(const QString& text) {
    m_pd->itemGroups = text;
    sortGroups();
}
void CStateDisplayMulti_zel7a::setItemStarts(const QString& text) {
    m_pd->itemStarts = text;
    sortGroups();
}
void CStateDisplayMulti_zel7a::setImageHeight(int h) {
    if (h == m_pd->imageHeight)
        return;
    m_pd->imageHeight = h;
    sortGroups();
}

bool CStateDisplayMulti_zel7a::event(QEvent* e) {
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::Polish && !m_polished) {
        m_polished = true;
        // Only a block not yet in the cache, with a name, is offered to the server, and m_pd then
        // points to whichever block the server returns.
        if (m_pd->m_refCount == 0 && !m_pd->m_key.isEmpty()) {
            if (TCacheServer* server = TCacheServer::findCacheServer(parentWidget(), nullptr))
                m_pd = static_cast<CStateDisplayMulti_PD*>(
                    TCacheServer::getCachedData(server, m_pd->m_key, m_pd));
        }
    }
    return result;
}

void CStateDisplayMulti_zel7a::paintEvent(QPaintEvent*) {
    if (m_composed.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_composed);
}
