// QObject::connect by SIGNAL() and SLOT() texts, with each text looked up once
// per class: Qt parses both texts on every call of its own connect, and a
// window binds hundreds of notifiers and line edits as it opens.
#pragma once

#include "memapi/memapi_export.h"

#include <QObject>

// As QObject::connect(sender, signal, receiver, member, type), with the same
// warnings for a signal or member that is missing or cannot be called with
// the signal's arguments.
ZEL7A_MEMAPI_EXPORT QMetaObject::Connection connectMembers(const QObject* sender, const char* signal,
                                                           const QObject* receiver, const char* member,
                                                           Qt::ConnectionType type = Qt::AutoConnection);

// Whether the object's class has the SIGNAL() or SLOT() text's member.
ZEL7A_MEMAPI_EXPORT bool hasMember(const QObject* object, const char* text);
