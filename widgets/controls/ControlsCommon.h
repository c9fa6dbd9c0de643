// What every parameter-bound control of the widget library shares: the
// timer intervals, a value range with line and page steps for controls that
// are no Qt slider, the value chosen by a copy, paste or reset, wheel
// stepping and the editor-window focus.
//
// The binding protocol, as every control follows it (CDial_zel7a carries it
// out in full; the others say where they differ):
//   - A window sets the named address; the memory API binds the control to
//     the window's channel (MAPI_bindChildProxies), which calls
//     connectMemAPI: the control registers its observer key.
//   - process(data, op, key) is the one entry for refresh (op 0), reset
//     (1), paste from a QDataStream (2), copy to it (3) and reset to the
//     alternative default (4). Off the GUI thread it only queues one refresh
//     with MAPI_postObserverEvent. key 1 asks for the value signals even
//     when the value did not change (after a bind and a window refresh).
//   - The silent counter is raised while memory drives the control, so a
//     refresh never writes back; reset and paste write like a user edit.
//   - User edits write with all dirty sets and send the value to the
//     console; undo entries of mouse edits come from the memory API's event
//     filter, which also turns a Control-click into a reset.
#pragma once

#include "memapi/TMemProxy_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "memapi/TParamInfo.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/KeptPictures.h"
#include "platform/utilities/NS_Utilities.h"
#include "memapi/TimingPolicy.h"
#include "widgets/widgets_export.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QEvent;
class QPainter;
class QTimer;
class QWidget;
class QWheelEvent;

// The binding accessors every control declares as its own (so that the
// forms reach them as properties and slots) and forwards to the proxy.
#define ZEL7A_CONTROL_FORWARDS_BINDING(Class)                                                                \
    QString Class::namedAddress() const {                                                                    \
        return TMemProxy_zel7a::namedAddress();                                                              \
    }                                                                                                        \
    bool Class::isUndoEnable() const {                                                                       \
        return TMemProxy_zel7a::isUndoEnable();                                                              \
    }                                                                                                        \
    int Class::numDefaultKind() const {                                                                      \
        return TMemProxy_zel7a::numDefaultKind();                                                            \
    }                                                                                                        \
    void Class::setNamedAddress(const QString& text) {                                                       \
        TMemProxy_zel7a::setNamedAddress(text);                                                              \
    }                                                                                                        \
    void Class::setUndoEnable(bool enable) {                                                                 \
        TMemProxy_zel7a::setUndoEnable(enable);                                                              \
    }                                                                                                        \
    void Class::setNumDefaultKind(int kind) {                                                                \
        TMemProxy_zel7a::setNumDefaultKind(kind);                                                            \
    }

namespace NSControls {

// Paints with paint into a pixmap of the widget's size at its device pixel
// ratio (transparent where paint leaves it).
ZEL7A_WIDGETS_EXPORT QPixmap renderWidgetPixmap(const QWidget* widget,
                                                const std::function<void(QPainter&)>& paint);
// The same into target, whose storage is reused when it already has that
// size and ratio and nobody else shares it (a value change allocates nothing).
ZEL7A_WIDGETS_EXPORT void renderWidgetPixmap(const QWidget* widget, QPixmap& target,
                                             const std::function<void(QPainter&)>& paint);

// Everything a control's drawn look depends on, for looks drawn only from
// these: a text in a font and colours over a plain colour or a picture.
// kind names the drawing (one per class that draws this way). Fonts compare
// with the resolution they are measured at: a point size is another pixel
// size on a screen of another logical dpi.
struct ZEL7A_WIDGETS_EXPORT LookKey {
    const char* kind = nullptr;
    QSize size;
    qreal ratio = 1;
    QRgb colours[3] = {0, 0, 0};
    int flags = 0;      // the drawing's own switches
    qint64 picture = 0; // the picture's cacheKey, 0 for none
    int cells = 0;      // how the picture is cut
    QFont font;
    QRect textBox;
    QString text;
    QByteArray values; // what else the drawing is drawn from (a curve's points)
    bool operator==(const LookKey& other) const;
};
ZEL7A_WIDGETS_EXPORT size_t qHash(const LookKey& key, size_t seed = 0);

// A window draws many controls that look alike, and the same ones each time it
// opens: a control's first look is taken from the looks drawn before when one
// has key, and otherwise rendered into target (renderWidgetPixmap at
// key.ratio) and kept for the next ones; held is the control's hold on it, kept for as long as it
// shows target (null when the look is not kept). Later looks of a control (its value
// changed) are drawn into its own picture with renderWidgetPixmap. GUI thread
// only; the looks kept are bounded in memory, the oldest dropped first.
ZEL7A_WIDGETS_EXPORT void renderSharedLook(const QWidget* widget, const LookKey& key, QPixmap& target,
                                           NS_Utilities::KeptHold& held,
                                           const std::function<void(QPainter&)>& paint);
// How many shared looks are kept.
ZEL7A_WIDGETS_EXPORT int sharedLookCount();
// Drops every shared look, shown or not (a control keeps the picture it shows): the next control to
// ask draws its look afresh. A comparison with a freshly drawn look starts here.
ZEL7A_WIDGETS_EXPORT void forgetSharedLooks();

// A control's kept picture and the key it was drawn for. The picture is
// shown again only while the control would draw it alike: a font, a palette
// (a style sheet's colours among it), a text, a size or a screen of another
// pixel ratio is a new key and a new picture, however the change came (a
// setter of the control, a parent's font or palette, a move to another
// screen). The first picture comes through renderSharedLook, later ones are
// drawn into the control's own. GUI thread only.
class ZEL7A_WIDGETS_EXPORT TKeptLook {
public:
    // The picture for key, drawn with paint unless the kept one stands for it.
    const QPixmap& picture(const QWidget* widget, const LookKey& key,
                           const std::function<void(QPainter&)>& paint);
    // What the picture shows changed beyond its key (a control's own state):
    // drawn anew when next asked for.
    void markStale();
    // A picture given from outside, shown as it is until the next markStale.
    void fix(const QPixmap& picture);
    const QPixmap& kept() const { return m_picture; }
    bool isFixed() const { return m_fixed; }

private:
    QPixmap m_picture;
    // The hold on the shared look while m_picture is it.
    NS_Utilities::KeptHold m_held;
    LookKey m_key;
    bool m_stale = true;
    bool m_fixed = false;
};

// The intervals of the controls' timers; tests shorten them.
ZEL7A_WIDGETS_EXPORT const TimingPolicy& timing();
ZEL7A_WIDGETS_EXPORT void setTiming(const TimingPolicy& timing);

// The size of a picture in device-independent pixels: an @2x image keeps the
// geometry of its 1x form.
ZEL7A_WIDGETS_EXPORT QSize logicalSize(const QPixmap& pixmap);
// A console text as the screen shows it: the console font draws its infinity sign at U+20AC,
// which the fonts standing in for it draw as a euro sign, so it is shown as U+221E.
ZEL7A_WIDGETS_EXPORT QString shownText(QString text);
// The font a value text is drawn in inside box: font itself, or a smaller size
// of it (to a least readable size) where the text would run past the box's
// sides or, laid on its line as align says, past its top or bottom. The size
// found for a text in a box of a size is kept until the font or the dpi it is
// measured at, the text, the box's size or the alignment differ: labels following a moving value show
// the same texts again and again, the strips of a window in boxes alike.
ZEL7A_WIDGETS_EXPORT QFont fittedFont(QFont font, const QString& text, const QRectF& box,
                                      Qt::Alignment align);
// How many times fittedFont has searched a size on the calling thread, rather
// than taken one it kept (for tests and benchmarks).
ZEL7A_WIDGETS_EXPORT quint64 fittedFontSearches();
// The logical size of one cell of a picture cut into columns x rows.
ZEL7A_WIDGETS_EXPORT QSize cellSize(const QPixmap& pixmap, int columns, int rows);

// palette with every role marked as set, so that a window of its own (a
// pop-up) keeps the colours of the widget it opens from.
ZEL7A_WIDGETS_EXPORT QPalette explicitPalette(QPalette palette);

// Gives the keyboard focus to the editor window the widget sits in.
ZEL7A_WIDGETS_EXPORT void focusEditorWindow(QWidget* widget);

// A key's click is pending from its press to its release and through the
// click delay after the release, and a press while it is pending is no
// press. A press whose release will not come ends without a click: the key
// switched off or hidden under it, a dialog come up over its window (the
// release goes to the dialog or nowhere), or at the latest the next press,
// which is then a press of its own.
// Whether event, as key has handled it, cuts a press held on key.
ZEL7A_WIDGETS_EXPORT bool cutsHeldPress(const QWidget& key, const QEvent& event);
// Whether a pending click waits for a release that will not come: pending
// with no click delay (clickDelay, null while none ever ran) running.
ZEL7A_WIDGETS_EXPORT bool pressUnreleased(bool clickPending, const QTimer* clickDelay);

// A typed number (whatever its road: the number editor, a label's
// valueChanged, a window's own call) as the value of the proxy's parameter
// through the memory API's conversion of display type tableId: nothing
// without a memory API or when the number is not finite; a huge number is
// handed on limited to the float range, so that the conversion limits it.
ZEL7A_WIDGETS_EXPORT std::optional<int> typedValue(TMemProxy_zel7a& proxy, int tableId, double number);

// Paste: the value of the record read from data when it belongs to the
// proxy's parameter group, else value.
ZEL7A_WIDGETS_EXPORT int pastedValue(TMemProxy_zel7a& proxy, const quint8* data, int value);
// Copy: one record of the proxy's address and value written to data.
ZEL7A_WIDGETS_EXPORT void copyValue(TMemProxy_zel7a& proxy, const quint8* data, int value);
// The value a control shows after op: ops 1-4 as the protocol has them, the
// alternative default falling back to the default when there is none (or
// kept when the control has no alternative default).
ZEL7A_WIDGETS_EXPORT int valueForOp(TMemProxy_zel7a& proxy, const quint8* data, int op, int value,
                                    bool hasAltDefault = true);

// The first steps of process on a bound control: false (nothing more to do)
// without a complete address and a memory API, or off the GUI thread, where
// the refresh is posted to the GUI thread instead; otherwise applies the
// memory API's edit state to widget and answers true.
ZEL7A_WIDGETS_EXPORT bool beginProcess(TMemProxy_zel7a& proxy, QWidget* widget);

// The first steps of a refresh of a control with a range, on the GUI
// thread: the edit state, the parameter's range (set silently with
// setRange(min, max)) and the value op gives.
template <class SetRange>
int rangedValueForOp(TMemProxy_zel7a& proxy, QWidget* widget, const quint8* data, int op,
                     const SetRange& setRange) {
    IMemAPI* api = proxy.m_memAPI;
    proxy.setWidgetShowState(widget);
    {
        TMemSilentHelper_zel7a silent(proxy.m_silent, kProcessRefresh);
        setRange(api->MAPI_minValue(proxy.element, proxy.parameter, proxy.channel, nullptr),
                 api->MAPI_maxValue(proxy.element, proxy.parameter, proxy.channel, nullptr));
    }
    const int v = api->MAPI_getValue(proxy.element, proxy.parameter, proxy.channel, false, nullptr);
    return valueForOp(proxy, data, op, v);
}

// Wheel angle deltas summed into whole notches of 120, so that the small
// deltas of a touchpad add up. One accumulator per control.
class ZEL7A_WIDGETS_EXPORT TWheelSteps {
public:
    // The whole notches the event completes (signed; away from the user
    // counts positive).
    int notches(const QWheelEvent* event);
    void clear() { m_rest = 0; }

private:
    int m_rest = 0;
};

} // namespace NSControls

// A value range with line and page steps for controls that are no Qt slider.
// setValue clamps and runs valueChange when the value changed; setRange
// clamps the value and runs rangeChange.
class ZEL7A_WIDGETS_EXPORT CRangeControl_zel7a {
public:
    CRangeControl_zel7a(int minValue, int maxValue, int lineStep, int pageStep, int value);
    virtual ~CRangeControl_zel7a();

    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    int lineStep() const { return m_line; }
    int pageStep() const { return m_page; }
    int value() const { return m_value; }
    void setMinValue(int v) { setRange(v, qMax(v, m_max)); }
    void setMaxValue(int v) { setRange(qMin(m_min, v), v); }
    void setSteps(int line, int page);
    void setRange(int minValue, int maxValue);
    void setValue(int value);
    void addLine() { setValue(saturated(qint64(m_value) + m_line)); }
    void subtractLine() { setValue(saturated(qint64(m_value) - m_line)); }
    void addPage() { setValue(saturated(qint64(m_value) + m_page)); }
    void subtractPage() { setValue(saturated(qint64(m_value) - m_page)); }
    int bound(qint64 value) const;

    // Linear mapping between values and positions 0..span.
    int positionFromValue(int value, int span) const;
    int valueFromPosition(int position, int span) const;

protected:
    // Sets the value without running valueChange.
    void directSetValue(int value) { m_value = bound(value); }
    virtual void valueChange() {}
    virtual void rangeChange() {}
    static int saturated(qint64 v);

private:
    int m_min, m_max, m_line, m_page, m_value;
};
