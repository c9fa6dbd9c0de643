// Value-based undo and redo: a step is a buffer of parameter records holding
// the values before an edit; undoing writes them back (to the console too)
// and keeps the values it overwrote as the redo step.

#include "console/link/OrlanIMemAPI.h"

#include "memapi/TMemProxy_zel7a.h"
#include "memapi/TParamInfo.h"

#include <QBuffer>
#include <QDataStream>
#include <QMutexLocker>

namespace {

// The limit applies to the undo list and the redo list separately.
constexpr int kMaxUndoSteps = 1024;

// The records of a step, read until the bytes run out or a record is cut.
QList<TParamInfo> recordsOf(const QByteArray& bytes) {
    QList<TParamInfo> records;
    QDataStream in(bytes);
    while (!in.atEnd()) {
        TParamInfoReader_zel7a reader(&in);
        if (!reader.valid())
            break;
        records.append(reader);
    }
    return records;
}

} // namespace

// Takes ownership of the buffer and puts it at the end of one list, where MAPI_performUndoRedo
// takes steps from. Returns 1 when the step adds to the history and 0 when it replaces an
// identical last undo step.
int OrlanIMemAPI::pushUndoStep(QBuffer* buffer, bool toUndo, bool clearRedo) {
    int result = 1;
    {
        QMutexLocker lock(m_mutex);
        if (clearRedo) {
            qDeleteAll(m_redo);
            m_redo.clear();
        }
        QList<QBuffer*>& target = toUndo ? m_undo : m_redo;
        // Pressing a control twice without changing it records one step.
        if (toUndo && !m_undo.isEmpty() && m_undo.last()->data() == buffer->data()) {
            delete m_undo.takeLast();
            result = 0;
        }
        target.append(buffer);
        // Steps are dropped from the front, so the 1025th push deletes the oldest one.
        if (target.size() > kMaxUndoSteps)
            delete target.takeFirst();
    }
    // The lock's block has ended by here, so the menu update runs without this function holding
    // the mutex.
    if (!codeSaysYes(MAPI_closingDown(false)))
        emitEditMenuChanged();
    return result;
}

long OrlanIMemAPI::MAPI_save4undo(TMemProxy_zel7a* proxy) {
    if (!proxy)
        return kMAPI_Failed;
    auto* buffer = new QBuffer;
    if (!buffer->open(QIODevice::WriteOnly)) {
        delete buffer;
        return kMAPI_Failed;
    }
    {
        QDataStream stream(buffer);
        proxy->copyParameters(stream, 0);
    }
    // Closing a QBuffer keeps its bytes, so the step can still be compared and read later.
    buffer->close();
    pushUndoStep(buffer, true, false);
    return kMAPI_OK;
}

long OrlanIMemAPI::MAPI_pushUndoObject(QBuffer* buffer) {
    if (!buffer)
        return kMAPI_Failed;
    pushUndoStep(buffer, true, false);
    return kMAPI_OK;
}

// Empties both lists and frees their buffers. documentChangedByLibrary calls this, so no step from
// before a library change can be undone after it.
long OrlanIMemAPI::MAPI_flushUndoBuffers() {
    {
        QMutexLocker lock(m_mutex);
        qDeleteAll(m_undo);
        m_undo.clear();
        qDeleteAll(m_redo);
        m_redo.clear();
    }
    if (!codeSaysYes(MAPI_closingDown(false)))
        emitEditMenuChanged();
    return kMAPI_OK;
}

// Moves one step across: if an edit took a value from 5 to 8, the undo step holds 5; undoing saves
// 8 as the redo step and writes 5 back. An empty list gives kMAPI_Failed.
long OrlanIMemAPI::MAPI_performUndoRedo(bool undo) {
    QBuffer* step = nullptr;
    {
        QMutexLocker lock(m_mutex);
        QList<QBuffer*>& source = undo ? m_undo : m_redo;
        // Once taken off the list, the step belongs to this call, which deletes it below.
        if (!source.isEmpty())
            step = source.takeLast();
    }
    long result = kMAPI_Failed;
    if (step) {
        const QList<TParamInfo> records = recordsOf(step->data());
        auto* overwritten = new QBuffer;
        overwritten->open(QIODevice::WriteOnly);
        {
            QDataStream out(overwritten);
            // The loop works on copies, so the list keeps the old values for the second loop. All
            // current values are read before any is written.
            for (TParamInfo record : records) {
                record.value =
                    MAPI_getValue(record.element, record.parameter, record.channel, false, nullptr);
                TParamInfoWriter_zel7a(record, &out);
            }
        }
        overwritten->close();
        // The step goes to the opposite list, and the remaining redo steps stay, so several undos
        // can be redone in turn.
        pushUndoStep(overwritten, !undo, false);
        for (const TParamInfo& record : records)
            MAPI_setValue(record.element, record.parameter, record.channel, record.value, kDirtyMaskAll, 1);
        delete step;
        result = kMAPI_OK;
    }
    if (!codeSaysYes(MAPI_closingDown(false)))
        emitEditMenuChanged();
    return result;
}

bool OrlanIMemAPI::MAPI_canUndo() {
    QMutexLocker lock(m_mutex);
    return !m_undo.isEmpty();
}

bool OrlanIMemAPI::MAPI_canRedo() {
    QMutexLocker lock(m_mutex);
    return !m_redo.isEmpty();
}

int OrlanIMemAPI::undoCount() const {
    QMutexLocker lock(m_mutex);
    // The cap in pushUndoStep keeps the size well within an int.
    return int(m_undo.size());
}

int OrlanIMemAPI::redoCount() const {
    QMutexLocker lock(m_mutex);
    return int(m_redo.size());
}
