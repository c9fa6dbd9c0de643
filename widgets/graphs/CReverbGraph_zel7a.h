// The picture of a VRB-Q reverb in its hall, room and plate editors: three
// decay envelopes (100 Hz, 1 kHz, 10 kHz) standing one behind the other on a
// floor whose depth is frequency, the decay time across frequency on the
// floor, the high-pass and low-pass response on the left wall, and ten
// knobs, each bound to one effect parameter ("FEkEffect/kEffectParamN").
// Dragging a knob writes its parameter; a change from the console moves the
// knob and reshapes the curves. The computation is ReverbModel's.
#pragma once

#include "widgets/controls/ControlsCommon.h"
#include "widgets/graphs/ReverbModel.h"

#include <QColor>
#include <QFont>
#include <QPolygon>
#include <QStaticText>
#include <QWidget>
#include <array>

class CReverbGraph_zel7a;

// One knob of the reverb graph: a child object bound to one effect
// parameter. Values are graph values; the console's are mapped to them.
class ZEL7A_WIDGETS_EXPORT ReverbKnob : public QObject, public TMemProxy_zel7a {
    Q_OBJECT
public:
    struct Spec {
        int type;
        const char* image;
        QPoint trackStart, trackEnd, textOrigin;
        int textWidth;
        int rows;
        float minimum, maximum;
    };
    ReverbKnob(CReverbGraph_zel7a* graph, const Spec& spec);
    ~ReverbKnob() override;

    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

    QRect knobRect() const;
    bool isActive() const;
    int type() const { return m_spec.type; }
    const Spec& spec() const { return m_spec; }
    int currentValue() const { return m_current; }
    void setCurrentValue(int v) { m_current = v; }
    bool pressed() const { return m_pressed; }
    void setPressed(bool on) { m_pressed = on; }
    const QPixmap& image() const { return m_image; }
    int consoleMinimum() const { return m_consoleMinimum; }
    int consoleMaximum() const { return m_consoleMaximum; }
    // Between the console's values and the graph's.
    double graphValue(int console) const;
    int consoleValue(float graph) const;
    // The value text the knob shows ("None" without a memory API).
    QString text() const;
    // The text laid out for drawing with the graph's knob font: made again
    // only when the text reads otherwise or the font changed.
    const QStaticText& shownText(const QFont& font);

    QRect pressRect;
    QPoint pressPosition;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setValue(float value);

private:
    CReverbGraph_zel7a* m_graph;
    Spec m_spec;
    QPixmap m_image;
    int m_imageWidth = 0;
    int m_halfHeight = 0;
    bool m_pressed = false;
    int m_current = 0;
    int m_consoleMinimum = 0;
    int m_consoleMaximum = 0;
    QStaticText m_shownText;
    // What m_shownText was laid out from. The console's text of a value
    // follows more than the value (a reverb time follows the room size, whose
    // change tells this knob nothing): the text itself is the key.
    QString m_shownString;
    QFont m_shownFont;
};

class ZEL7A_WIDGETS_EXPORT CReverbGraph_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
public:
    enum revType { Large_Hall = 0, Medium_Hall = 1, Warm_Room = 2, Woody_Room = 3, Plate_1 = 4, Plate_2 = 5 };
    Q_ENUM(revType)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(revType reverbType READ reverbType WRITE setReverbType)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    static constexpr int kZoomCount = 9;
    static const std::array<int, kZoomCount> kZoomSpans;

    CReverbGraph_zel7a(QWidget* parent, const char* name);
    ~CReverbGraph_zel7a() override;

    revType reverbType() const { return m_type; }
    int zoom() const { return m_zoom; }
    bool autoZoom() const { return m_autoZoom; }
    int selectedType() const { return m_selectedType; }
    float span() const { return float(kZoomSpans[std::size_t(m_zoom)]); }
    const ReverbModel& model() const { return m_model; }
    QList<ReverbKnob*> knobs() const { return m_knobs; }
    ReverbKnob* knobOfType(int type) const;
    // The baselines of the three envelopes (start, end) as computed.
    QPoint baselineStart(int band) const { return m_baseStart[std::size_t(band)]; }
    QPoint baselineEnd(int band) const { return m_baseEnd[std::size_t(band)]; }
    QColor fillColour(int band) const { return m_fill[std::size_t(band)]; }
    // The computed grid as pairs of end points (frequency, time and level
    // lines), for the background a form draws.
    QList<QPoint> gridLines() const;

    void setDefaults(int type);
    float GetParameter(int type) const;
    void SetParameter(int type, float value);
    void AutoZoom(int type);
    void updateData();

    TMemProxy_zel7a* realMemoryProxy(QMouseEvent* event) override;
    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

public slots:
    void setZoom(int zoom);
    void setReverbType(const revType type);
    void setAutoZoom(bool on) { m_autoZoom = on; }
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;

signals:
    void zoomUpdated(int zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Flag { Band0 = 1, Band1 = 2, Band2 = 4, TimeCurve = 8, FilterCurve = 16, AllFlags = 31 };
    void CreateFreqMemoryPoints();
    void CreateReverbTimeMemoryPoints();
    void CreateAmpMemoryPoints();
    void UpdateEnvelopePoints(int band, const QPoint& start, const QPoint& end);
    void UpdateReverbTimePoints();
    void UpdateFilterPoints();
    void drawEnvelopePolygon(QPainter& painter, int band);
    void drawEnvelopeLines(QPainter& painter, int band);
    void drawKnobs(QPainter& painter);
    void DrawEditMarker(QPainter& painter);
    ReverbKnob* knobAt(const QPoint& p) const;

    ReverbModel m_model;
    int m_selectedType = -1;
    int m_zoom = 8;
    std::array<QPoint, 3> m_baseStart, m_baseEnd;
    std::array<QPolygon, 3> m_envelopes;
    // The envelopes as drawn: their outlines without the inner points of
    // level runs.
    std::array<QPolygon, 3> m_outlines;
    QPolygon m_timeCurve, m_filterCurve;
    QList<QPoint> m_freqGrid, m_timeGrid, m_levelGrid;
    int m_flags = AllFlags;
    std::array<QColor, 3> m_fill;
    ReverbKnob* m_pressed = nullptr;
    bool m_autoZoom = false;
    bool m_autoZoomPermitted = true;
    revType m_type = Large_Hall;
    QList<ReverbKnob*> m_knobs;
    // Made once: resolving a font on every paint costs more than the curves.
    QFont m_knobFont;
    bool m_constructing = true;
};
