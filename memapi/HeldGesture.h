// What the user holds on a bound control lands where it was begun, or
// nowhere.
//
// From the press of a mouse button on a bound widget to its release, the
// widget acts on the address its binding held at the press: its own, or for
// a widget made of parts (a column of sends, a graph with knobs) the part
// under the pointer (realMemoryProxy), and on where that writes (writesTo:
// for most the bound address, for some a target found through other
// parameters). When that moves meanwhile (the window binds itself to another
// channel or rack, a pairing re-addresses the control, a re-patch moves a
// converter input under it: retargeted) or the window re-targets itself
// (cutWithin), the gesture is cut: it ends without writing. Its further moves
// no longer reach the widget, its release reaches it with the binding silent
// (so the widget ends its drag as it always does, and writes nothing), and
// the widget then shows what its binding holds now. A key (a button) ends a
// cut press with no click: it does not toggle, and nothing a window connected
// to its clicked, toggled or released signals runs, so that window slots
// acting on a key's click are covered as the key's own write is. (A key
// whose release takes back what its press did, a momentary key, pairs the
// two through NSControls::MomentaryKey: a cut press has no released signal.)
// A wheel notch or a key press is a gesture of its own and writes at once
// where the control is bound at that moment. But the repeats of a held key
// (its auto-repeat) and the updates of a phased scroll (a touchpad's begin,
// updates and end) continue the gesture of the key's first press or the
// scroll's first event, on the address that took it: when that moves, the
// window re-targets itself or the control goes (its window closes), the rest
// is taken here and writes nothing, wherever the window system hands it (the
// control under the pointer, the one that holds the focus). A key pressed
// afresh, or a scroll begun afresh, is a gesture of its own.
//
// A release that never comes (the widget was hidden under the pointer) does
// not hold the next gesture: a new press of the same button begins a new
// gesture. Only another button pressed while the first is down, or the
// second click of a double click, joins the gesture held.
//
// A number being typed into an editor inside a bound control belongs to the
// address too: when the control's binding moves, the editor closes without
// a number. A value label is not bound and feeds a control no binding names,
// so a control re-addressed while bound (a pairing) closes every number
// editor open in its window. (A name being typed is dropped by its name
// observer when that is bound elsewhere: TNameObserver_zel7a.)
//
// Every bound widget carries the binding's event filter, which hands each of
// the widget's events here before the memory API's own filter sees them, and
// the binding reports every re-bind (rebound). Nothing needs to be done by a
// control for the rule to hold, as long as it writes nothing while its
// binding is silent (m_silent above 0), as every bound control must, and
// reports a write target that moves without a bind (retargeted).
//
// GUI thread only. One gesture at a time: a press while one is held begins
// the next and forgets the one before.
#pragma once

#include "memapi/TMemProxy_zel7a.h"
#include "memapi/memapi_export.h"

class QEvent;
class QObject;

namespace NSHeldGesture {

// The event filter the binding puts on every bound widget: the gesture's
// own step, then the event filter of the memory API the widget is bound to
// (its companion object). Made on first use, a child of the application.
ZEL7A_MEMAPI_EXPORT QObject* boundWidgetFilter();

// Whether a re-bind may concern anything held (a gesture, an open number
// editor): the binding asks before it looks at the addresses.
ZEL7A_MEMAPI_EXPORT bool watching();
// proxy was just bound again; before is where it wrote before the bind
// (its memory API, element, parameter and channel, bound or not). Cuts the
// gesture held on proxy's widget, or on the widget proxy is a part of, and
// closes number editors open inside proxy (inside its window when proxy was
// bound before), when the address moved.
ZEL7A_MEMAPI_EXPORT void rebound(TMemProxy_zel7a& proxy, const TMemProxy_zel7a::TBoundTo& before);
// proxy's write target moved without a bind; before is proxy's writesTo()
// before the move. Cuts and closes as rebound does, when it moved.
ZEL7A_MEMAPI_EXPORT void retargeted(TMemProxy_zel7a& proxy, const TMemProxy_zel7a::TBoundTo& before);
// A window's re-target: the gesture held on root or a widget inside it is cut.
ZEL7A_MEMAPI_EXPORT void cutWithin(const QObject* root);
// proxy is going away.
void forget(const TMemProxy_zel7a* proxy);

// The widget a gesture is held on now (null for none), and whether that
// gesture was cut.
ZEL7A_MEMAPI_EXPORT const QObject* heldOn();
ZEL7A_MEMAPI_EXPORT bool heldIsCut();

} // namespace NSHeldGesture
