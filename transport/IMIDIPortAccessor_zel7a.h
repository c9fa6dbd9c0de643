// The store of MIDI port identities. The host makes it with MIDIPortAccessor,
// hands it to the transport, asks it for identities and names, and ends it
// with Release, which keeps the identities for the next run.
//
// Port text: the port's 1-based position in the system's list, ";", its
// display name, which ends in "<[Inp]>" for an input and "<[Out]>" for an
// output ("2;Console<[Out]>").
#pragma once

#include "transport/transport_export.h"

#include <QMap>
#include <QString>
#include <QUuid>

// Identity -> port text, of one direction.
using TMIDIPlugMap = QMap<QUuid, QString>;

class ZEL7A_TRANSPORT_EXPORT IMIDIPortAccessor_zel7a {
public:
    // Writes the identities of new ports to the settings and deletes the store.
    virtual void Release() = 0;
    // The identity whose port name (text after the position) is name; inputs
    // are searched first, then outputs, whatever output says (the name's
    // suffix tells the direction). Null when none matches.
    virtual QUuid portIdentity(const QString& name, bool output) const = 0;
    // The whole port text of an identity; "<unknown port name>" when unknown.
    virtual QString portName(const QUuid& identity) const = 0;
    virtual int numberOfPlugs(bool output) const = 0;
    virtual const TMIDIPlugMap& plugs(bool output) const = 0;

protected:
    virtual ~IMIDIPortAccessor_zel7a();
};
