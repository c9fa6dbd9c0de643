// The library manager's tab strip: a row of fixed-width tabs drawn by the
// widget itself over a framed page area. It does not own pages: it keeps the
// index of the current tab, announces a change with aboutToShow(index)
// before and tabChanged(index) after it, and the window switches the pages
// of the QStackedWidget it put inside (which the tab widget sizes to fill its
// page area). The titles come from one ';'-separated string.
#pragma once

#include "widgets/controls/ControlsCommon.h"
#include "widgets/widgets_export.h"

#include <QColor>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

class CKNTabWidget_zel7a;

// The tab widget's own bar: its tabs carry the label "_"; the titles it draws
// come from its labels, every tab tabWidth pixels wide.
class ZEL7A_WIDGETS_EXPORT CKNTabBar : public QTabBar {
    Q_OBJECT
public:
    CKNTabBar(QWidget* owner, const char* name);
    ~CKNTabBar() override;

    const QStringList& labels() const { return m_labels; }
    int tabWidth() const { return m_tabWidth; }
    void setTabWidth(int width);
    // Removes every tab and label, then adds one tab per title.
    void setTitles(const QStringList& titles);
    // The identifier of the tab at index (-1 for none) and the index of the
    // tab with an identifier (-1 for none).
    int tabIdentifier(int index) const;
    int indexOfIdentifier(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;

private:
    QStringList m_labels;
    int m_tabWidth = 130;
    QWidget* m_owner;
};

class ZEL7A_WIDGETS_EXPORT CKNTabWidget_zel7a : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString titleString READ titleString WRITE setTitleString)
    Q_PROPERTY(int tabWidth READ tabWidth WRITE setTabWidth)
    Q_PROPERTY(QColor enblFontColor READ enblFontColor WRITE setEnblFontColor)
    Q_PROPERTY(QColor disablFontColor READ disablFontColor WRITE setDisablFontColor)
    Q_PROPERTY(bool anchor READ anchor WRITE setAnchor)
    Q_PROPERTY(int anchorMarginRight READ anchorMarginRight WRITE setAnchorMarginRight)
    Q_PROPERTY(int anchorMarginBottom READ anchorMarginBottom WRITE setAnchorMarginBottom)
    Q_PROPERTY(bool widgetStackAnchor READ widgetStackAnchor WRITE setWidgetStackAnchor)
    Q_PROPERTY(int widgetStackMarginRight READ widgetStackMarginRight WRITE setWidgetStackMarginRight)
    Q_PROPERTY(int widgetStackMarginBottom READ widgetStackMarginBottom WRITE setWidgetStackMarginBottom)
    Q_PROPERTY(QColor tabBGColour READ tabBGColour WRITE setTabBGColour)
public:
    static constexpr const char* kDefaultTitles = "INPUT;OUTPUT;INSERT;EFFECT;DIRECT OUT";

    CKNTabWidget_zel7a(QWidget* parent, const char* name);
    ~CKNTabWidget_zel7a() override;

    QString titleString() const { return m_titleString; }
    // The index of the current tab, -1 while none is current.
    int tabId() const { return m_current; }
    int tabWidth() const;
    QColor tabBGColour() const { return m_tabBGColour; }
    QColor enblFontColor() const { return m_enblFontColor; }
    QColor disablFontColor() const { return m_disablFontColor; }
    bool anchor() const { return m_anchor; }
    int anchorMarginRight() const { return m_anchorMarginRight; }
    int anchorMarginBottom() const { return m_anchorMarginBottom; }
    bool widgetStackAnchor() const { return m_widgetStackAnchor; }
    int widgetStackMarginRight() const { return m_widgetStackMarginRight; }
    int widgetStackMarginBottom() const { return m_widgetStackMarginBottom; }
    CKNTabBar* tabBar() const { return m_bar; }

    virtual void setTitleString(QString text);
    virtual void setTabWidth(int width);
    virtual void setEnblFontColor(QColor colour);
    virtual void setDisablFontColor(QColor colour);
    virtual void setAnchor(bool anchor);
    virtual void setAnchorMarginRight(int margin);
    virtual void setAnchorMarginBottom(int margin);
    virtual void setWidgetStackAnchor(bool anchor);
    virtual void setWidgetStackMarginRight(int margin);
    virtual void setWidgetStackMarginBottom(int margin);
    void setTabBGColour(QColor colour);
    // Fits the widget into its parent, keeping the anchor margins free to
    // the parent's right and bottom edges. A later resize of the parent does
    // not fit it again.
    void resizeToAncher();
    // The page stack: the first child that is a QStackedWidget, or null.
    QWidget* getChildWStack() const;

signals:
    void aboutToShow(int index);
    void tabChanged(int index);

public slots:
    void changeTab(int index);
    void changeTabWithInternalId(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitChildren();

    QColor m_enblFontColor;
    QColor m_disablFontColor;
    bool m_anchor = false;
    int m_anchorMarginRight = 10;
    int m_anchorMarginBottom = 10;
    int m_current = -1;
    CKNTabBar* m_bar = nullptr;
    QString m_titleString;
    bool m_widgetStackAnchor = false;
    int m_widgetStackMarginRight = 10;
    int m_widgetStackMarginBottom = 10;
    QColor m_tabBGColour{67, 68, 78};
    // The strip and the framed page area as drawn last: the picture of a window's whole size,
    // drawn again only when its size, pixel ratio or colours (the palette's, in the state the
    // widget is in) differ.
    NSControls::TKeptLook m_background;
};
