// What the graphs and meters of the widget library share: the checked paste
// of a run of parameter records, the copy of such a run, and the address of
// a module's element found by name.
#pragma once

#include "memapi/IMemAPI.h"
#include "memapi/MemAPIRef.h"
#include "memapi/TMemProxy_zel7a.h"
#include "widgets/widgets_export.h"

#include <QList>
#include <QtGlobal>
#include <cmath>
#include <functional>

class QPainter;
class QWidget;

class QDataStream;

namespace NSGraphs {

// v as an int, truncated toward zero; far out of range it is clamped, and a
// value that is not finite gives 0.
inline int truncated(double v) {
    return std::isfinite(v) ? int(std::trunc(qBound(-1.0e9, v, 1.0e9))) : 0;
}

// One parameter a graph copies, pastes or resets.
struct TGraphParam {
    short element;
    short parameter;
};

// The stream a copy or paste hands process() in its data.
QDataStream* streamOf(const quint8* data);

// Paste: reads one record per target, in order. Only when every record was
// read whole, names the target's element and belongs to the target's
// parameter group are the values written (all dirty sets, sent); a short or
// foreign stream writes nothing. Answers whether the values were written.
ZEL7A_WIDGETS_EXPORT bool pasteRecords(IMemAPI& api, QDataStream* stream, short channel,
                                       const QList<TGraphParam>& targets);
// Copy: one record per target with its current value.
ZEL7A_WIDGETS_EXPORT void copyRecords(IMemAPI& api, QDataStream* stream, short channel,
                                      const QList<TGraphParam>& targets);
// Reset: each target's ordinary default (kind 0), all dirty sets, sent.
ZEL7A_WIDGETS_EXPORT void resetParams(IMemAPI& api, short channel, const QList<TGraphParam>& targets);

// Registers (on) or unregisters the proxy for the keys of the parameters of
// one element and channel.
ZEL7A_WIDGETS_EXPORT void observeParams(IMemAPI& api, TMemProxyBasic_zel7a* proxy, short element,
                                        short channel, const QList<short>& parameters, bool on);
// The widget's erase picture: paint rendered into a widget-sized picture
// that becomes the widget's background (with a picture given, that one).
ZEL7A_WIDGETS_EXPORT void installErasePicture(QWidget* widget, const QPixmap* given,
                                              const std::function<void(QPainter&)>& paint);

// Element and parameter of "module/element" through the memory API's
// module-name table (-1, -1 when it has none).
ZEL7A_WIDGETS_EXPORT IMemAPI::TSingleBaseAddress addressOf(IMemAPI& api, const char* name);

// The meter data of a meter's address, asked for and stopped outside the
// memory mutex: a bind runs connectMemAPI and disconnectMemAPI under it,
// while the first request and the last stop go to the console. post() queues
// the change to the owner's thread (dropped with the owner); stopNow() stops
// at once, for a destructor.
class ZEL7A_WIDGETS_EXPORT TMeterRequest {
public:
    void post(QObject* owner, TMemProxy_zel7a& proxy, bool on);
    void stopNow(TMemProxyBasic_zel7a& proxy);
    bool requested() const { return m_requested; }

private:
    void apply(TMemProxyBasic_zel7a& proxy, const MemAPIRef& api, short element, short parameter,
               short channel, bool on);

    MemAPIRef m_api;
    short m_element = -1, m_parameter = -1, m_channel = -1;
    bool m_requested = false;
};

} // namespace NSGraphs
