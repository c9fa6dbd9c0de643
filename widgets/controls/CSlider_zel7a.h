// The widget library's own range slider: a handle position dragged with the
// mouse, stepped by keys and the wheel, announcing the start and end of a
// drag (alternativeDisplayBegin/End) so that a label can show the value while
// the user moves it. Abstract: the handle's image, the mapping between
// position and value and the value-text table come from the derived class
// (CFader_zel7a).
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QWidget>

class QTimer;

class ZEL7A_WIDGETS_EXPORT CSlider_zel7a : public QWidget, public CRangeControl_zel7a {
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(bool tracking READ tracking WRITE setTracking)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(TickSetting tickmarks READ tickmarks WRITE setTickmarks)
    Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval)
    Q_PROPERTY(bool horDir READ horDir WRITE setHorDir)
public:
    enum TickSetting { NoMarks = 0, Above = 1, Left = Above, Below = 2, Right = Below, Both = 3 };
    Q_ENUM(TickSetting)
    // The drag state.
    enum { kIdle = 0, kDragging = 1, kPagingUp = 2, kPagingDown = 3 };

    CSlider_zel7a(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation,
                  QWidget* parent, const char* name);
    CSlider_zel7a(Qt::Orientation orientation, QWidget* parent, const char* name);
    CSlider_zel7a(QWidget* parent, const char* name);
    ~CSlider_zel7a() override;

    bool tracking() const { return m_tracking; }
    Qt::Orientation orientation() const { return m_orientation; }
    TickSetting tickmarks() const { return m_ticks; }
    int tickInterval() const { return m_tickInterval; }
    bool horDir() const { return m_horDir; }
    void setLineStep(int step) { setSteps(step, pageStep()); }
    void setPageStep(int step) { setSteps(lineStep(), step); }
    void setHorDir(bool on) { m_horDir = on; }
    int state() const { return m_state; }
    int handlePosition() const { return m_handlePosition; }

    virtual void setOrientation(Qt::Orientation orientation);
    virtual void setTracking(bool enable);
    virtual QRect sliderRect() const;
    virtual void setTickmarks(TickSetting ticks);
    virtual void setTickInterval(int interval);
    // Mirrors v on lo..hi when the derived class flips its values.
    virtual int applyFlipedTransformation(int v, int lo, int hi) const = 0;
    virtual int getSlideLength() const;
    virtual int getSlideThickness() const;
    // The number of handle positions.
    virtual int available() const;
    virtual int tableId() const = 0;
    virtual int positionFromValue(int v) const;
    virtual int valueFromPosition(int p) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    virtual void setValue(int value);
    void addStep();
    void subtractStep();
    void addLine();
    void subtractLine();
    void repeatTimeout();

signals:
    void valueChanged(int);
    void sliderPressed();
    void sliderMoved(int);
    void sliderReleased();
    void alternativeDisplayBegin();
    void alternativeDisplayEnd();

protected:
    void valueChange() override;
    void rangeChange() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A new palette repaints; a new style brings its tick offset and handle size.
    void changeEvent(QEvent* event) override;
    // Whether the slider is bound to a parameter: a left press beside the
    // handle then does nothing and a drag never snaps back.
    virtual bool boundSlider() const { return false; }
    // Paints groove, tick marks and handle in the palette's colours.
    virtual void drawSlider(QPainter& painter);
    // The tick marks on the sides tickmarks names, one every tick interval
    // (without one, every line step, or every page step where line steps
    // would lie closer than 3 pixels).
    void drawTicks(QPainter& painter) const;

    void moveHandle(int position);
    int pointerAlong(const QPoint& p) const { return m_orientation == Qt::Horizontal ? p.x() : p.y(); }
    // The value step of the wheel, shared by every slider.
    static float s_wheelAccumulator;
    static const CSlider_zel7a* s_wheelOwner;

private:
    void init(Qt::Orientation orientation);
    void resetRepeat();
    void startPaging(int state);

    int m_pressValue = 0;
    QTimer* m_repeat = nullptr;
    int m_handlePosition = 0;
    int m_handleValue = 0;
    int m_clickOffset = 0;
    int m_state = kIdle;
    bool m_tracking = true;
    TickSetting m_ticks = NoMarks;
    int m_tickOffset = 0;
    int m_tickInterval = 0;
    bool m_horDir = false;
    Qt::Orientation m_orientation = Qt::Vertical;
};
