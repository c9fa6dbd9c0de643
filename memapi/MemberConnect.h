// QObject::connect and disconnect by SIGNAL() and SLOT() texts, with each
// text looked up once per class: Qt parses both texts and searches the class
// for them on every call of its own, and a window binds hundreds of
// notifiers, line edits and meters as it opens (a meter connects to the
// memory API's companion, whose class has hundreds of members).
#pragma once

#include "memapi/memapi_export.h"

#include <QObject>

// As QObject::connect(sender, signal, receiver, member, type), with the same
// warnings for a signal or member that is missing or cannot be called with
// the signal's arguments.
ZEL7A_MEMAPI_EXPORT QMetaObject::Connection connectMembers(const QObject* sender, const char* signal,
                                                           const QObject* receiver, const char* member,
                                                           Qt::ConnectionType type = Qt::AutoConnection);

// As QObject::disconnect(sender, signal, receiver, member): every connection
// of that signal to that member goes. False, with the same warning, for a
// signal or member that is missing, and when there was no such connection.
ZEL7A_MEMAPI_EXPORT bool disconnectMembers(const QObject* sender, const char* signal, const QObject* receiver,
                                           const char* member);

// Whether the object's class has the SIGNAL() or SLOT() text's member.
ZEL7A_MEMAPI_EXPORT bool hasMember(const QObject* object, const char* text);
