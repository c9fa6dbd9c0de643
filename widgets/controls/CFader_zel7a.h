// The channel fader: a vertical slider bound to one parameter (see
// ControlsCommon.h for the protocol). Its handle is a thumb image (one
// column, nSubImages rows, the last the disabled handle) over a background
// image; its positions follow the console's fader law when the memory API
// has one for the parameter, and it emits the value text of its position.
#pragma once

#include "widgets/controls/CSlider_zel7a.h"

#include <QColor>
#include <QPixmap>

class ZEL7A_WIDGETS_EXPORT CFader_zel7a : public CSlider_zel7a, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages DESIGNABLE false)
    Q_PROPERTY(QPixmap thumbImage READ thumbImage WRITE setThumbImage)
    Q_PROPERTY(bool flipValues READ flipValues WRITE setFlipValues)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
public:
    CFader_zel7a(QWidget* parent, const char* name);
    ~CFader_zel7a() override;

    int nSubImages() const { return m_nSubImages; }
    QPixmap thumbImage() const { return m_thumb; }
    bool flipValues() const { return m_flip; }
    int tableId() const override { return m_tableId; }
    QColor focusColor() const { return QColor(); }
    bool numberToolTip() const { return m_numberToolTip; }
    QPixmap pixmap() const { return m_pixmap; }
    bool usesDisabledImage() const { return m_useDisabledImage; }

    int applyFlipedTransformation(int v, int lo, int hi) const override;
    QRect sliderRect() const override;
    int getSlideLength() const override;
    int getSlideThickness() const override;
    int available() const override;
    int positionFromValue(int v) const override;
    int valueFromPosition(int p) const override;
    QSize sizeHint() const override;

    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;
    // With a pixmap that pixmap becomes the background; without one the
    // fader is rendered into its background when it is next painted or read
    // (a value change costs no rendering until the fader is shown).
    void updateErasePixmap(QPixmap* pixmap);
    // The rendered background (tests and benchmarks read it).
    QPixmap background();

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setThumbImage(const QPixmap& image);
    void setFlipValues(bool on);
    void setTableId(int id);
    void setFocusColor(const QColor&) {}
    void setNumberToolTip(bool on);
    void setnSubImages(int n);
    void useDisabledImage(bool on);
    void emit_textualValueChange();
    void acceptNum(double number);
    void setPixmap(const QPixmap& pixmap);

signals:
    void textualValueChange(const QString&);

protected:
    bool event(QEvent* event) override;
    void valueChange() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool boundSlider() const override { return true; }
    void drawSlider(QPainter& painter) override;
    void repaintScreenPrimitive(QPainter& painter) const;

private:
    bool lawReady() const { return m_memAPI && m_bound && memAPIReady(); }
    QSize thumbCell() const;

    QPixmap m_thumb;
    QPixmap m_pixmap;
    QPixmap m_background;
    bool m_backgroundStale = false;
    int m_tableId = 5;
    int m_nSubImages = 1;
    bool m_flip = false;
    bool m_useDisabledImage = false;
    bool m_numberToolTip = false;
    bool m_textDeferred = false;
    bool m_textOwed = false;
};
