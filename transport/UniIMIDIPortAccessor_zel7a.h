// Port identities kept in Qt settings, over any system that can list its
// ports by 0-based index.
//
// Four string lists, entry k of a names list paired with entry k of the ids
// list of the same direction:
//   "/preferences/SystemPorts/Input/portNames"   port texts of inputs
//   "/preferences/SystemPorts/Input/portIds"     their identities (QUuid text)
//   "/preferences/SystemPorts/Output/portNames"  port texts of outputs
//   "/preferences/SystemPorts/Output/portIds"    their identities
// The lists only grow: a port found again with the same port text keeps its
// identity, a port that moved or was renamed gets a new one.
#pragma once

#include "transport/IMIDIPortAccessor_zel7a.h"

#include <QSettings>
#include <memory>

class UniIMIDIPortAccessor_zel7a : public IMIDIPortAccessor_zel7a {
public:
    static const char* const kInputNamesKey;
    static const char* const kInputIdsKey;
    static const char* const kOutputNamesKey;
    static const char* const kOutputIdsKey;

    // domain and product name the settings (organisation and application).
    UniIMIDIPortAccessor_zel7a(const QString& domain, const QString& product);

    // Fills the maps from the system's ports and the settings; called once,
    // right after construction.
    void init();

    void Release() override;
    QUuid portIdentity(const QString& name, bool output) const override;
    QString portName(const QUuid& identity) const override;
    int numberOfPlugs(bool output) const override;
    const TMIDIPlugMap& plugs(bool output) const override;

    // A port text cut into its position and its name (the text after the
    // first ";"); position 0 when the text has none.
    static int portNumberOf(const QString& portText);
    static QString portNameOf(const QString& portText);

protected:
    ~UniIMIDIPortAccessor_zel7a() override;
    // The display name of the system's port at a 0-based index, with its
    // direction's suffix; empty when there is no port at that index.
    virtual QString systemPortName(int index, bool output) const = 0;
    virtual int numberOfSystemPorts(bool output) const = 0;

private:
    std::unique_ptr<QSettings> openSettings() const;

    TMIDIPlugMap m_plugs[2]; // 0 inputs, 1 outputs
    QString m_domain;
    QString m_product;
};
