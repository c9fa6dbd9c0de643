// What the graphs and meters of the widget library share: the checked paste
// of a run of parameter records, the copy of such a run, and the address of
// a module's element found by name.
#pragma once

#include "memapi/IMemAPI.h"
#include "memapi/TMemProxy_zel7a.h"
#include "widgets/widgets_export.h"

#include <QList>

class QDataStream;

namespace NSGraphs {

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

// Element and parameter of "module/element" through the memory API's
// module-name table (-1, -1 when it has none).
ZEL7A_WIDGETS_EXPORT IMemAPI::TSingleBaseAddress addressOf(IMemAPI& api, const char* name);

} // namespace NSGraphs
