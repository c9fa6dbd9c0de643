// The frequency response of the EQUALIZERK9T effect in an effect rack: a dB
// scale on the left, a logarithmic frequency scale below, one curve per band
// (LO, MID1 … MID4, HI), the combined curve, and a pointer per band that
// drags the band's frequency (and gain, where the band's level may change).
// Bound to one element and channel: parameters 11 … 36 are the effect's
// parameters 1 … 26, converted to the model's physical values by VEQParam.
#pragma once

#include "widgets/controls/ControlsCommon.h"
#include "widgets/graphs/VeqModel.h"

#include <QLabel>
#include <array>
#include <memory>
#include <vector>

class ZEL7A_WIDGETS_EXPORT CVEQGraph_zel7a : public QLabel, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QString pointerImgFilename READ pointerImgFilename WRITE setPointerImgFilename)
public:
    CVEQGraph_zel7a(QWidget* parent, const char* name);
    ~CVEQGraph_zel7a() override;

    static short FreqToBin(double f, double lo, double hi, int w);
    static double BinToFreq(double b, double lo, double hi, int w);
    static int LevToBin(double level, double top, double bottom, int h);
    static double BinToLev(double b, double top, double bottom, int h);
    static int GetFreqTag(short band);
    static int GetLevTag(short band);
    static int GetQTag(short band);

    void SetVolatileData(long type, float value);
    void GetVolatileData(long& type, float& value) const;
    void ZoomIn();
    void ZoomOut();
    void ShiftUp();
    void ShiftDown();
    void ChangeHighFreq();
    void setDefault();
    void InitialiseEffect(IMemAPI& api);
    void valueChanged();

    QString pointerImgFilename() const { return m_pointerName; }
    QSize sizeHint() const override;
    QRect graphRect() const { return m_graph; }
    double top() const { return m_top; }
    double bottom() const { return m_bottom; }
    double highFrequency() const { return m_high; }
    short selectedBand() const { return m_selected; }
    // The model value of a type as last applied.
    float modelValue(int type) const { return type >= 0 && type < 37 ? m_values[std::size_t(type)] : 0; }
    bool bandOn(int band) const;
    // The vertical labels as drawn.
    static QString levelLabel(double level, double top, double bottom);

    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setPointerImgFilename(const QString& name);
    void doFlat();
    void doDefault();
    void handle_sampleFreqChange(int);
    void doZoomIn();
    void doZoomOut();
    void setG1Status(int status);
    void setG6Status(int status);

signals:
    void setEq1SelDisabled(bool);
    void setEq6SelDisabled(bool);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyModel(int type, float value);
    void drawVerticalScale(QPainter* painter, QRect& r);
    void drawHorizontalScale(QPainter* painter, QRect& r);
    void drawGraph(QPainter* painter, QRect& r);
    void SearchPoint(const QPoint& p, short band);
    void write(int parameter, int raw);
    double bandLevel(int band, bool forPointer) const;

    QRect m_graph{28, 21, 474, 140};
    std::vector<std::unique_ptr<VEQParam>> m_converters;
    QString m_pointerName;
    double m_low = 20, m_high = 20000;
    double m_top = 18, m_bottom = -18;
    short m_selected = 0;
    VeqModel m_model;
    std::array<float, 37> m_values{};
    QPixmap m_pointer;
    long m_pendingType = -1;
    float m_pendingValue = 0;
    short m_found = 0;
    int m_foundFreqType = -1, m_foundLevType = -1, m_foundQType = -1;
    double m_pressFreq = 0, m_pressLevel = 0, m_pressQ = 0;
    bool m_levelDrag = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    bool m_loLevelActive = true, m_hiLevelActive = true;
};
