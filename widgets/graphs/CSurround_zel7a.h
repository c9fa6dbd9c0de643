// The surround pan pad: a puck dragged over a pad sets a left-right (x) and a
// front-rear (y) position, each −63 … 63, written to two parameters of the
// bound element: parameters 6 and 7 as x and −y for an input channel
// (InChSurr), the bound parameter p and p + 1 as x + 63 and y + 63 for an
// effect (FxSurr). A fading trail of earlier puck positions follows a move.
// The pad reports its position as a point and as text ("L20 F10").
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QVector>
#include <QWidget>

class ZEL7A_WIDGETS_EXPORT CSurround_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
public:
    enum surrKind { InChSurr = 0, FxSurr = 1 };
    Q_ENUM(surrKind)
    Q_PROPERTY(QPixmap m_imageBgnd READ pixmapBgnd WRITE setPixmapBgnd)
    Q_PROPERTY(QPixmap m_imageMain READ pixmapMain WRITE setPixmapMain)
    Q_PROPERTY(QPixmap m_imageGhst READ pixmapGhst WRITE setPixmapGhst)
    Q_PROPERTY(int m_maxGhosts READ ghosts WRITE setGhosts)
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(surrKind surroundKind READ surroundKind WRITE setSurroundKind)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
public:
    CSurround_zel7a(QWidget* parent, const char* name);
    ~CSurround_zel7a() override;

    QPixmap pixmapBgnd() const { return m_bgnd; }
    QPixmap pixmapMain() const { return m_main; }
    QPixmap pixmapGhst() const { return m_ghost; }
    int ghosts() const { return m_maxGhosts; }
    int interval() const { return m_interval; }
    surrKind surroundKind() const { return m_kind; }
    int nSubImages() const { return m_subImages; }
    QPoint position() const { return m_positions.value(0); }
    int trailCount() const { return m_trailCount; }
    bool userInteractionActive() const { return m_dragging; }
    // The position text of a point: "L20 F10", "C C".
    static QString positionText(const QPoint& p);

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

    // The top-left of the puck image of position i, and the logical position
    // a point of the pad stands for.
    QPoint calcOrigin(int i) const;
    QPoint scrnPos2LogicalPos(const QPoint& p) const;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void triggerEmitValueChanged();
    void setPixmapBgnd(const QPixmap& image);
    void setPixmapMain(const QPixmap& image);
    void setPixmapGhst(const QPixmap& image);
    void setGhosts(int n);
    void setInterval(int ms);
    void setSurroundKind(const surrKind kind);
    void setnSubImages(int n);
    void setXY(int x, int y);

signals:
    void positionChange(const QPoint& position);
    void textualPositionChange(const QString& text);

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void polishGeometry();
    void getXYMemIndex(short& x, short& y) const;
    void emitValueChanged(bool addGhost);
    void emitSignals_bridge();
    void reportSilently();
    QSize padSize() const;

    QPixmap m_bgnd, m_main, m_ghost;
    int m_maxGhosts = 0;
    int m_interval = 50;
    QPoint m_halfPuck{0, 0};
    QPoint m_travel{-1, -1};
    QVector<QPoint> m_positions{QPoint(0, 0)};
    int m_trailCount = 0;
    int m_ghostCountdown = 0;
    bool m_dragging = false;
    float m_unitsX = 1.0f, m_unitsY = 1.0f;
    surrKind m_kind = InChSurr;
    int m_subImages = 1;
    int m_timer = 0;
};
