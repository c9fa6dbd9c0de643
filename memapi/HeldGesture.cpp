#include "memapi/HeldGesture.h"

#include "memapi/TParamInfo.h"
#include "platform/utilities/CNumEdit_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QPointer>
#include <optional>
#include <utility>

namespace NSHeldGesture {

namespace {

struct Gesture {
    QPointer<QObject> widget;
    // What the press acts on: the widget's own binding or the part under
    // the pointer; null once it is gone.
    TMemProxy_zel7a* proxy = nullptr;
    // Where proxy wrote at the press.
    TMemProxy_zel7a::TBoundTo at;
    Qt::MouseButton button = Qt::NoButton;
    bool cut = false;
};

std::optional<Gesture> s_held;

// The repeats of one held key, or the updates of one phased scroll: one
// gesture begun where the key's first press or the scroll's first event
// was taken.
struct Stream {
    QPointer<QObject> widget;
    TMemProxy_zel7a* proxy = nullptr;
    TMemProxy_zel7a::TBoundTo at;
    // The key held, or 0 for a scroll.
    int key = 0;
    bool cut = false;
};

std::optional<Stream> s_stream;

// The release handed to its widget here, let through when it comes round.
const QEvent* s_delivering = nullptr;

bool heldOnWidget(const QObject* widget) {
    return s_held && s_held->widget && s_held->widget == widget;
}

// The part the gesture acts on no longer writes where it did at the press
// (a binding that moved between two events without a re-bind being told,
// as a proxy given another address directly is, or a write target that
// follows other parameters).
template <typename G> bool moved(const G& g) {
    return g.proxy && g.proxy->writesTo() != g.at;
}

// The memory API's companion, for the memory API proxy is bound to while
// that lives.
QObject* companionOf(const TMemProxy_zel7a& proxy) {
    IMemAPI* api = proxy.m_bindingAPI.raw() == proxy.m_memAPI ? proxy.m_bindingAPI.get() : nullptr;
    return api ? api->MAPI_qself() : nullptr;
}

// Raises a proxy's silent counter while it lives; lowered only if it still does.
class Silence {
public:
    explicit Silence(TMemProxy_zel7a* proxy) : m_proxy(proxy), m_alive(proxy ? proxy->asQObject() : nullptr) {
        if (m_proxy && m_alive)
            ++m_proxy->m_silent;
        else
            m_proxy = nullptr;
    }
    ~Silence() {
        if (m_proxy && m_alive)
            --m_proxy->m_silent;
    }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;
    TMemProxy_zel7a* alive() const { return m_proxy && m_alive ? m_proxy : nullptr; }

private:
    TMemProxy_zel7a* m_proxy;
    QPointer<QObject> m_alive;
};

// Shows what the binding holds now, as an observer's refresh would.
void refresh(TMemProxy_zel7a& proxy) {
    IMemAPI* api = proxy.m_memAPI;
    if (!api || !proxy.memAPIReady() || api->MAPI_lock(true) != kMAPI_OK)
        return;
    struct Unlock {
        IMemAPI* api;
        ~Unlock() { api->MAPI_lock(false); }
    } unlock{api};
    proxy.process(nullptr, kProcessRefresh, kProcessKeyObserver);
}

// The release of a cut gesture: the widget ends its drag with its binding
// (and the part's) silent, then shows what its binding holds.
void releaseSilently(TMemProxy_zel7a& bound, const Gesture& g, QObject* watched, QMouseEvent* release) {
    TMemProxy_zel7a* shown = nullptr;
    {
        const Silence own(&bound);
        const Silence part(g.proxy && g.proxy != &bound ? g.proxy : nullptr);
        // A key's press ends without counting as a click: nothing toggles
        // it, and what a window connected to its clicked, toggled or
        // released signals does not run.
        if (auto* key = qobject_cast<QAbstractButton*>(watched))
            key->setDown(false);
        const QEvent* outer = std::exchange(s_delivering, release);
        QCoreApplication::sendEvent(watched, release);
        s_delivering = outer;
        shown = part.alive() ? part.alive() : own.alive();
    }
    if (shown)
        refresh(*shown);
    // Taken here: the widget's parents see nothing of it.
    release->accept();
}

// The gesture's step; true when the event is taken.
bool gestureStep(TMemProxy_zel7a& bound, QObject* watched, QMouseEvent* mouse) {
    switch (mouse->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Another button pressed while the gesture's own is down, or the
        // second click of a double click, belongs to the gesture already
        // held. The gesture's own button pressed again means that its release
        // never came (the widget was hidden under the pointer, the window
        // system took the pointer): that gesture is over, and this press
        // begins the next.
        if (heldOnWidget(watched) && (mouse->buttons() & s_held->button) &&
            (mouse->type() == QEvent::MouseButtonDblClick || mouse->button() != s_held->button))
            return false;
        TMemProxy_zel7a* proxy = bound.realMemoryProxy(mouse);
        if (!proxy)
            proxy = &bound;
        s_held = Gesture{watched, proxy, proxy->writesTo(), mouse->button(), false};
        return false;
    }
    case QEvent::MouseMove:
        if (!heldOnWidget(watched) || !(mouse->buttons() & s_held->button))
            return false;
        if (!s_held->cut && moved(*s_held))
            s_held->cut = true;
        if (!s_held->cut)
            return false;
        mouse->accept();
        return true;
    case QEvent::MouseButtonRelease: {
        if (!heldOnWidget(watched) || mouse->button() != s_held->button)
            return false;
        const Gesture g = *std::exchange(s_held, std::nullopt);
        if (!g.cut && !moved(g))
            return false;
        releaseSilently(bound, g, watched, mouse);
        return true;
    }
    default:
        return false;
    }
}

// The stream was cut, or its control went (its window closed).
bool streamCut() {
    return s_stream && (s_stream->cut || !s_stream->widget);
}

// The rest of a cut stream is taken wherever it lands: once its control has
// gone, the window system hands the rest of a scroll to whatever lies under
// the pointer, and the repeats of a key to whatever holds the focus, which
// the user began nothing on. Only a scroll begun afresh or a key pressed
// afresh (or the stream's own end) lets go of it. Watches every event of the
// application, before any widget's own filter; idle unless a stream is cut.
class CutStreamWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override {
        if (!streamCut())
            return false;
        switch (event->type()) {
        case QEvent::Wheel: {
            if (s_stream->key != 0)
                return false;
            const Qt::ScrollPhase phase = static_cast<QWheelEvent*>(event)->phase();
            // A wheel notch is a gesture of its own; a scroll begun afresh
            // ends what was left of the one before.
            if (phase == Qt::NoScrollPhase)
                return false;
            if (phase == Qt::ScrollBegin) {
                s_stream.reset();
                return false;
            }
            if (phase == Qt::ScrollEnd)
                s_stream.reset();
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A scroll's stream holds no key.
            if (s_stream->key == 0 || key->key() != s_stream->key)
                return false;
            if (!key->isAutoRepeat()) {
                // The held key's own release ends it; pressed afresh, it
                // begins a gesture of its own.
                s_stream.reset();
                if (event->type() == QEvent::KeyPress)
                    return false;
            }
            break;
        }
        default:
            return false;
        }
        event->accept();
        return true;
    }
};

void watchCutStreams() {
    static QPointer<QObject> watch;
    if (!watch && QCoreApplication::instance()) {
        watch = new CutStreamWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
}

// A stream's step: event continues the stream held on watched for key (0:
// a scroll) or begins one. True when the event is taken: the stream was cut.
bool streamStep(TMemProxy_zel7a& bound, QObject* watched, int key, bool begins, QEvent* event) {
    if (begins || !s_stream || s_stream->widget != watched || s_stream->key != key) {
        watchCutStreams();
        s_stream = Stream{watched, &bound, bound.writesTo(), key, false};
        return false;
    }
    if (!s_stream->cut && moved(*s_stream))
        s_stream->cut = true;
    if (!s_stream->cut)
        return false;
    event->accept();
    return true;
}

// The key and wheel step: a key press that is not a repeat, and a wheel
// event outside a phased scroll, is a gesture of its own; the repeats of a
// held key and the updates of a phased scroll continue the gesture of its
// first event. True when the event is taken.
bool keyOrWheelStep(TMemProxy_zel7a& bound, QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->phase() == Qt::NoScrollPhase)
            return false;
        const bool taken = streamStep(bound, watched, 0, wheel->phase() == Qt::ScrollBegin, event);
        if (wheel->phase() == Qt::ScrollEnd && s_stream && s_stream->widget == watched && s_stream->key == 0)
            s_stream.reset();
        return taken;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyRelease) {
        if (!key->isAutoRepeat() && s_stream && s_stream->widget == watched && s_stream->key == key->key())
            s_stream.reset();
        return false;
    }
    return streamStep(bound, watched, key->key(), !key->isAutoRepeat(), event);
}

class BoundWidgetFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            // The memory API's filter does not look at these.
            if (auto* bound = dynamic_cast<TMemProxy_zel7a*>(watched))
                return keyOrWheelStep(*bound, watched, event);
            return false;
        default:
            // The memory API's filter looks at nothing else either.
            return false;
        }
        if (event == s_delivering)
            return false;
        auto* bound = dynamic_cast<TMemProxy_zel7a*>(watched);
        if (!bound)
            return false;
        if (gestureStep(*bound, watched, static_cast<QMouseEvent*>(event)))
            return true;
        QObject* companion = companionOf(*bound);
        return companion && companion->eventFilter(watched, event);
    }
};

// The window object stands in: its top-level window, or the sub-window of
// the workspace that holds it.
const QObject* windowOf(QObject* object) {
    QWidget* widget = qobject_cast<QWidget*>(object);
    while (widget && !widget->isWindow() && widget->windowType() != Qt::SubWindow && widget->parentWidget())
        widget = widget->parentWidget();
    return widget ? widget : object;
}

} // namespace

QObject* boundWidgetFilter() {
    static QPointer<QObject> filter;
    if (!filter)
        filter = new BoundWidgetFilter(QCoreApplication::instance());
    return filter;
}

bool watching() {
    return NS_Utilities::mainThreadRunning() &&
           (s_held || s_stream || NS_Utilities::CNumEdit_zel7a::anyOpen());
}

namespace {

// proxy writes elsewhere now than before: what is held on it ends.
template <typename G> void letGoOf(TMemProxy_zel7a& proxy, std::optional<G>& held) {
    QObject* object = proxy.asQObject();
    if (held && !held->cut &&
        (&proxy == held->proxy || (object && NS_Utilities::liesWithin(object, held->widget)) || moved(*held)))
        held->cut = true;
}

void letGoOf(TMemProxy_zel7a& proxy, const TMemProxy_zel7a::TBoundTo& before) {
    QObject* object = proxy.asQObject();
    letGoOf(proxy, s_held);
    letGoOf(proxy, s_stream);
    // A number typed into a value label goes to the control the label feeds,
    // which no binding names. So when a bound control is re-addressed (a
    // pairing), every number being typed in its window is dropped; a first
    // bind moves nothing anyone typed for.
    if (object)
        NS_Utilities::CNumEdit_zel7a::abortWithin(before.hasAddress() ? windowOf(object) : object);
}

} // namespace

void rebound(TMemProxy_zel7a& proxy, const TMemProxy_zel7a::TBoundTo& before) {
    if (watching() && proxy.boundTo() != before)
        letGoOf(proxy, before);
}

void retargeted(TMemProxy_zel7a& proxy, const TMemProxy_zel7a::TBoundTo& before) {
    if (watching() && proxy.writesTo() != before)
        letGoOf(proxy, before);
}

namespace {

template <typename G> void cutWithin(const QObject* root, std::optional<G>& held) {
    if (root && held && held->widget && NS_Utilities::liesWithin(held->widget, root))
        held->cut = true;
}

template <typename G> void forget(const TMemProxy_zel7a* proxy, std::optional<G>& held) {
    if (held && held->proxy == proxy) {
        held->proxy = nullptr;
        held->cut = true;
    }
}

} // namespace

void cutWithin(const QObject* root) {
    cutWithin(root, s_held);
    cutWithin(root, s_stream);
}

void forget(const TMemProxy_zel7a* proxy) {
    if (!NS_Utilities::mainThreadRunning())
        return;
    forget(proxy, s_held);
    forget(proxy, s_stream);
}

const QObject* heldOn() {
    return s_held ? s_held->widget.data() : nullptr;
}

bool heldIsCut() {
    return s_held && s_held->cut;
}

} // namespace NSHeldGesture
