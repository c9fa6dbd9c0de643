/*
 * Runs a store of port identities over a port list that the test makes up, and compares what it
 * finds with what stands in the settings. A run begins with start, which reads the stored lists,
 * and ends with Release, which writes names and identities back. Later runs in a test build on
 * what earlier ones left, so the order of start, lookup and Release matters. Some tests also put a
 * transport on the store, to check port numbers, readable names and the list made for the host.
 */
#include "transport/MIDITransportFactory.h"
#include "transport/UniIMIDIPortAccessor_zel7a.h"

#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cstdlib>

namespace {

const QString kDomain = "zel7a-tests";
const QString kProduct = "port-identities";

// The store over a system whose ports the test sets.
class FakePorts : public UniIMIDIPortAccessor_zel7a {
public:
    FakePorts(QStringList inputs, QStringList outputs)
        : UniIMIDIPortAccessor_zel7a(kDomain, kProduct), m_ports{std::move(inputs), std::move(outputs)} {}

protected:
    // The index counts from 0 here, while the texts the store makes count from 1: inputs {"A",
    // "B"} give "A<[Inp]>" for index 0, which the store lists as "1;A<[Inp]>". An index outside
    // the list gives a null string.
    QString systemPortName(int index, bool output) const override {
        const QStringList& ports = m_ports[output ? 1 : 0];
        if (index < 0 || index >= ports.size())
            return QString();
        return ports[index] + (output ? "<[Out]>" : "<[Inp]>");
    }
    int numberOfSystemPorts(bool output) const override { return int(m_ports[output ? 1 : 0].size()); }

private:
    QStringList m_ports[2];
};

FakePorts* start(const QStringList& inputs, const QStringList& outputs = {}) {
    auto* ports = new FakePorts(inputs, outputs);
    // The port lists come from virtual methods, which a base class constructor could not reach in
    // this class. That is why init is a call of its own after construction, and no lookup may come
    // before it.
    ports->init();
    return ports;
}

QUuid idOf(const IMIDIPortAccessor_zel7a& ports, const QString& portText, bool output = false) {
    // Searches the map by value, from text to identity. A text that is not listed gives a null
    // identity, so a missing port shows up as isNull or as a failed comparison.
    return ports.plugs(output).key(portText);
}

class PortIdentities : public ::testing::Test {
protected:
    QStringList stored(const char* key) const {
        // Opens the same domain and product as the store, so it sees what Release wrote. A key
        // that was never written reads as an empty list.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kDomain, kProduct);
        return settings.value(key).toStringList();
    }
    void store(const char* key, const QStringList& value) {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kDomain, kProduct);
        settings.setValue(key, value);
    }

    // Built before the test body runs, so the settings opened there go to the fresh folder. Each
    // test gets its own fixture and so begins as a first run.
    transport_test::ScratchSettings scratch;
};

TEST_F(PortIdentities, FirstRunMakesIdentitiesThatReleaseKeepsInStep) {
    IMIDIPortAccessor_zel7a* ports = start({"A", "B"}, {"X"});
    const QUuid a = idOf(*ports, "1;A<[Inp]>"), b = idOf(*ports, "2;B<[Inp]>"),
                x = idOf(*ports, "1;X<[Out]>", true);
    EXPECT_FALSE(a.isNull());
    EXPECT_FALSE(b.isNull());
    EXPECT_FALSE(x.isNull());
    EXPECT_EQ((QSet<QUuid>{a, b, x}).size(), 3);
    EXPECT_TRUE(stored(UniIMIDIPortAccessor_zel7a::kInputNamesKey).isEmpty())
        << "nothing is written before Release";

    ports->Release();
    const QStringList names = stored(UniIMIDIPortAccessor_zel7a::kInputNamesKey);
    const QStringList ids = stored(UniIMIDIPortAccessor_zel7a::kInputIdsKey);
    ASSERT_EQ(names.size(), 2);
    ASSERT_EQ(ids.size(), 2);
    // Names and identities belong together by position, but the order of the entries is left open.
    // Each identity is therefore checked against the name at its own index.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(QUuid::fromString(ids[k]), names[k] == "1;A<[Inp]>" ? a : b) << names[k].toStdString();
    EXPECT_EQ(stored(UniIMIDIPortAccessor_zel7a::kOutputNamesKey), QStringList{"1;X<[Out]>"});
    EXPECT_EQ(stored(UniIMIDIPortAccessor_zel7a::kOutputIdsKey), QStringList{x.toString()});
}

// The lists only grow; a port at the same place with the same name keeps its
// identity, also after a run in which the ports stood in another order.
TEST_F(PortIdentities, APortIsFoundAgainByItsIdentity) {
    IMIDIPortAccessor_zel7a* first = start({"A", "B"});
    const QUuid a = idOf(*first, "1;A<[Inp]>"), b = idOf(*first, "2;B<[Inp]>");
    first->Release();

    IMIDIPortAccessor_zel7a* same = start({"A", "B"});
    EXPECT_EQ(idOf(*same, "1;A<[Inp]>"), a);
    EXPECT_EQ(idOf(*same, "2;B<[Inp]>"), b);
    same->Release();
    EXPECT_EQ(stored(UniIMIDIPortAccessor_zel7a::kInputIdsKey).size(), 2) << "nothing new to append";

    // The number is part of the stored text, so "1;B<[Inp]>" matches neither "1;A<[Inp]>" nor
    // "2;B<[Inp]>". Both ports count as new, and the lists grow from two entries to four.
    IMIDIPortAccessor_zel7a* swapped = start({"B", "A"});
    const QUuid b1 = idOf(*swapped, "1;B<[Inp]>"), a2 = idOf(*swapped, "2;A<[Inp]>");
    EXPECT_EQ((QSet<QUuid>{a, b, b1, a2}).size(), 4) << "moved ports get new identities";
    swapped->Release();
    const QStringList namesThen = stored(UniIMIDIPortAccessor_zel7a::kInputNamesKey);
    const QStringList idsThen = stored(UniIMIDIPortAccessor_zel7a::kInputIdsKey);
    EXPECT_EQ(namesThen.size(), 4);
    EXPECT_EQ(idsThen.size(), 4);

    // A and B match the two oldest of the four entries. Only C is new, which makes five.
    IMIDIPortAccessor_zel7a* back = start({"A", "B", "C"});
    EXPECT_EQ(idOf(*back, "1;A<[Inp]>"), a);
    EXPECT_EQ(idOf(*back, "2;B<[Inp]>"), b);
    TMIDITransport_zel7a* transport = MIDITransportInstance(back);
    // Port numbers count from 1 in both directions: identity a gives 1, and number 2 gives
    // identity b.
    EXPECT_EQ(transport->getInpDescriptorPort(a), 1);
    EXPECT_EQ(transport->getInpDescriptorPort(b), 2);
    EXPECT_EQ(transport->getInpPortDescriptor(2), b);
    transport->Release();
    back->Release();
    const QStringList names = stored(UniIMIDIPortAccessor_zel7a::kInputNamesKey);
    const QStringList ids = stored(UniIMIDIPortAccessor_zel7a::kInputIdsKey);
    ASSERT_EQ(names.size(), 5);
    ASSERT_EQ(ids.size(), 5);
    EXPECT_EQ(names.mid(0, 4), namesThen) << "stored entries are never changed";
    EXPECT_EQ(ids.mid(0, 4), idsThen);
    EXPECT_EQ(names.last(), "3;C<[Inp]>");
}

TEST_F(PortIdentities, BrokenSettingsNeverHideAPort) {
    const QString good = QUuid::createUuid().toString();
    struct Case {
        const char* what;
        QStringList names, ids;
    };
    // In each case the first entry is intact, so port 1 must keep the good identity whatever is
    // wrong after it.
    const Case cases[] = {
        {"more names than ids", {"1;A<[Inp]>", "2;B<[Inp]>", "3;C<[Inp]>"}, {good}},
        {"an unreadable identity", {"1;A<[Inp]>", "2;B<[Inp]>"}, {good, "not an identity"}},
        {"one identity for two ports", {"1;A<[Inp]>", "2;B<[Inp]>"}, {good, good}},
    };
    for (const Case& c : cases) {
        store(UniIMIDIPortAccessor_zel7a::kInputNamesKey, c.names);
        store(UniIMIDIPortAccessor_zel7a::kInputIdsKey, c.ids);
        IMIDIPortAccessor_zel7a* ports = start({"A", "B", "C"});
        // Ports are kept by identity, so two that shared one, or had a null one, would collapse
        // into a single entry. A count of 3 shows that each port has its own.
        EXPECT_EQ(ports->numberOfPlugs(false), 3) << c.what;
        EXPECT_EQ(idOf(*ports, "1;A<[Inp]>"), QUuid::fromString(good)) << c.what;
        EXPECT_FALSE(ports->plugs(false).contains(QUuid())) << c.what;
        ports->Release();
        const QStringList names = stored(UniIMIDIPortAccessor_zel7a::kInputNamesKey);
        const QStringList ids = stored(UniIMIDIPortAccessor_zel7a::kInputIdsKey);
        EXPECT_EQ(names.size(), ids.size()) << c.what << ": the lists are written in step";
        EXPECT_EQ(names.indexOf("3;C<[Inp]>") >= 0, true) << c.what;
    }
}

TEST_F(PortIdentities, NamesAndIdentitiesAreLookedUpInBothDirections) {
    IMIDIPortAccessor_zel7a* ports = start({"Desk"}, {"Desk", "Other"});
    const QUuid in = idOf(*ports, "1;Desk<[Inp]>"), out = idOf(*ports, "1;Desk<[Out]>", true);
    EXPECT_NE(in, out);
    // The flag contradicts the suffix in this call and the next, and the port is still found: the
    // suffix decides. The name is given without its number, but "Desk" without a suffix finds
    // nothing.
    EXPECT_EQ(ports->portIdentity("Desk<[Out]>", false), out);
    EXPECT_EQ(ports->portIdentity("Desk<[Inp]>", true), in);
    EXPECT_TRUE(ports->portIdentity("Desk", false).isNull());
    EXPECT_EQ(ports->portName(out), "1;Desk<[Out]>");
    EXPECT_EQ(ports->portName(QUuid::createUuid()), "<unknown port name>");
    EXPECT_EQ(ports->numberOfPlugs(false), 1);
    EXPECT_EQ(ports->numberOfPlugs(true), 2);

    TMIDITransport_zel7a* transport = MIDITransportInstance(ports);
    // The readable name drops both the number and the suffix: "1;Desk<[Inp]>" becomes "Desk". An
    // identity the store does not know comes back as its own text.
    EXPECT_EQ(transport->friendlyName(in), "Desk");
    EXPECT_EQ(transport->friendlyName(out), "Desk");
    const QUuid unknown = QUuid::createUuid();
    EXPECT_EQ(transport->friendlyName(unknown), unknown.toString());
    EXPECT_EQ(transport->getOutDescriptorPort(idOf(*ports, "2;Other<[Out]>", true)), 2);
    // An identity from the other direction gives 0, which is no valid port number. Likewise,
    // number 3 lies past the two outputs and gives a null identity.
    EXPECT_EQ(transport->getOutDescriptorPort(in), 0);
    EXPECT_TRUE(transport->getOutPortDescriptor(3).isNull());
    EXPECT_EQ(transport->numberOfInputs(), 1);
    EXPECT_EQ(transport->numberOfOutputs(), 2);
    transport->Release();
    ports->Release();
}

TEST_F(PortIdentities, PortListIsSortedByTextForTheHost) {
    // Eleven ports bring in two-digit numbers, where text order and number order part: '0' (0x30)
    // and '1' (0x31) come before ';' (0x3B), so 10 and 11 lead.
    QStringList inputs;
    for (int i = 1; i <= 11; ++i)
        inputs << QString("In %1").arg(i);
    IMIDIPortAccessor_zel7a* ports = start(inputs);

    TMIDIPortList list;
    TMIDITransport_zel7a::MIDIPorts(ports, false, &list);
    ASSERT_EQ(list.count, 11);
    ASSERT_NE(list.records, nullptr);
    std::vector<int> numbers;
    for (int k = 0; k < list.count; ++k) {
        const TMIDIPortRecord& r = list.records[k];
        numbers.push_back(r.portNumber);
        EXPECT_EQ(*r.name, QString("In %1<[Inp]>").arg(r.portNumber));
        // The record holds number and name apart, so the text used by the store is put together
        // again to find the identity.
        const QUuid id = idOf(*ports, QString("%1;In %1<[Inp]>").arg(r.portNumber));
        EXPECT_EQ(r.identity.Data1, id.data1);
        EXPECT_EQ(r.identity.Data2, id.data2);
        EXPECT_EQ(r.identity.Data3, id.data3);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r.identity.Data4), 8),
                  QByteArray(reinterpret_cast<const char*>(id.data4), 8));
    }
    EXPECT_EQ(numbers, (std::vector<int>{10, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9})); // "10;" sorts before "1;"

    TMIDIPortRecord* before = list.records;
    TMIDITransport_zel7a::MIDIPorts(ports, true, &list);
    EXPECT_EQ(list.records, before) << "a list that holds records is left alone";

    // The caller owns the names and the array. The names go first, as they are reached through the
    // array.
    for (int k = 0; k < list.count; ++k)
        FreeOLEString(list.records[k].name);
    std::free(list.records);

    TMIDIPortList outputs;
    TMIDITransport_zel7a::MIDIPorts(ports, true, &outputs);
    EXPECT_EQ(outputs.count, 0);
    EXPECT_EQ(outputs.records, nullptr);
    ports->Release();
}

} // namespace
