/*
 * Gives each system port an identity that survives restarts, by matching port texts against lists
 * kept in the settings. init builds one map per direction, from identity to a text such as
 * "1;Keys<[Inp]>", and the lookups answer from these maps without asking the system again. Release
 * adds the new pairs to the settings and deletes the object, so init must come first and nothing
 * may be used after Release.
 */
#include "transport/UniIMIDIPortAccessor_zel7a.h"

#include "platform/corefoundation/CFUUID.h"

#include <QByteArray>
#include <algorithm>

IMIDIPortAccessor_zel7a::~IMIDIPortAccessor_zel7a() = default;

const char* const UniIMIDIPortAccessor_zel7a::kInputNamesKey = "/preferences/SystemPorts/Input/portNames";
const char* const UniIMIDIPortAccessor_zel7a::kInputIdsKey = "/preferences/SystemPorts/Input/portIds";
const char* const UniIMIDIPortAccessor_zel7a::kOutputNamesKey = "/preferences/SystemPorts/Output/portNames";
const char* const UniIMIDIPortAccessor_zel7a::kOutputIdsKey = "/preferences/SystemPorts/Output/portIds";

namespace {

const char* namesKey(int direction) {
    return direction ? UniIMIDIPortAccessor_zel7a::kOutputNamesKey
                     : UniIMIDIPortAccessor_zel7a::kInputNamesKey;
}
const char* idsKey(int direction) {
    return direction ? UniIMIDIPortAccessor_zel7a::kOutputIdsKey : UniIMIDIPortAccessor_zel7a::kInputIdsKey;
}

QUuid newIdentity() {
    CFUUIDRef uuid = CFUUIDCreate(nullptr);
    // The bytes are copied out by value, so the reference can be released before they are used.
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    CFRelease(uuid);
    // The bytes come in the order of the text form: big-endian fields.
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(&bytes), sizeof bytes));
}

// The stored lists of one direction, cut to the entries that have a partner:
// lists out of step (edited by hand, half written) would pair every later
// name with the wrong identity.
struct StoredLists {
    QStringList names;
    QStringList ids;
    bool cut = false;
};

StoredLists readLists(QSettings& settings, int direction) {
    StoredLists lists{settings.value(namesKey(direction)).toStringList(),
                      settings.value(idsKey(direction)).toStringList()};
    // With 5 names and 4 ids both lists are cut to 4 and cut is set, which makes Release write the
    // shortened lists back. Missing keys give two empty lists, which are in step.
    const qsizetype paired = std::min(lists.names.size(), lists.ids.size());
    lists.cut = lists.names.size() != paired || lists.ids.size() != paired;
    lists.names.resize(paired);
    lists.ids.resize(paired);
    return lists;
}

} // namespace

// The maps stay empty until init, because the virtual functions that list the system's ports
// cannot reach a derived class from this constructor.
UniIMIDIPortAccessor_zel7a::UniIMIDIPortAccessor_zel7a(const QString& domain, const QString& product)
    : m_domain(domain), m_product(product) {}

UniIMIDIPortAccessor_zel7a::~UniIMIDIPortAccessor_zel7a() = default;

std::unique_ptr<QSettings> UniIMIDIPortAccessor_zel7a::openSettings() const {
    // The user's own settings, which read through to the system-wide ones:
    // system-wide settings are not writable for a user here, and identities
    // that cannot be written are new at every start.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, m_domain, m_product);
}

void UniIMIDIPortAccessor_zel7a::init() {
    std::unique_ptr<QSettings> settings = openSettings();
    for (int direction = 0; direction < 2; ++direction) {
        const bool output = direction == 1;
        const StoredLists stored = readLists(*settings, direction);
        const int count = numberOfSystemPorts(output);
        for (int i = 0; i < count; ++i) {
            // The position is part of the text that is looked up, so the same device at another
            // index finds no stored entry and gets a new identity.
            const QString text = QString::number(i + 1) + QLatin1Char(';') + systemPortName(i, output);
            const qsizetype at = stored.names.indexOf(text);
            QUuid identity = at >= 0 ? QUuid::fromString(stored.ids[at]) : QUuid();
            // An unreadable or doubly used identity would hide another port.
            if (identity.isNull() || m_plugs[0].contains(identity) || m_plugs[1].contains(identity))
                identity = newIdentity();
            // Inserting an existing key would replace its text and lose a port, and portName
            // searches both maps, so identities must be unique across the two directions.
            m_plugs[direction].insert(identity, text);
        }
    }
}

void UniIMIDIPortAccessor_zel7a::Release() {
    {
        std::unique_ptr<QSettings> settings = openSettings();
        for (int direction = 0; direction < 2; ++direction) {
            // The lists are read afresh, so that entries stored since init are kept and only
            // identities not yet among them are appended.
            StoredLists stored = readLists(*settings, direction);
            QStringList newNames;
            QStringList newIds;
            for (auto it = m_plugs[direction].cbegin(); it != m_plugs[direction].cend(); ++it) {
                const QString id = it.key().toString();
                if (!stored.ids.contains(id)) {
                    newNames << it.value();
                    newIds << id;
                }
            }
            // A direction with nothing new is still written when its lists were cut, so that the
            // stored lists are in step again.
            if (newIds.isEmpty() && !stored.cut)
                continue;
            // Names and ids are extended in the same order, which keeps entry k of one list paired
            // with entry k of the other.
            settings->setValue(namesKey(direction), stored.names + newNames);
            settings->setValue(idsKey(direction), stored.ids + newIds);
        }
        settings->sync();
    }
    // The settings object is already gone here, as its block has ended.
    delete this;
}

// "12;Keys" gives 12; a text without ";" or with no number before it gives 0, which no 1-based
// port uses.
int UniIMIDIPortAccessor_zel7a::portNumberOf(const QString& portText) {
    const qsizetype cut = portText.indexOf(QLatin1Char(';'));
    return cut < 0 ? 0 : portText.left(cut).toInt();
}

QString UniIMIDIPortAccessor_zel7a::portNameOf(const QString& portText) {
    const qsizetype cut = portText.indexOf(QLatin1Char(';'));
    return cut < 0 ? QString() : portText.mid(cut + 1);
}

// The name must carry its direction suffix but not its number. Inputs are searched first, and
// among ports of the same name the first in map order is answered.
QUuid UniIMIDIPortAccessor_zel7a::portIdentity(const QString& name, bool) const {
    for (const TMIDIPlugMap& plugs : m_plugs)
        for (auto it = plugs.cbegin(); it != plugs.cend(); ++it)
            if (portNameOf(it.value()) == name)
                return it.key();
    return QUuid();
}

// Answers the whole port text with its number, not the bare name. The text for an unknown identity
// has no ";", so portNumberOf turns it into 0.
QString UniIMIDIPortAccessor_zel7a::portName(const QUuid& identity) const {
    for (const TMIDIPlugMap& plugs : m_plugs)
        if (auto it = plugs.constFind(identity); it != plugs.cend())
            return it.value();
    return QStringLiteral("<unknown port name>");
}

int UniIMIDIPortAccessor_zel7a::numberOfPlugs(bool output) const {
    return int(m_plugs[output ? 1 : 0].size());
}

// The reference points into this object and ends with Release.
const TMIDIPlugMap& UniIMIDIPortAccessor_zel7a::plugs(bool output) const {
    return m_plugs[output ? 1 : 0];
}
