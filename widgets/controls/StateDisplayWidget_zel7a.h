// Two image widgets that show one row of a combined image (equally tall
// images stacked in one pixmap).
//
// StateDisplayWidget_zel7a is bound to one parameter and shows the row of
// its value: the value itself (negative values row 0), or with booleanLogic
// row 1 when the value equals cmpValue and row 0 otherwise; always limited
// to the rows there are. It never writes on its own; setValueFromData
// writes a value (nothing while its binding is silent), and a left click
// reports the strip it shows (clicked(channel + channel offset)).
//
// CPixmapSwitcher_zel7a is not bound. It shows one of its rows by index,
// steps to the next, shows and hides itself, and in tab mode picks the row
// from where a tab strip inside it is clicked.
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QFrame>
#include <QLabel>

class ZEL7A_WIDGETS_EXPORT StateDisplayWidget_zel7a : public QFrame, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(bool booleanLogic READ booleanLogic WRITE setBooleanLogic)
    Q_PROPERTY(int cmpValue READ cmpValue WRITE setCmpValue)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
public:
    // Matches no real value, so that the first value is always shown.
    static constexpr int kNoValue = int(0x80000001);

    StateDisplayWidget_zel7a(QWidget* parent, const char* name);
    ~StateDisplayWidget_zel7a() override;

    bool booleanLogic() const { return m_booleanLogic; }
    int cmpValue() const { return m_cmpValue; }
    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_nSubImages; }
    int value() const { return m_value; }
    // The row shown for value v.
    int pixmapId(int v) const;
    // The rendered look (tests read it).
    QPixmap look() const;
    // Takes pixmap as the look; null: the look is drawn again from the
    // value when it is next shown.
    void updateErasePixmap(QPixmap* pixmap);

    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setValue(int v);
    void setValueFromData(int v);
    void setBooleanLogic(bool on) { m_booleanLogic = on; }
    void setCmpValue(int v) { m_cmpValue = v; }
    void setCombinedImage(const QPixmap& image) { m_image = image; }
    void setnSubImages(int n) { m_nSubImages = quint8(n); }

signals:
    void clicked(int strip);

protected:
    bool event(QEvent* event) override;
    void polish();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void repaintScreenPrimitive(QPainter& painter) const;
    int rows() const { return qMax(1, int(m_nSubImages)); }

    int m_cmpValue = 0;
    bool m_booleanLogic = false;
    quint8 m_nSubImages = 1;
    QPixmap m_image;
    // Drawn when shown: a window sets a display's value several times as it
    // opens, before its first paint.
    mutable NSControls::TKeptLook m_look;
    int m_value = kNoValue;
    bool m_pressed = false;
};

class ZEL7A_WIDGETS_EXPORT CPixmapSwitcher_zel7a : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(bool usesPalleteBitmap READ usesPalleteBitmap WRITE setUsesPalleteBitmap)
    Q_PROPERTY(bool tabbed READ tabbed WRITE setTabbed)
    Q_PROPERTY(QRect tabArea READ tabArea WRITE setTabArea)
public:
    CPixmapSwitcher_zel7a(QWidget* parent, const char* name);
    ~CPixmapSwitcher_zel7a() override;

    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_nSubImages; }
    int nImageCategories() const { return m_nCategories; }
    bool usesPalleteBitmap() const { return m_usesBackground; }
    bool tabbed() const { return m_tabbed; }
    QRect tabArea() const { return m_tabArea; }
    int getCurrentImageID() const { return m_current; }
    void adjustParams() { updateDimensions(); }

public slots:
    void setCombinedImage(const QPixmap& image);
    void setnSubImages(int n);
    void setnImageCategories(int n);
    void setUsesPalleteBitmap(bool on);
    void setTabArea(const QRect& area) { m_tabArea = area; }
    void setTabbed(bool on) { m_tabbed = on; }
    void setCurrentImage(int n);
    void toggleImage();
    void toggleVisible();
    void updateDimensions();

signals:
    void indexChanged(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Rows and columns, counted as at least 1.
    int rows() const { return qMax(1, m_nSubImages); }
    int columns() const { return qMax(1, m_nCategories); }

    QPixmap m_image;
    int m_current = 0;
    int m_nSubImages = 1;
    int m_nCategories = 1;
    bool m_usesBackground = false;
    bool m_tabbed = false;
    QRect m_tabArea;
};
