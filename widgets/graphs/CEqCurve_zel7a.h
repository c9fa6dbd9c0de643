// The frequency response of one channel's parametric EQ as the console draws
// it, with a draggable handle per band. Bound to a whole EQ module (input,
// mix, matrix or stereo EQ) of one channel, and for input channels also to
// the channel's high-pass filter. Every paint reads the band parameters and
// builds the band list; the bands' shapes are added up with
// EqCurveCalculator only when the list, the width or the span changed. It fills
// the area between 0 dB and the curve and draws the line and the handles
// (on curves at least 100 pixels wide). Dragging a handle writes the band's
// frequency and gain.
//
// Units: frequency indexes (2 × the frequency parameter), gains in
// hundredths of a decibel (10 × the gain parameter), curve levels 512 per
// decibel.
#pragma once

#include "widgets/controls/ControlsCommon.h"
#include "widgets/graphs/EqCurveCalculator.h"

#include <QWidget>
#include <optional>
#include <vector>

class ZEL7A_WIDGETS_EXPORT CEqCurve_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(QPixmap handleImage READ handleImage WRITE setHandleImage)
    Q_PROPERTY(int nHandleImages READ nHandleImages WRITE setnHandleImages)
    Q_PROPERTY(double blendFactor READ blendFactor WRITE setBlendFactor)
    Q_PROPERTY(int minGain READ minGain WRITE setMinGain)
    Q_PROPERTY(int maxGain READ maxGain WRITE setMaxGain)
    Q_PROPERTY(int minFrequency READ minFrequency WRITE setMinFrequency)
    Q_PROPERTY(int maxFrequency READ maxFrequency WRITE setMaxFrequency)
public:
    // The values of four bands as read from the memory.
    struct T_EQ_4BAND_DATASET {
        quint8 peakType = kEqBandPeak;
        int firstType = 0, fourthType = 0, firstFilterOn = 0, fourthFilterOn = 0;
        int gain[4] = {}, frequency[4] = {}, qIndex[4] = {}, bypass[4] = {};
    };

    CEqCurve_zel7a(QWidget* parent, const char* name);
    ~CEqCurve_zel7a() override;

    QPixmap pixmap() const { return m_pixmap; }
    QPixmap handleImage() const { return m_handleImage; }
    int nHandleImages() const { return m_nHandleImages; }
    double blendFactor() const { return m_blendFactor; }
    int minGain() const { return m_minGain; }
    int maxGain() const { return m_maxGain; }
    int minFrequency() const { return m_curve.minimum; }
    int maxFrequency() const { return m_curve.maximum; }
    QSize sizeHint() const override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

    // The Q index of a Q parameter: 88 − 2 × Q over the map's 45 steps.
    static int qIndexOf(int q);
    // Axis mappings (n = width − 1, h = height − 1, mid = (h + 1) / 2).
    int XPosToFreqMem(int x) const;
    int FreqMemToXPos(int f) const;
    int YPosToGainMem(int y) const;
    int GainMemToYPos(int g) const;
    int midY() const { return (height() - 1 + 1) / 2; }
    // The band list and curve of the last paint, and the handle positions.
    const T_EQ_DATASET& dataset() const { return m_dataset; }
    const std::vector<int>& curvePoints() const { return m_points; }
    int curveY(int i) const;
    QList<QPoint> handlePositions() const { return m_handles; }
    int selectedBand() const { return m_selectedBand; }
    // Reads the parameters into the band list (as a paint does).
    void buildDataset();

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setPixmap(const QPixmap& pixmap);
    void setHandleImage(const QPixmap& image);
    void setnHandleImages(int n);
    void setBlendFactor(double factor);
    void setMinGain(int gain);
    void setMaxGain(int gain);
    void setMinFrequency(int f);
    void setMaxFrequency(int f);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Kind { Unknown, InputEQ, MixEQ, MatrixEQ, StereoEQ };
    void resolveModules();
    Kind kind() const;
    int lastParameter() const;
    int read(int parameter) const;
    int disp_SetParam4Band(int first, const T_EQ_4BAND_DATASET& set);
    void readFourBands(int firstElement, bool upper, T_EQ_4BAND_DATASET& set) const;
    void disp_GetParamINEQ();
    void disp_GetParamOUTEQ();
    void updateGainRange();
    void drawGraph(QPainter& painter);
    void drawCurve(QPainter& painter, bool drawn);
    bool keepsLook(const QPainter& painter, std::optional<qreal> ratio) const;
    NSControls::LookKey lookKey(const QPainter& painter, qreal ratio) const;
    void updateCurve(int n);
    bool blendsIntoPicture() const;
    void pointCalculation(QPainter& painter);
    bool fillRuns(int scale, int lineScale, const std::vector<int>& ys, int mid, QList<QRect>& runs) const;
    void drawFill(QPainter& painter, int lineScale, const std::vector<int>& ys, int mid);
    void drawHandles(QPainter& painter, int k, int x, int y);
    void setSelectBand(int& best, int distance, int handle);

    bool m_dragging = false;
    short m_selectedBand = -1;
    int m_minGain = -2500;
    int m_maxGain = 2500;
    int m_gainRangeUnits = 25600;
    std::vector<int> m_buffer;
    std::vector<int> m_points;
    T_EQ_CURVE m_curve;
    T_EQ_DATASET m_dataset;
    // What the points in m_points were computed from: the band list, the
    // point count and the frequency span. Heights, gain range and pictures
    // are applied at paint time, so they are not part of it.
    struct TCurveInputs {
        T_EQ_DATASET dataset;
        int n = 0;
        quint16 minimum = 0, maximum = 0;
        bool operator==(const TCurveInputs&) const = default;
    };
    std::optional<TCurveInputs> m_curveInputs;
    QPixmap m_pixmap;
    QPixmap m_handleImage;
    int m_nHandleImages = 1;
    double m_blendFactor = 1.0;
    QList<QPoint> m_handles;
    // The canvas, fill and line as last drawn (the handles are drawn over it each time): the strips'
    // curves look alike, flat ones above all, and share one picture.
    NSControls::TKeptLook m_look;
    // Module numbers, resolved when bound.
    short m_inputEQ = -1, m_mixEQ = -1, m_matrixEQ = -1, m_stereoEQ = -1;
    IMemAPI::TSingleBaseAddress m_hpfOn, m_hpfFreq, m_eqUpper;
};
