// A parameter-bound value text changed by dragging up and down over it, by
// the wheel, by keys, by clicking its upper or lower half (clickStepping) or
// by a typed number after a double click (editable). Windows use it for
// delays, times and numeric effect parameters.
//
// Its text, in this order: the lookup function when one is installed; with
// useTableId the memory API's value text of display type tableId; else
// printf(formatLabel + valueLabel, value / rangeDiv) (rangeDiv below 1: the
// sampling rate in Hz). matchLabel replaces the text of matchValue.
//
// Dragging moves one step per 2 pixels from the value at the press; ranges
// wider than 126 move 10 per step, wider than 999 100 per step, unless Shift
// was held at the press. Page steps count tenths of a millisecond at the
// current sampling rate.
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QCursor>
#include <QWidget>
#include <memory>

namespace NS_Utilities {
class CNumEdit_zel7a;
}

class ZEL7A_WIDGETS_EXPORT CTextSlider_zel7a : public QWidget,
                                               public CRangeControl_zel7a,
                                               public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(bool tracking READ tracking WRITE setTracking)
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(QString valueLabel READ valueLabel WRITE setValueLabel)
    Q_PROPERTY(int rangeDiv READ rangeDiv WRITE setRangeDiv)
    Q_PROPERTY(QString formatLabel READ formatLabel WRITE setFormatLabel)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(bool useTableId READ useTableId WRITE setUseTableId)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(QString editFormat READ editFormat WRITE setEditFormat)
    Q_PROPERTY(bool clickStepping READ clickStepping WRITE setClickStepping)
    Q_PROPERTY(int matchValue READ matchValue WRITE setMatchValue)
    Q_PROPERTY(QString matchLabel READ matchLabel WRITE setMatchLabel)
    Q_PROPERTY(bool enableFocusRect READ focusRectEnabled WRITE setEnableFocusRect)
    Q_PROPERTY(bool greyOnDisable READ greyOnDisable WRITE setGreyOnDisable)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    // Makes the text of a value; answers whether it did.
    using LookupFunc = bool (*)(QString& text, int value);

    CTextSlider_zel7a(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    CTextSlider_zel7a(int minValue, int maxValue, int pageStep, int value, QWidget* parent, const char* name);
    ~CTextSlider_zel7a() override;

    void initWidget();
    bool tracking() const { return m_tracking; }
    QString valueLabel() const { return m_valueLabel; }
    int rangeDiv() const { return m_rangeDiv; }
    QString formatLabel() const { return m_formatLabel; }
    int tableId() const { return m_tableId; }
    bool useTableId() const { return m_useTableId; }
    bool editable() const { return m_editable; }
    QString editFormat() const { return m_editFormat; }
    bool clickStepping() const { return m_clickStepping; }
    int matchValue() const { return m_matchValue; }
    QString matchLabel() const { return m_matchLabel; }
    bool focusRectEnabled() const { return m_focusRect; }
    bool greyOnDisable() const { return m_greyOnDisable; }
    QString valueText() const { return m_text; }
    // The font the value is drawn in: the slider's own, or a smaller size of it
    // where the value would not read whole (NSControls::fittedFont).
    QFont shownFont() const;
    NS_Utilities::CNumEdit_zel7a* numberEditor() const { return m_editor; }
    // The rendered look (tests read it).
    QPixmap look() const;

    void setLineStep(int n) { setSteps(n, pageStep()); }
    void setPageStep(int n) { setSteps(lineStep(), n); }
    void setClickStepping(bool on);
    void setLookupFunc(LookupFunc lookup) { m_lookup = lookup; }
    bool valueLookup(QString& text, int v) const;
    void stringForValue(int v, QString& text) const;
    void forceUpdate();
    // The value the pointer at y stands for while dragging.
    int valueFromPoint(int y) const;
    // The cursor images of clickStepping: the triangle pointing down (true)
    // or up (false).
    static QImage cursorImage(bool down);

    QSize sizeHint() const override { return {33, 14}; }
    QSize minimumSizeHint() const override { return {33, 14}; }

    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setTableId(int id) { m_tableId = id; }
    void setUseTableId(bool on) { m_useTableId = on; }
    void setEditable(bool on) { m_editable = on; }
    void setEditFormat(const QString& format) { m_editFormat = format; }
    void setMatchValue(int v) { m_matchValue = v; }
    void setGreyOnDisable(bool on) { m_greyOnDisable = on; }
    void setValue(int v) { CRangeControl_zel7a::setValue(v); }
    void addLine() { CRangeControl_zel7a::addLine(); }
    void subtractLine() { CRangeControl_zel7a::subtractLine(); }
    void addPage();
    void subtractPage();
    void setValueText(const QString& text) { m_text = text; }
    void setTracking(bool on) { m_tracking = on; }
    void setValueLabel(const QString& text) { m_valueLabel = text; }
    void setFormatLabel(const QString& text) { m_formatLabel = text; }
    void setMatchLabel(const QString& text) { m_matchLabel = text; }
    void setRangeDiv(int div) { m_rangeDiv = div; }
    void acceptNum(double number);
    void setEnableFocusRect(bool on) { m_focusRect = on; }

signals:
    void valueChanged(int value);
    void dialPressed();
    void dialMoved(int value);
    void dialReleased();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void valueChange() override;
    void rangeChange() override;

private:
    void polish();
    void stepPage(int direction);
    void repaintScreenPrimitive(QPainter& painter) const;
    // Marks the look for rendering when it is next painted or read: a slider
    // takes many changes (polish, resize, palette, value) before it shows.
    void updateErasePixmap();
    void showCursor(bool down);

    // Text settings.
    QString m_text;
    LookupFunc m_lookup = nullptr;
    QString m_valueLabel;
    QString m_formatLabel = QStringLiteral("%0.1f");
    int m_matchValue = 0;
    QString m_matchLabel;
    int m_rangeDiv = 10;
    int m_tableId = 5;
    bool m_useTableId = false;
    bool m_editable = false;
    QString m_editFormat;
    bool m_focusRect = false;
    bool m_greyOnDisable = false;
    NS_Utilities::CNumEdit_zel7a* m_editor = nullptr;
    int m_lastY = 0;
    // Drag state.
    bool m_clickStepping = false;
    bool m_tracking = true;
    bool m_moving = false;
    bool m_pressed = false;
    int m_pressValue = 0;
    int m_pressX = 0;
    int m_pressOffset = 0;
    int m_pixelsPerStep = 2;
    int m_pressModifiers = 0;
    NSControls::TWheelSteps m_wheel;
    mutable NSControls::TKeptLook m_look;
};
