// The static transfer curves (output level against input level) of a
// channel's dynamics, as the console draws them: CCompCurve_zel7a for the
// compressor module (compressor, expander and the two companders) and
// CGateCurve_zel7a for the gate module (gate and ducking). Each is bound to
// the module's threshold and observes the other parameters that shape the
// curve. Display only: the curve is drawn into a widget-sized picture that
// becomes the widget's background.
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QWidget>
#include <functional>

namespace NSDynamics {

// The output (dB) of the compressor module for input x (dB): type 0
// compressor, 1 expander, 2 and 3 companders; thresholdDb in whole
// decibels, gain in tenths, ratio the index 0 … 15, knee 0 … 5 (the width
// in decibels for the companders).
ZEL7A_WIDGETS_EXPORT int compOutput(int type, int x, int thresholdDb, int ratio, int knee, int gain,
                                    int gainMaximum);
// The output of the gate module: type 0 gate (inputs at or below the
// threshold lowered by the range, stored negative), any other ducking.
ZEL7A_WIDGETS_EXPORT int gateOutput(int type, int x, int thresholdDb, int range);
// Rasterises a segment as single pixels, one per step along the longer axis.
ZEL7A_WIDGETS_EXPORT void drawPixelLine(QPainter& painter, int x0, int y0, int x1, int y1);

} // namespace NSDynamics

class ZEL7A_WIDGETS_EXPORT CCompCurve_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    CCompCurve_zel7a(QWidget* parent, const char* name);
    ~CCompCurve_zel7a() override;

    QSize sizeHint() const override;
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;
    void repaintScreenPrimitive(QPainter& painter);
    void updateErasePixmap(QPixmap* pixmap);
    int renderCount() const { return m_renders; }

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;

private:
    QList<short> parameters() const;
    // threshold, gain, knee, ratio: value, minimum, maximum; then the type.
    qint16 m_values[13] = {};
    QPixmap m_background;
    int m_renders = 0;
};

class ZEL7A_WIDGETS_EXPORT CGateCurve_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
public:
    CGateCurve_zel7a(QWidget* parent, const char* name);
    ~CGateCurve_zel7a() override;

    QPixmap pixmap() const { return m_pixmap; }
    QSize sizeHint() const override;
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;
    void repaintScreenPrimitive(QPainter& painter);
    void updateErasePixmap(QPixmap* pixmap);

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setPixmap(const QPixmap& pixmap);

private:
    QList<short> parameters() const;
    // threshold value, minimum, maximum; range value, minimum, maximum; type.
    qint16 m_values[7] = {};
    QPixmap m_pixmap;
};
