// The aux sends of one channel strip in one widget: a column of thin bars,
// one per send, each as long as the send's level, over a background picture.
// Each bar is a CAuxChild_zel7a, an object (no widget) bound to the send's
// level that also watches the send's on/off and pre/post parameters.
// Dragging on a bar sets the level; a click in the switch zone left of a bar
// switches the send on or off, with one undo step. Sends come in layers of
// four that the strip window collapses and expands: the composite hides their
// bars, cuts their bands out of the background and shrinks to fit.
//
// The composite observes nothing itself; its sends do. The memory API's event
// filter acts on the send under the pointer (realMemoryProxy): a press on a
// bar records that send's undo step, a Control-click resets it.
//
// Where the send's state parameters lie, by addressing mode (element,
// parameter and channel of the send's level):
//   eInputs: on/off parameter - 2, pre/post parameter - 1 (pre when 1);
//   eMix, eMatrix: on/off element - 2, pre/post element - 1, parameter 0
//   (pre when value & 3 == 2). eMatrix writes send numbers as two hex digits.
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QVarLengthArray>
#include <QWidget>
#include <memory>

class QTimer;

class CCompositeAux_zel7a;
class CAuxChild_zel7a;
using CAuxChild = CAuxChild_zel7a;
using CCompositeAux = CCompositeAux_zel7a;

class ZEL7A_WIDGETS_EXPORT CAuxChild_zel7a : public QObject, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    // The level a fixed send shows.
    static constexpr int kFixedLevel = 823;

    explicit CAuxChild_zel7a(CCompositeAux_zel7a* parent);
    ~CAuxChild_zel7a() override;

    CCompositeAux_zel7a* composite() const;
    void SetValue(int value);
    void SetFixed(bool fixed);
    // 0 off post, 1 off pre, 2 on post (and unbound), 3 on pre, read from
    // memory now.
    int getSelectorState() const;
    // The state the bar shows (-1 until first computed).
    int shownState() const { return m_state; }
    int value() const { return m_value; }
    bool isFixed() const { return m_fixed; }
    bool isHidden() const { return m_hidden; }
    bool isPressed() const { return m_pressed; }
    QRect rect() const { return m_rect; }
    int ValueFromPosition(int x);
    int PositionFromValue(int value);
    void paintEventPrimitive(QPainter& painter);
    // The composite hands these the presses on the send's bar.
    void mousePressEvent(QMouseEvent* event);
    void mouseMoveEvent(QMouseEvent* event);
    void mouseReleaseEvent(QMouseEvent* event);
    // The addresses of the send's on/off and pre/post parameters.
    IMemAPI::TSingleBaseAddress onOffAddress() const;
    IMemAPI::TSingleBaseAddress prePostAddress() const;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;

private:
    friend class CCompositeAux_zel7a;
    // The level's limits (0, 0 while the address is not ready).
    void limits(int& minimum, int& maximum) const;
    // The bar length of a level for a full bar of full pixels.
    int position(int value, int full) const;

    // The column that made the send, while it is still its parent.
    CCompositeAux_zel7a* const m_owner;
    QRect m_rect;
    int m_value = 0;
    int m_state = -1;
    bool m_pressed = false;
    bool m_hidden = false;
    bool m_fixed = false;
    // The observer keys registered (level, on/off, pre/post), none while unbound: held in place, as
    // a window binds more than a thousand sends each time it opens.
    QVarLengthArray<quint32, 3> m_keys;
    // The level's limits as last read, and for which address.
    mutable int m_min = 0, m_max = 0;
    mutable quint32 m_limitsKey = 0;
    mutable bool m_limitsRead = false;
};

class ZEL7A_WIDGETS_EXPORT CCompositeAux_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QPixmap thumbImage READ thumbImage WRITE setThumbImage)
    Q_PROPERTY(QPixmap offPreFader READ offPreFader WRITE setOffPreFader)
    Q_PROPERTY(QPixmap onPreFader READ onPreFader WRITE setOnPreFader)
    Q_PROPERTY(QPixmap offPostFader READ offPostFader WRITE setOffPostFader)
    Q_PROPERTY(QPixmap thumbNailPostImage READ thumbNailPostImage WRITE setThumbNailPostImage)
    Q_PROPERTY(QPixmap thumbNailPreImage READ thumbNailPreImage WRITE setThumbNailPreImage)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(int numChildren READ numChildren WRITE setNumChildren)
    Q_PROPERTY(QString headerList READ headerList WRITE setHeaderList)
    Q_PROPERTY(int separation READ separation WRITE setSeparation)
    Q_PROPERTY(int margin READ margin WRITE setMargin)
    Q_PROPERTY(int childIndexStart READ childIndexStart WRITE setChildIndexStart)
    Q_PROPERTY(QString layerList READ layerList WRITE setLayerList)
    Q_PROPERTY(int headerHeight READ headerHeight WRITE setHeaderHeight)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(EAddressingMode addrMode READ addrMode WRITE setAddrMode)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    enum EAddressingMode { eMix = 0, eInputs = 1, eMatrix = 2 };
    Q_ENUM(EAddressingMode)
    // What the header and layer bands are drawn from.
    struct BandsKey;

    CCompositeAux_zel7a(QWidget* parent, const char* name);
    ~CCompositeAux_zel7a() override;

    QPixmap thumbImage() const { return m_images[2]; }
    QPixmap offPreFader() const { return m_images[1]; }
    QPixmap onPreFader() const { return m_images[3]; }
    QPixmap offPostFader() const { return m_images[0]; }
    QPixmap thumbNailPostImage() const { return m_tipPost; }
    QPixmap thumbNailPreImage() const { return m_tipPre; }
    int tableId() const { return m_tableId; }
    int numChildren() const { return m_numChildren; }
    QString headerList() const { return m_headerText; }
    int separation() const { return m_separation; }
    int margin() const { return m_margin; }
    int childIndexStart() const { return m_childIndexStart; }
    QString layerList() const { return m_layerText; }
    int headerHeight() const { return m_headerHeight; }
    QPixmap pixmap() const { return m_pixmap; }
    EAddressingMode addrMode() const { return m_addrMode; }
    quint8 layerMask() const { return m_layerMask; }
    const QList<int>& headerGaps() const { return m_headerGaps; }
    const QList<int>& layerHeights() const { return m_layerHeights; }

    // The send children in order.
    const QList<CAuxChild_zel7a*>& sends() const { return m_sends; }
    CAuxChild_zel7a* send(int index) const { return m_sends.value(index); }
    // The bar image of a state (2 for states out of range) and the tip image
    // that goes with it.
    QPixmap barImage(int state) const;
    QPixmap tipImage(int state) const;
    // Backgrounds built since construction (change bursts coalesce) and the
    // one shown.
    int backgroundBuilds() const { return m_backgroundBuilds; }
    QPixmap background() const;

    void requestLayout();
    void requestUpdate();
    int calcHeight() const;
    bool layerCollapsed(int layer) const;
    int available() const;
    // Brings the background up to date: only the bars whose length or
    // state changed are drawn again, over the bands kept apart (the whole
    // picture when bands, bars, layout or size changed). A column not shown,
    // or not painted since it was shown, builds it at its next paint.
    void updateErasePixmap(QPixmap* given);
    // The whole picture, bands then bars, drawn with painter.
    void repaintScreenPrimitive(QPainter& painter);
    // The send whose bar is under the event, or null: window-level copy,
    // paste and reset act on it.
    TMemProxy_zel7a* realMemoryProxy(QMouseEvent* event) override;
    virtual void parseSymbolicAddress();

    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

signals:
    void alternativeDisplayBegin();
    void alternativeDisplayEnd();
    void textualValueChange(const QString& text);
    void layerChanged(quint8 mask);
    void layerMoved(int y);

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void applyConnection(int channel) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setThumbImage(const QPixmap& image);
    void setOffPreFader(const QPixmap& image);
    void setOnPreFader(const QPixmap& image);
    void setOffPostFader(const QPixmap& image);
    void setThumbNailPostImage(const QPixmap& image);
    void setThumbNailPreImage(const QPixmap& image);
    void setTableId(int id);
    void setNumChildren(int count);
    void setHeaderList(const QString& text);
    void setSeparation(int separation);
    void setMargin(int margin);
    void setChildIndexStart(int start);
    void setLayerList(const QString& text);
    bool hasLayering() const;
    void setHeaderHeight(int height);
    void setPixmap(const QPixmap& pixmap);
    void setAddrMode(EAddressingMode mode);
    void forceAnUpdate();
    void ylayout();
    void setLayerCollapsed(quint8 mask);
    void setLayerMoved(int y);
    void setFixed(bool fixed, int first);
    void setFixed(bool fixed, int first, int count);
    void valueChange(int value, CAuxChild* send);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CAuxChild_zel7a;
    struct Hit {
        CAuxChild_zel7a* send = nullptr;
        bool zone = false;
    };
    Hit hitTest(const QPoint& at) const;
    // The header and the bands of the expanded layers.
    void paintBands(QPainter& painter);
    // What the background's rebuild keeps between rebuilds.
    struct Canvas;
    // Builds the background now; answers the part of the widget it changed.
    QRect buildPicture();
    // What the bands are drawn from, as it holds now.
    BandsKey bandsKey() const;
    void placeSends();
    // The bands for key, drawn or kept from a column that drew them; held is the column's hold on
    // them, kept while it shows them.
    QImage bands(const BandsKey& key, NS_Utilities::KeptHold& held);
    void rebuildAll(Canvas& canvas, int full);
    QRect rebuildChanged(Canvas& canvas, int full);
    // Forgets what the background's bars were drawn from: the next rebuild
    // draws the whole picture.
    void redrawAll();
    // Items of text split at ';' (empty ones dropped), read as decimal.
    static QList<int> numbers(const QString& text);

    QPixmap m_images[4];
    QPixmap m_tipPost, m_tipPre;
    QPixmap m_pixmap;
    int m_tableId = 5;
    int m_margin = 10;
    int m_separation = 8;
    // chosen: no header until the window sets its height.
    quint8 m_headerHeight = 0;
    quint8 m_numChildren = 0;
    quint8 m_childIndexStart = 1;
    EAddressingMode m_addrMode = eMix;
    QList<int> m_headerGaps;
    QList<int> m_layerHeights;
    quint8 m_layerMask = 0xFF;
    Hit m_press;
    quint16 m_layoutRequests = 0;
    quint16 m_repaintRequests = 0;
    QString m_headerText, m_layerText;
    QString m_template;
    QList<CAuxChild_zel7a*> m_sends;
    int m_backgroundBuilds = 0;
    // What the widget shows (bands and bars, rebuilt by updateErasePixmap)
    // and what it is made from.
    std::unique_ptr<Canvas> m_canvas;
    // Single shot: the coalesced layout and background rebuild.
    QTimer* m_layoutTimer = nullptr;
    QTimer* m_repaintTimer = nullptr;
};
