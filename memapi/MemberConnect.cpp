/*
 * Connects and disconnects Qt signals and members given as SIGNAL() or SLOT() texts, and tells
 * whether an object has such a member. The texts are resolved to method indices once per class and
 * remembered in tables shared by the whole process, so repeated connections between objects of the
 * same classes skip the parsing, the search and the argument check. One mutex guards the tables;
 * it is let go before Qt makes or removes the connection.
 */
#include "memapi/MemberConnect.h"

#include <QHash>
#include <QMetaMethod>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

struct Known {
    std::mutex guard;
    // (class, SIGNAL() or SLOT() text) -> method index, -1 for none.
    QHash<std::pair<const QMetaObject*, QByteArray>, int> members;
    // (signal's class, signal, receiver's class, member) -> callable with the signal's arguments.
    QHash<std::pair<std::pair<const QMetaObject*, int>, std::pair<const QMetaObject*, int>>, bool> compatible;
};

Known& known() {
    static Known k;
    return k;
}

// Under the guard. A miss is remembered as -1 and, when told, warned of.
int memberIndex(Known& k, const QMetaObject* meta, const char* text, bool warn) {
    // The search borrows the caller's text without copying it; the insert below stores a deep
    // copy, as the key must outlive that text.
    const auto found =
        k.members.constFind({meta, QByteArray::fromRawData(text, qsizetype(std::strlen(text)))});
    // A remembered miss returns here too, as -1 and without a second warning.
    if (found != k.members.constEnd())
        return *found;
    const QByteArray signature = QMetaObject::normalizedSignature(text + 1);
    int index = -1;
    // The macros put a code digit before the signature: "2clicked()" gives 2, QSIGNAL_CODE, and
    // "clicked()" is looked up among the signals. Another first character leaves the index at -1.
    switch (text[0] - '0') {
    case QSLOT_CODE:
        index = meta->indexOfSlot(signature.constData());
        break;
    case QSIGNAL_CODE:
        index = meta->indexOfSignal(signature.constData());
        break;
    case QMETHOD_CODE:
        index = meta->indexOfMethod(signature.constData());
        break;
    default:
        break;
    }
    k.members.insert({meta, QByteArray(text)}, index);
    if (index < 0 && warn)
        qWarning("connectMembers: %s has no %s", meta->className(), signature.constData());
    return index;
}

} // namespace

QMetaObject::Connection connectMembers(const QObject* sender, const char* signal, const QObject* receiver,
                                       const char* member, Qt::ConnectionType type) {
    // The empty texts must be refused here: memberIndex reads from text + 1, past the terminator
    // of an empty one.
    if (!sender || !receiver || !signal || !member || !*signal || !*member)
        return {};
    const QMetaObject* from = sender->metaObject();
    const QMetaObject* to = receiver->metaObject();
    int signalIndex = -1;
    int memberIndexFound = -1;
    {
        Known& k = known();
        std::lock_guard lock(k.guard);
        signalIndex = memberIndex(k, from, signal, true);
        memberIndexFound = memberIndex(k, to, member, true);
        if (signalIndex < 0 || memberIndexFound < 0)
            return {};
        const auto key = std::pair{std::pair{from, signalIndex}, std::pair{to, memberIndexFound}};
        auto fits = k.compatible.constFind(key);
        if (fits == k.compatible.constEnd()) {
            // A receiver may take fewer arguments than the signal sends, but those it takes must
            // match in order and type.
            const bool ok =
                QMetaObject::checkConnectArgs(from->method(signalIndex), to->method(memberIndexFound));
            if (!ok)
                qWarning("connectMembers: %s::%s cannot take %s::%s", to->className(),
                         to->method(memberIndexFound).methodSignature().constData(), from->className(),
                         from->method(signalIndex).methodSignature().constData());
            fits = k.compatible.insert(key, ok);
        }
        if (!*fits)
            return {};
    }
    return QMetaObject::connect(sender, signalIndex, receiver, memberIndexFound, type);
}

bool disconnectMembers(const QObject* sender, const char* signal, const QObject* receiver,
                       const char* member) {
    if (!sender || !receiver || !signal || !member || !*signal || !*member)
        return false;
    int signalIndex = -1;
    int memberIndexFound = -1;
    {
        Known& k = known();
        std::lock_guard lock(k.guard);
        signalIndex = memberIndex(k, sender->metaObject(), signal, true);
        memberIndexFound = memberIndex(k, receiver->metaObject(), member, true);
    }
    if (signalIndex < 0 || memberIndexFound < 0)
        return false;
    // Needs no argument check: a pair that does not fit simply has no connection to remove.
    return QMetaObject::disconnect(sender, signalIndex, receiver, memberIndexFound);
}

// Probes quietly: a miss gives false without a warning, and is remembered like the others.
bool hasMember(const QObject* object, const char* text) {
    if (!object || !text || !*text)
        return false;
    Known& k = known();
    std::lock_guard lock(k.guard);
    return memberIndex(k, object->metaObject(), text, false) >= 0;
}
