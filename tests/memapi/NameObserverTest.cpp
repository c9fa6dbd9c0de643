/*
 * Tests the tie between a QLineEdit and a name stored in memory as words of four characters.
 * Pressing return packs the text and writes it, then the edit is filled again from memory, so it
 * shows what was kept. Changes in memory travel the other way through the observer and a posted
 * update, so tests of that direction run processPostedEvents before looking at the edit.
 */
#include "memapi/TNameObserver_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr short kName = 9;

// Packs four characters the way the observer is expected to: word("Kick") is 0x4B69636B. The array
// of five admits only four-character literals, and the quint8 casts keep a character above 0x7F
// from spreading its sign into the higher bytes.
qint32 word(const char (&c)[5]) {
    return qint32(quint32(quint8(c[0])) << 24 | quint32(quint8(c[1])) << 16 | quint32(quint8(c[2])) << 8 |
                  quint8(c[3]));
}

class NameObserver : public testing::Test {
protected:
    void SetUp() override {
        // kOther directly follows the four title words, so a long name that ran over would show
        // there.
        api.addModule(kName, "kInputName", 8,
                      {"kNameShort", "kTitle1", "kTitle2", "kTitle3", "kTitle4", "kOther"});
    }
    // A line edit in a window, bound to channel 2.
    TNameObserver_zel7a* bind(const char* address, bool longName) {
        edit = new QLineEdit(&window);
        TNameObserver_zel7a* observer = TNameObserver_zel7a::CreateAndConnect(edit, address, longName);
        api.MAPI_bindChildProxies(&window, 2);
        processPostedEvents();
        return observer;
    }
    void type(const QString& text) {
        edit->setText(text);
        // setText does not emit returnPressed, so the key press is simulated here.
        emit edit->returnPressed();
    }

    TestMemAPI api;
    QWidget window;
    QLineEdit* edit = nullptr;
};

} // namespace

TEST_F(NameObserver, ShortNamePacksFourCharactersFirstInTheHighByte) {
    bind("FEkInputName/kNameShort", false);
    struct Case {
        const char* typed;
        qint32 stored;
        const char* shown;
    } cases[] = {{"Kick", word("Kick"), "Kick"}, {"Kk", word("Kk  "), "Kk  "}};
    for (const Case& c : cases) {
        api.clearRecords();
        type(c.typed);
        EXPECT_EQ(api.value(kName, 0, 2), c.stored) << c.typed;
        ASSERT_EQ(api.writes().size(), 1);
        EXPECT_TRUE(api.writes()[0].send);
        EXPECT_EQ(api.writes()[0].mask, kDirtyMaskAll);
        // The edit shows what memory holds, padding included.
        EXPECT_EQ(edit->text(), c.shown);
    }
}

TEST_F(NameObserver, LongNameIsCutAndWideCharactersBecomeZero) {
    bind("FEkInputName/kTitle1", true);
    // Four words hold 16 characters, so Q to T are dropped and parameter 5 stays 0.
    type("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(api.value(kName, 1, 2), word("ABCD"));
    EXPECT_EQ(api.value(kName, 4, 2), word("MNOP"));
    EXPECT_EQ(api.value(kName, 5, 2), 0);
    EXPECT_EQ(edit->text(), "ABCDEFGHIJKLMNOP");

    type(QString("AB") + QChar(0x20AC) + "D");
    // The euro sign does not fit in a byte and becomes zero, giving 0x41420044. D is stored, but
    // reading ends at the zero, so the edit shows AB.
    EXPECT_EQ(api.value(kName, 1, 2), qint32(quint32('A') << 24 | quint32('B') << 16 | 'D'));
    EXPECT_EQ(edit->text(), "AB");
}

TEST_F(NameObserver, ReadingStopsAtTheFirstZeroByte) {
    api.poke(kName, 1, 2, word("Echo"), 0);
    api.poke(kName, 2, 2, 0, 0);
    api.poke(kName, 3, 2, word("Late"), 0);
    bind("FEkInputName/kTitle1", true);
    EXPECT_EQ(edit->text(), "Echo");
}

TEST_F(NameObserver, ShortFormIsRefusedByALongObserverAndLongFormCutToOneWord) {
    TNameObserver_zel7a* longObserver = bind("FEkInputName/kTitle1", true);
    longObserver->setShortName("Abcd");
    EXPECT_TRUE(api.writes().isEmpty());

    auto* shortEdit = new QLineEdit(&window);
    TNameObserver_zel7a* shortObserver =
        TNameObserver_zel7a::CreateAndConnect(shortEdit, "FEkInputName/kNameShort", false);
    api.MAPI_bindChildProxies(&window, 2);
    // Only the first four characters fit the single word; 1234 must not spill into kTitle1.
    shortObserver->setLongName("WXYZ1234");
    EXPECT_EQ(api.value(kName, 0, 2), word("WXYZ"));
    EXPECT_EQ(api.value(kName, 1, 2), 0);
}

TEST_F(NameObserver, ShowsWhatMemoryKeptWhenItRefusesTheWrite) {
    // With limits 0 to 0 memory keeps 0, whose first byte already ends the name, so the edit goes
    // empty.
    api.setLimits(kName, 0, 0, 0);
    bind("FEkInputName/kNameShort", false);
    type("Kick");
    EXPECT_EQ(api.value(kName, 0, 2), 0);
    EXPECT_EQ(edit->text(), "");
}

TEST_F(NameObserver, AbortRestoresTheStoredName) {
    api.poke(kName, 0, 2, word("Bass"), 0);
    TNameObserver_zel7a* observer = bind("FEkInputName/kNameShort", false);
    edit->setText("Bxx");
    observer->reloadValues();
    processPostedEvents();
    EXPECT_EQ(edit->text(), "Bass");
}

TEST_F(NameObserver, SeveralChangesWhilePendingGiveOneUpdate) {
    TNameObserver_zel7a* observer = bind("FEkInputName/kTitle1", true);
    int updates = 0;
    QObject::connect(observer, qOverload<const QString&>(&TNameObserver_zel7a::nameChange),
                     [&] { ++updates; });
    // The one observer is reached through the key of more than one of its words. The three
    // activations below leave a single pending update, which reads memory when it runs and so
    // shows Vox2, not Vox1.
    TObserverProxy_zel7a* first = api.MAPI_findObserver(observerKey(kName, 1, 2), nullptr);
    TObserverProxy_zel7a* third = api.MAPI_findObserver(observerKey(kName, 3, 2), nullptr);
    ASSERT_TRUE(first && third);
    api.poke(kName, 1, 2, word("Vox1"), 0);
    first->activate(nullptr);
    api.poke(kName, 1, 2, word("Vox2"), 0);
    third->activate(nullptr);
    first->activate(nullptr);
    processPostedEvents();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(edit->text(), "Vox2");
}
