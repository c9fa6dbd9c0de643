// The rotary knob: a QDial bound to one parameter (see ControlsCommon.h for
// the binding protocol it carries out). It is drawn from one combined image,
// nImageCategories columns of alternative image sets by nSubImages rows of
// knob positions (row 0 the minimum), turns with the mouse (around its
// centre, or by straight drags in the class-wide vertical mode), the wheel
// and the arrow and page keys, takes typed numbers (acceptNum, the one edit
// that records its own undo entry) and emits its value, its value text or
// a value image for the labels beside it.
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QColor>
#include <QDial>
#include <QLabel>
#include <QPointer>
#include <optional>

class CDial_zel7a;

// The small yellow tip that shows a dial's value text while the pointer is
// over the dial.
class ZEL7A_WIDGETS_EXPORT CDialTip : public QLabel {
    Q_OBJECT
public:
    explicit CDialTip(QWidget* parent);
    ~CDialTip() override;
};

class ZEL7A_WIDGETS_EXPORT CDial_zel7a : public QDial, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages DESIGNABLE false)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories DESIGNABLE false)
    Q_PROPERTY(bool disableAutoHide READ disableAutoHide WRITE setDisableAutoHide)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
    Q_PROPERTY(int disabledImageIndex READ disabledImageIndex WRITE setdisabledImageIndex DESIGNABLE false)
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    // The placeholder range a dial keeps until it is bound, so that the
    // first refresh always moves the knob.
    static constexpr int kPlaceholderMinimum = -559038801;
    static constexpr int kPlaceholderMaximum = 2125315823;

    CDial_zel7a(QWidget* parent, const char* name);
    ~CDial_zel7a() override;

    QPixmap combinedImage() const { return m_combinedImage; }
    int tableId() const { return m_tableId; }
    int nSubImages() const { return m_nSubImages; }
    int nImageCategories() const { return m_nImageCategories; }
    bool disableAutoHide() const override { return m_disableAutoHide; }
    QColor focusColor() const { return QColor(); }
    bool numberToolTip() const { return m_tip != nullptr; }
    int disabledImageIndex() const { return m_disabledImageIndex; }
    bool transparent() const { return m_transparent; }
    bool inverted() const { return m_inverted; }
    bool fxValueTransform() const { return m_fxValueTransform; }
    bool altAddressModeOn() const { return m_altMode; }
    int currentCategory() const { return m_category; }
    CDialTip* valueTip() const { return m_tip; }

    // Class-wide: every dial moves by straight drags instead of turning.
    static void setVerticalMode(bool vertical);
    static bool verticalMode();

    // The protocol (see ControlsCommon.h).
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;
    // Writes (when asked and not silent) and emits the value signals.
    void emitValueChanges(bool write);
    // The same, on the GUI thread only.
    void triggerEmitValueChanged(bool write);
    // Writes the knob's value (all dirty sets, sent) and answers the value
    // memory then holds.
    virtual int changeMemApiValue();

    // The row of the combined image the current value shows.
    int currentIndex() const;
    // Knob angle in degrees (0 up, clockwise positive).
    double GetAngle() const;
    static double Degree(double radians);
    static double Radian(double degrees);
    static double CnvAngle(double a);
    static int translateValue(int index, int* table, int offset);
    // Knob image 0..30 of an attenuation scale.
    int getAttKnobIndex(int value) const;
    // Renders the knob into the window's pixmap cache; the dial itself
    // paints directly.
    void updateErasePixmap(QPixmap* unused);

    QSize sizeHint() const override;
    // Forced emissions waiting for the next refresh (tests read it).
    long forcedEmissions() const;

public slots:
    void setInverted(bool inverted);
    void addLine();
    void subtractLine();
    void addPage();
    void subtractPage();
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void handle_changeAltNamedValue(int);
    void setCombinedImage(const QPixmap& image);
    void setTableId(int id);
    void setnSubImages(int n);
    void setnImageCategories(int n);
    void setFocusColor(const QColor&) {}
    void setNumberToolTip(bool on);
    void changeAltAddressMode(bool on);
    void setDisableAutoHide(bool on);
    void setdisabledImageIndex(int index);
    void setTransparent(bool on);
    void acceptNum(double number);
    void setfxValueTransform(bool on);
    void setCurrentImage(int column);

signals:
    void altAddressMode(bool);
    void memoryAPIValueChange(int);
    void textualValueChange(const QString&);
    void pixmapValueChange(const QPixmap&);
    void dialPressed();
    void dialMoved(int);
    void dialReleased();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void sliderChange(SliderChange change) override;

    // Run on every value change: writes and emits (GUI thread only).
    virtual void valueChange();
    virtual void polish();
    void updateMask();
    void repaintScreenPrimitive(QPainter& painter) const;
    // The silent counter as the derived dials raise it.
    unsigned char& silentCounter() { return m_silent; }

private:
    // One pointer move of a turn; answers the knob angle in degrees.
    double traceMove(const QPointF& global);
    void startTurn(const QPointF& global);
    void stepTenths(int step);
    void deliverPostedEmission();
    qint64 span() const { return qint64(maximum()) - minimum(); }

    QPixmap m_combinedImage;
    CDialTip* m_tip = nullptr;
    int m_category = -1;
    int m_tableId = 0;
    int m_nSubImages = 1;
    int m_disabledImageIndex = -1;
    int m_nImageCategories = 1;
    bool m_altMode = false;
    bool m_altModeChanged = false;
    bool m_fxValueTransform = false;
    bool m_pressedNotMoved = false;
    bool m_disableAutoHide = false;
    bool m_tracking = false;
    bool m_inverted = false;
    bool m_transparent = false;
    bool m_polished = false;
    // An emission that found the signals blocked is owed: one is posted at
    // a time; when it still finds them blocked it waits for the next event
    // or refresh after they were unblocked instead of posting again. Any
    // emission made meanwhile pays it.
    bool m_emissionPosted = false;
    bool m_emissionOwed = false;
    // What the last emission was made from. A show tells it again unless the
    // dial was not hidden since and nothing of it differs (a bind emits just
    // before the window shows).
    struct Told {
        int value = 0;
        int minimum = 0;
        bool altMode = false;
        int tableId = 0;
        int element = -1, parameter = -1, channel = -1, firstChannel = 0;
        const IMemAPI* api = nullptr;
        bool operator==(const Told&) const = default;
    };
    Told toldFor(int value) const;
    std::optional<Told> m_told;
    double m_centreX = 0, m_centreY = 0;
    double m_minAngle = 0, m_maxAngle = 0, m_angle = 0;
    double m_lastX = 0, m_lastY = 0;
    double m_tipX = 0, m_tipY = 0;
    bool m_referenceMode = false;
    long m_forced = 0;
    NSControls::TWheelSteps m_wheel;

    static bool s_VerticalMode;
};
