/*
 * Draws a row of equally wide tabs above a framed page area and keeps track of which one is
 * current. The bar leaves layout, hit testing and keys to QTabBar but paints itself, asking its
 * owner for the colours and the current index, so the widget and not the bar decides which tab
 * looks current. A click or key change runs from the bar's signals through the tab's identifier to
 * changeTab, which announces it and brings the bar into line. A resize of the widget refits the
 * bar and the page stack.
 */
#include "widgets/controls/CKNTabWidget_zel7a.h"

#include "platform/utilities/BackgroundPixmap.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPolygon>
#include <QResizeEvent>
#include <QStackedWidget>

namespace {

// chosen: the strip colour of a bar that sits in no tab widget.
const QColor kStripColour(67, 68, 78);
const QColor kOtherTabColour(49, 48, 49);
// Both paintEvents hold y coordinates written for this height: the bar's last row is 19, which is
// also where the page frame starts. A change here has to move those too.
constexpr int kBarHeight = 20;
// The smallest size a tab label is drawn at, and its margin to the outline.
constexpr int kSmallestLabelPixels = 8;
constexpr int kLabelMargin = 3;

// Shared by the tab outlines and the page frame, so the two meet in the same stroke.
QPen outlinePen() {
    QPen pen(QColor(Qt::black), 2);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

CKNTabBar::CKNTabBar(QWidget* owner, const char* name) : QTabBar(owner), m_owner(owner) {
    if (name)
        setObjectName(QLatin1String(name));
    setDrawBase(false);
    // paintEvent puts tab i at i * m_tabWidth. Expanding tabs or a scrolled bar would move
    // QTabBar's own rectangles, and clicks would land on a different tab than the one drawn there.
    setExpanding(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CKNTabBar::~CKNTabBar() = default;

// QTabBar caches its tab rectangles, so the new width alone would change the drawing but not the
// areas that take clicks. Setting the same icon size again marks that layout as stale.
void CKNTabBar::setTabWidth(int width) {
    m_tabWidth = width;
    // The tabs are laid out again at the new width.
    setIconSize(iconSize());
    updateGeometry();
    update();
}

// Adding and removing tabs makes QTabBar pick a current tab and emit currentChanged;
// setTitleString blocks the signals around this call for that reason.
void CKNTabBar::setTitles(const QStringList& titles) {
    while (count() > 0)
        removeTab(count() - 1);
    m_labels.clear();
    for (const QString& title : titles) {
        const int index = addTab(QStringLiteral("_"));
        // Identifiers are the positions at build time, counted from 0, so the -1 that
        // tabIdentifier gives for no tab matches none of them.
        setTabData(index, index);
        m_labels.append(title);
    }
}

int CKNTabBar::tabIdentifier(int index) const {
    return index >= 0 && index < count() ? tabData(index).toInt() : -1;
}

int CKNTabBar::indexOfIdentifier(int id) const {
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).toInt() == id)
            return i;
    }
    return -1;
}

QSize CKNTabBar::tabSizeHint(int) const {
    return QSize(m_tabWidth, kBarHeight);
}

// Equal to the size hint, so QTabBar cannot squeeze the tabs when the bar is too narrow for them
// all.
QSize CKNTabBar::minimumTabSizeHint(int index) const {
    return tabSizeHint(index);
}

void CKNTabBar::paintEvent(QPaintEvent*) {
    auto* tabs = qobject_cast<CKNTabWidget_zel7a*>(m_owner);
    const QColor strip = tabs ? tabs->tabBGColour() : kStripColour;
    const QColor enabledText = tabs ? tabs->enblFontColor() : palette().color(QPalette::WindowText);
    const QColor otherText = tabs ? tabs->disablFontColor() : palette().color(QPalette::Window);
    // The current tab is filled with the colour the widget gives its page area, so tab and page
    // read as one surface.
    const QColor page =
        m_owner ? m_owner->palette().color(QPalette::Window) : palette().color(QPalette::Window);
    // The bar's own current index is no substitute here: QTabBar makes its first tab current by
    // itself, while the widget may still have none (-1).
    const int current = tabs ? tabs->tabId() : currentIndex();
    const QPixmap rendered = NSControls::renderWidgetPixmap(this, [&](QPainter& painter) {
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillRect(rect(), strip);
        painter.setPen(QPen(QColor(Qt::black), 1));
        painter.drawLine(0, 18, width(), 18);
        painter.drawLine(0, 19, width(), 19);
        for (int i = 0; i < count(); ++i) {
            const int x0 = i * m_tabWidth;
            const int x1 = x0 + m_tabWidth - 1;
            const bool isCurrent = i == current;
            const int inset = isCurrent ? 0 : 4;
            // The current tab starts higher and reaches row 19, covering the line under the strip
            // so that it opens into the page; the others stop at 18. With a tab width of 130, tab
            // 1 spans x 130 to 259 and its fill 134 to 255.
            const QRect fill = isCurrent ? QRect(QPoint(x0 + 4, 2), QPoint(x1 - 4, 19))
                                         : QRect(QPoint(x0 + 4, 6), QPoint(x1 - 4, 18));
            painter.fillRect(fill, isCurrent ? page : kOtherTabColour);
            painter.setPen(isCurrent ? enabledText : otherText);
            // The label area starts 4 pixels below the inset and ends with the fill: rows 4 to 19
            // on the current tab, 8 to 18 on the others.
            const QRect textRect(fill.left(), inset + 4, fill.width(), fill.bottom() - inset - 4 + 1);
            // A label wider than its tab (the fonts standing in for the
            // console's are wider) is drawn smaller, keeping a margin to the
            // tab's outline on both sides.
            const QString label = m_labels.value(i);
            // At a tab width of 130 the fill is 122 pixels wide, which leaves 116 for the label.
            // The size drops from 11 one pixel at a time and stops at 8 even if the label is still
            // too wide.
            QFont fitted = font;
            while (fitted.pixelSize() > kSmallestLabelPixels &&
                   QFontMetrics(fitted).horizontalAdvance(label) > textRect.width() - 2 * kLabelMargin)
                fitted.setPixelSize(fitted.pixelSize() - 1);
            painter.setFont(fitted);
            painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, label);
            painter.setFont(font);
            painter.setPen(outlinePen());
            painter.setBrush(Qt::NoBrush);
            const QPoint outline[] = {{x0 + 3, 19},        {x0 + 3, inset + 4}, {x0 + 6, inset + 1},
                                      {x1 - 6, inset + 1}, {x1 - 3, inset + 4}, {x1 - 3, 19}};
            painter.drawPolyline(outline, 6);
        }
    });
    QPainter(this).drawPixmap(0, 0, rendered);
}

// The two text colours are taken from the palette once, here; a later palette change does not
// alter them.
CKNTabWidget_zel7a::CKNTabWidget_zel7a(QWidget* parent, const char* name)
    : QWidget(parent), m_enblFontColor(palette().color(QPalette::WindowText)),
      m_disablFontColor(palette().color(QPalette::Window)) {
    if (name)
        setObjectName(QLatin1String(name));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_bar = new CKNTabBar(this, "tabBar");
    m_bar->move(5, 0);
    m_bar->resize(width(), kBarHeight);
    m_titleString = QString::fromLatin1(kDefaultTitles);
    // Runs before the connections below exist, and as a virtual call in a constructor it reaches
    // this class's version, not an override.
    setTitleString(m_titleString);
    // A click on a tab, also on the tab the bar holds as its own current one
    // while the widget has none, and the bar's keyboard changes.
    connect(m_bar, &QTabBar::tabBarClicked, this,
            [this](int index) { changeTabWithInternalId(m_bar->tabIdentifier(index)); });
    connect(m_bar, &QTabBar::currentChanged, this,
            [this](int index) { changeTabWithInternalId(m_bar->tabIdentifier(index)); });
}

CKNTabWidget_zel7a::~CKNTabWidget_zel7a() {
    // Deleted while this object is still whole. Left to QWidget's destructor, the bar would
    // outlive the members that its connected lambdas use.
    delete m_bar;
}

int CKNTabWidget_zel7a::tabWidth() const {
    return m_bar->tabWidth();
}

void CKNTabWidget_zel7a::setTitleString(QString text) {
    m_titleString = text;
    // Empty parts make no tab: "A;;B" gives two tabs, with indices 0 and 1.
    const QStringList titles = text.split(u';', Qt::SkipEmptyParts);
    // Rebuilding the tabs moves the bar's own current tab; that is no change
    // of the widget's.
    const bool blocked = m_bar->blockSignals(true);
    m_bar->setTitles(titles);
    if (m_current >= 0 && m_current < m_bar->count())
        m_bar->setCurrentIndex(m_current);
    m_bar->blockSignals(blocked);
    m_bar->update();
}

// A handler of aboutToShow still reads the old index from tabId(), one of tabChanged the new.
// m_current is set before the bar is moved because setCurrentIndex emits currentChanged, which
// leads back here; the equal index then ends the second call, so each change is announced once.
void CKNTabWidget_zel7a::changeTab(int index) {
    if (index == m_current)
        return;
    emit aboutToShow(index);
    m_current = index;
    m_bar->setCurrentIndex(index);
    m_bar->update();
    update();
    emit tabChanged(index);
}

// An identifier without a tab is ignored, such as the -1 that results from a click beside the
// tabs.
void CKNTabWidget_zel7a::changeTabWithInternalId(int id) {
    const int index = m_bar->indexOfIdentifier(id);
    if (index >= 0)
        changeTab(index);
}

void CKNTabWidget_zel7a::setTabWidth(int width) {
    m_bar->setTabWidth(width);
}
void CKNTabWidget_zel7a::setEnblFontColor(QColor colour) {
    // Only the bar draws with this colour and it asks for it at each paint, so repainting the bar
    // is enough.
    m_enblFontColor = colour;
    m_bar->update();
}
void CKNTabWidget_zel7a::setDisablFontColor(QColor colour) {
    m_disablFontColor = colour;
    m_bar->update();
}
void CKNTabWidget_zel7a::setTabBGColour(QColor colour) {
    m_tabBGColour = colour;
    m_bar->update();
}

void CKNTabWidget_zel7a::setAnchor(bool anchor) {
    m_anchor = anchor;
    resizeToAncher();
}
void CKNTabWidget_zel7a::setAnchorMarginRight(int margin) {
    m_anchorMarginRight = margin;
    resizeToAncher();
}
void CKNTabWidget_zel7a::setAnchorMarginBottom(int margin) {
    m_anchorMarginBottom = margin;
    resizeToAncher();
}
void CKNTabWidget_zel7a::setWidgetStackAnchor(bool anchor) {
    m_widgetStackAnchor = anchor;
    fitChildren();
}
void CKNTabWidget_zel7a::setWidgetStackMarginRight(int margin) {
    m_widgetStackMarginRight = margin;
    fitChildren();
}
void CKNTabWidget_zel7a::setWidgetStackMarginBottom(int margin) {
    m_widgetStackMarginBottom = margin;
    fitChildren();
}

// Without a parent the size stays as it is. In a parent 800 pixels wide, a widget at x 20 with the
// default margin of 10 becomes 770 wide.
void CKNTabWidget_zel7a::resizeToAncher() {
    // chosen: the widget fits itself whether or not the anchor flag is set
    // (the window that uses the margins sets it anyway).
    if (QWidget* parent = parentWidget())
        resize(parent->width() - x() - m_anchorMarginRight, parent->height() - y() - m_anchorMarginBottom);
}

// Looks at direct children only, so a stack nested inside a page is not taken for the page stack.
QWidget* CKNTabWidget_zel7a::getChildWStack() const {
    for (QObject* child : children()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(child))
            return stack;
    }
    return nullptr;
}

// The bar sits at x 5, so taking 10 off the width leaves 5 pixels free on each side. The stack
// keeps its position and only its size follows; one put inside later is fitted at the next resize
// or stack setting.
void CKNTabWidget_zel7a::fitChildren() {
    m_bar->resize(width() - 10, kBarHeight);
    m_bar->update();
    // chosen: the page stack is fitted whether or not its anchor flag is set.
    if (QWidget* stack = getChildWStack())
        stack->resize(width() - stack->x() - m_widgetStackMarginRight,
                      height() - stack->y() - m_widgetStackMarginBottom);
}

void CKNTabWidget_zel7a::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitChildren();
}

void CKNTabWidget_zel7a::paintEvent(QPaintEvent* event) {
    const int w = width();
    const int h = height();
    const QColor page = palette().color(QPalette::Window);
    // The key has to name everything the lambda below draws from. A new colour or measure used
    // there but left out here would keep showing the old picture.
    NSControls::LookKey key;
    key.kind = "CKNTabWidget_zel7a";
    key.size = size();
    key.ratio = devicePixelRatioF();
    key.colours[0] = m_tabBGColour.rgba();
    key.colours[1] = page.rgba();
    const QPixmap& picture = m_background.picture(this, key, [&](QPainter& painter) {
        painter.fillRect(rect(), m_tabBGColour);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(outlinePen());
        painter.setBrush(page);
        // An eight-point frame with its corners cut by 2 pixels. Its sides lie at x 1 and w - 2,
        // so the 2 pixel pen, centred on them, stays inside the widget.
        const QPoint frame[] = {{3, 19},        {w - 4, 19}, {w - 2, 21}, {w - 2, h - 4},
                                {w - 4, h - 2}, {3, h - 2},  {1, h - 4},  {1, 21}};
        painter.drawPolygon(frame, 8);
    });
    // The page stack covers most of the page area: what is left to paint is its frame.
    QPainter painter(this);
    NS_Utilities::drawPixmapIn(painter, event->region(), picture);
}
