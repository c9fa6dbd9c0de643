// The live-memory and file accessors: the selected channel, store and recall, entry images moved
// between the console and a file, malformed images, protection on user paths, scene links.
#include "tests/console/libraries/MemAPITestSupport.h"

#include "console/model/RecordConverters.h"
#include "console/model/RecordFormat.h"
#include "console/model/map/MapNumbers.h"

#include <climits>
#include <functional>

using namespace NSLibraryAccessTest;
using namespace NSLibModule;

namespace {

using LibraryAccess = MemAPIFixture;

// Each selection is given its own number, so the channel that comes back shows which selection the
// accessor consulted. The strip decides the variant first, and the variant then decides whose
// selection supplies the channel: strip 90 under the compressor library gives variant 2 and the
// matrix selection 5.
TEST_F(LibraryAccess, TheSelectedChannelDecidesVariantAndChannel) {
    select(kKeySelectIn, 11);
    select(kKeySelectMix, 12);
    select(kKeySelectMatrix, 5);
    select(kKeySelectStereo, 2);
    select(kKeySelectGEQ, 15);
    select(kKeySelectEff, 6);
    struct Case {
        // The kind is a library number and the strip is what kKeySelectSelCh is set to before the
        // question is asked.
        int kind, strip;
        bool eqFlag;
        int variant, channel; // variant -1: does not fit
    };
    // The strips sit close to the edges of the ranges: 63 still fits the input EQ and 64 does not,
    // while the gate ends earlier, at 55. The scene, input patch and Ha rows answer variant 0 and
    // channel 0 whatever strip is selected.
    const Case cases[] = {
        {kLibraryInputChannel, 5, false, 0, 11},   {kLibraryInputChannel, 70, false, -1, 0},
        {kLibraryInputEq, 63, false, 0, 11},       {kLibraryInputEq, 64, false, -1, 0},
        {kLibraryOutputChannel, 70, false, 0, 12}, {kLibraryOutputChannel, 90, false, 1, 5},
        {kLibraryOutputChannel, 97, false, 2, 2},  {kLibraryOutputChannel, 10, false, -1, 0},
        {kLibraryOutputEq, 90, false, 1, 5},       {kLibraryOutputEq, 10, true, 3, 15},
        {kLibraryOutputEq, 10, false, -1, 0},      {kLibraryGate, 55, false, 0, 11},
        {kLibraryGate, 56, false, -1, 0},          {kLibraryComp, 3, false, 0, 11},
        {kLibraryComp, 80, false, 1, 12},          {kLibraryComp, 90, false, 2, 5},
        {kLibraryComp, 97, false, 3, 2},           {kLibraryGeq, 99, false, 0, 15},
        {kLibraryEffect, 0, false, 0, 6},          {kLibraryScene, 70, false, 0, 0},
        {kLibraryInputPatch, 99, false, 0, 0},     {kLibraryHa, 42, false, 0, 0},
    };
    for (const Case& c : cases) {
        select(kKeySelectSelCh, c.strip);
        // The flag is written on each pass, so the one case that sets it cannot leak into the
        // next. With it, strip 10 answers the output EQ library with variant 3 and the GEQ
        // selection 15; without it the same strip does not fit.
        api->MAPI_setOutEQLibraryFlag(c.eqFlag ? 1 : 0);
        auto accessor = live(c.kind);
        // -7 is neither a variant nor a channel in the table, so a fitting case passes only if the
        // accessor wrote both results.
        int variant = -7, channel = -7;
        const bool fits = accessor->selectedChannel(&variant, &channel);
        EXPECT_EQ(fits, c.variant >= 0) << c.kind << " " << c.strip;
        if (fits) {
            EXPECT_EQ(variant, c.variant) << c.kind << " " << c.strip;
            EXPECT_EQ(channel, c.channel) << c.kind << " " << c.strip;
        } else {
            EXPECT_EQ(accessor->errorText(), "Different Kinds of Data");
        }
    }
}

// Strip 70 belongs to the mix selection, so an input channel library has nothing to take from it.
// The check comes before any write, on the console as well as in a file.
TEST_F(LibraryAccess, StoreOfAChannelThatDoesNotFitStoresNothing) {
    select(kKeySelectSelCh, 70);
    auto channels = live(kLibraryInputChannel);
    EXPECT_EQ(channels->store(10, 8191), kMAPI_Failed);
    EXPECT_EQ(channels->errorText(), "Different Kinds of Data");
    EXPECT_FALSE(lib(kLibraryInputChannel).isValidEntry(10, false));
    auto image = file(kLibraryInputChannel);
    EXPECT_EQ(image->store(0, 8191), kMAPI_Failed);
    // Starting from true means the test fails if isValid leaves its result untouched.
    bool valid = true;
    image->isValid(0, &valid);
    EXPECT_FALSE(valid);
}

TEST_F(LibraryAccess, AMatrixChannelIsStoredAsItsVariantAndRecalledIntoAnother) {
    select(kKeySelectSelCh, 90);
    select(kKeySelectMatrix, 3);
    // 777 is put on matrix 3 only, so finding it on matrix 5 later can only come from the recall.
    e(kMatrixFader).writeRaw(3, kFader, 777, 0);
    auto channels = live(kLibraryOutputChannel);
    ASSERT_EQ(channels->store(10, 8191), kMAPI_OK) << channels->errorText().toStdString();
    // Byte 19 of an output channel record holds the variant it was stored from, here 1 for a
    // matrix. Recall compares this with the variant of the strip selected at that moment.
    EXPECT_EQ(record(kLibraryOutputChannel, 10)[19], 1);
    // The record does not tie itself to the channel it came from: recall writes to whatever matrix
    // is selected now, so the value stored from 3 lands on 5.
    select(kKeySelectMatrix, 5);
    ASSERT_EQ(channels->recall(10, 8191), kMAPI_OK);
    EXPECT_EQ(e(kMatrixFader).readRaw(5, kFader, 0), 777);
    // A null text, not just an empty one, is how the accessor reports that its last call had no
    // error.
    EXPECT_TRUE(channels->errorText().isNull());
    // The same entry into a mix bus is another kind of data.
    select(kKeySelectSelCh, 70);
    // Strip 70 gives variant 0 while the record says 1. The selection does fit the library here,
    // so the refusal comes from the recall itself, and its text is worded differently from the one
    // selectedChannel leaves.
    EXPECT_EQ(channels->recall(10, 8191), kMAPI_Failed);
    EXPECT_EQ(channels->errorText(), "Different kinds of data.");
}

// For each library the image goes console, file, file again, console, and is compared at each
// stop. A loss or a reordering in either direction therefore shows up for the kind named in the
// trace.
TEST_F(LibraryAccess, AnEntryImageTravelsBetweenTheConsoleAndAFileUnchanged) {
    for (int kind = 0; kind < kLibraryKindCount; kind++) {
        SCOPED_TRACE(kind);
        // Two past the last fixed read-only entry is a writable entry in each library, and the
        // copy uses the one after it.
        const int entry = lib(kind).fixedReadOnlyMax() + 2, copy = entry + 1;
        ASSERT_EQ(store(kind, entry, "travel " + std::to_string(kind), 1), kErrNone);
        // Only scenes carry card data beside their record, so they get a pattern that would expose
        // swapped or zeroed bytes. The multiplication wraps at 256: byte 37 is 259, stored as 3.
        if (kind == kLibraryScene) {
            QByteArray card(1272, 0);
            for (int i = 0; i < card.size(); i++)
                card[i] = char(i * 7);
            ASSERT_EQ(plugins().putEntry(2, entry, card.constData(), false), kErrNone);
        }
        auto console = live(kind);
        QByteArray image;
        ASSERT_EQ(console->getEntryImage(entry, &image), kMAPI_OK);

        auto onFile = file(kind);
        ASSERT_EQ(onFile->setEntryImage(0, bytes(image), int(image.size()), 8191, 1), kMAPI_OK)
            << onFile->errorText().toStdString();
        QByteArray back;
        ASSERT_EQ(onFile->getEntryImage(0, &back), kMAPI_OK);
        EXPECT_EQ(back, image);
        QByteArray fromFile, fromConsole;
        onFile->getEntryData(0, &fromFile);
        console->getEntryData(entry, &fromConsole);
        // The record alone is compared besides the image, since both accessors also hand it out
        // without its block framing.
        EXPECT_EQ(fromFile, fromConsole);
        // A scene image decodes to its record plus four card blocks, five in all; the other
        // libraries have the record only.
        EXPECT_EQ(onFile->image().size(), kind == kLibraryScene ? 5 : 1);

        // Into another entry of the console: the same record, the same image.
        ASSERT_EQ(console->setEntryImage(copy, bytes(back), int(back.size()), 8191, 0), kMAPI_OK)
            << console->errorText().toStdString();
        // Comparing the library's own records as well catches a fault that getEntryImage might
        // hide by making the same mistake both ways.
        EXPECT_EQ(record(kind, copy), record(kind, entry));
        QByteArray again;
        ASSERT_EQ(console->getEntryImage(copy, &again), kMAPI_OK);
        EXPECT_EQ(again, image);
    }
}

// A valid scene image to mutate, and the mutations that must be refused.
TEST_F(LibraryAccess, AMalformedImageIsRefusedAndChangesNothing) {
    // Entry 4 is the target that must survive and entry 6 supplies the good image. They carry
    // different titles, so an accepted write would change entry 4 visibly.
    ASSERT_EQ(store(kLibraryScene, 4, "held"), kErrNone);
    ASSERT_EQ(store(kLibraryScene, 6, "good"), kErrNone);
    auto console = live(kLibraryScene);
    QByteArray good;
    ASSERT_EQ(console->getEntryImage(6, &good), kMAPI_OK);
    auto patchConsole = live(kLibraryInputPatch);
    ASSERT_EQ(store(kLibraryInputPatch, 3), kErrNone);
    QByteArray patchImage;
    ASSERT_EQ(patchConsole->getEntryImage(3, &patchImage), kMAPI_OK);

    // Counts and lengths in an image are big-endian 32-bit numbers, so the mutations have to be
    // written in that order whatever the host uses.
    const auto put32 = [](QByteArray& a, int at, quint32 v) {
        NSRecord::writeBE32(reinterpret_cast<std::uint8_t*>(a.data()) + at, v);
    };
    // The layout of `good`: count, then 16 / 15,776 / record, then 241..244 / 1,272 / card.
    struct Case {
        const char* why;
        // The images are built when the case runs, each from a fresh copy of the good one, so no
        // mutation carries over to the next case.
        std::function<QByteArray()> make;
    };
    const std::vector<Case> cases = {
        {"empty", [] { return QByteArray(); }},
        {"count only", [&] { return good.left(4); }},
        {"cut inside a block", [&] { return good.left(good.size() - 1); }},
        {"a byte too many", [&] { return good + QByteArray(1, 0); }},
        {"count above five",
         [&] {
             QByteArray a = good;
             // The count is the first field, at offset 0. Six is one more than a scene image's
             // five blocks.
             put32(a, 0, 6);
             return a;
         }},
        {"count larger than the blocks",
         [&] {
             QByteArray a = good;
             put32(a, 0, 4);
             return a;
         }},
        {"length past the end",
         [&] {
             QByteArray a = good;
             // Offset 5 is the first block's length: four bytes of count, then one byte of block
             // code at offset 4. The value is the largest signed 32-bit number, so adding it to
             // the current position in that type would overflow instead of failing a bounds check.
             put32(a, 5, 0x7FFFFFFF);
             return a;
         }},
        {"record of the wrong length",
         [&] {
             TEntryImage image;
             // 16 is the right code for a scene record, so only the length of 100, against 15,776,
             // can cause the refusal.
             image.insert(16, QByteArray(100, 0));
             return NSEntryImage::encode(image);
         }},
        {"record failing its checksum",
         [&] {
             TEntryImage image;
             NSEntryImage::decode(bytes(good), good.size(), &image);
             // One bit is flipped and the record is not sealed again, so the framing and the
             // lengths stay correct and only the checksum can tell.
             image[16][200] = char(image[16][200] ^ 1);
             return NSEntryImage::encode(image);
         }},
        {"card record of 1,271 bytes",
         [&] {
             TEntryImage image;
             NSEntryImage::decode(bytes(good), good.size(), &image);
             // Card blocks have one exact length, 1,272, so one byte less is refused and not
             // padded.
             image[242] = QByteArray(1271, 0);
             return NSEntryImage::encode(image);
         }},
        {"unknown block code",
         [&] {
             TEntryImage image;
             NSEntryImage::decode(bytes(good), good.size(), &image);
             // Code 200 is neither the scene's record code nor one of the card codes 241 to 244.
             // An extra block that is not understood spoils the whole image and is not skipped.
             image[200] = QByteArray(4, 0);
             return NSEntryImage::encode(image);
         }},
        {"another library's record", [&] { return patchImage; }},
        {"no record",
         [&] {
             TEntryImage image;
             // Card data is only accepted beside a record; a well-formed card block by itself is
             // not an entry.
             image[241] = QByteArray(1272, 0);
             return NSEntryImage::encode(image);
         }},
    };
    auto onFile = file(kLibraryScene);
    // The file must hold something first. Otherwise a refused write that emptied it could not be
    // told from one that left it alone.
    ASSERT_EQ(onFile->setEntryImage(0, bytes(good), int(good.size()), 8191, 0), kMAPI_OK);
    const QByteArray held = record(kLibraryScene, 4);
    for (const Case& c : cases) {
        const QByteArray bad = c.make();
        EXPECT_EQ(onFile->setEntryImage(0, bytes(bad), int(bad.size()), 8191, 0), kMAPI_Failed) << c.why;
        QByteArray still;
        ASSERT_EQ(onFile->getEntryImage(0, &still), kMAPI_OK);
        // The comparison is made after each case, so a partly applied image is blamed on the
        // mutation that caused it.
        EXPECT_EQ(still, good) << c.why;
        EXPECT_EQ(console->setEntryImage(4, bytes(bad), int(bad.size()), 8191, 0), kMAPI_Failed) << c.why;
        EXPECT_EQ(record(kLibraryScene, 4), held) << c.why;
    }
    // Card data of a non-scene library is no part of its image.
    TEntryImage withCard;
    // The patch image is valid by itself, so the added card block is the only reason left for a
    // refusal.
    NSEntryImage::decode(bytes(patchImage), patchImage.size(), &withCard);
    withCard[241] = QByteArray(1272, 0);
    const QByteArray patchWithCard = NSEntryImage::encode(withCard);
    EXPECT_EQ(
        file(kLibraryInputPatch)->setEntryImage(0, bytes(patchWithCard), int(patchWithCard.size()), 8191, 0),
        kMAPI_Failed);
    // The good image serves here only as a readable buffer; the length of 1000 is what does not
    // match a card's 1,272 bytes.
    EXPECT_EQ(onFile->setPluginData(0, 1, bytes(good), 1000, 8191, 0), kMAPI_Failed);
    EXPECT_EQ(console->setPluginData(4, 1, bytes(good), 1000, 8191, 0), kMAPI_Failed);
}

TEST_F(LibraryAccess, AFileTakesAnOlderRecordConverted) {
    auto onFile = file(kLibraryInputPatch);
    // The record is built at the length of the older layout and left zero apart from its title.
    // The length is what lets the receiver recognise the older version.
    QByteArray old(NSRecordLength::kInPatchV0, 0);
    std::memcpy(old.data(), "old patch       ", 16);
    // Sealing must come after the last change to the record, because the checksum covers what was
    // written before it.
    NSRecord::sealRecord(reinterpret_cast<std::uint8_t*>(old.data()), std::uint32_t(old.size()));
    ASSERT_EQ(onFile->setEntryData(0, bytes(old), int(old.size()), 8191, 1), kMAPI_OK);
    QByteArray current;
    ASSERT_EQ(onFile->getEntryData(0, &current), kMAPI_OK);
    // What is held afterwards is the current layout, not the bytes that were passed in: the
    // conversion happens on the way in, so readers of the file entry meet version 1 at 540 bytes.
    EXPECT_EQ(current.size(), 540);
    EXPECT_EQ(NSRecord::recordVersion(bytes(current)), 1);
    // Sixteen title characters and a terminator.
    char title[17] = {};
    ASSERT_EQ(onFile->getTitle(0, title), kMAPI_OK);
    EXPECT_STREQ(title, "old patch       ");
    // A refused record leaves the image as it was.
    QByteArray damaged = old;
    // The byte was zero when the record was sealed, so this breaks the checksum while length and
    // title stay right.
    damaged[30] = 1;
    EXPECT_EQ(onFile->setEntryData(0, bytes(damaged), int(damaged.size()), 8191, 1), kMAPI_Failed);
    QByteArray still;
    onFile->getEntryData(0, &still);
    EXPECT_EQ(still, current);
}

// A record from outside passes one check on every door (a record or an image dropped on the
// console pane or the file pane, the check before a drop, a recall into a channel, the raw entry
// write): a value beyond a limit chosen where none is stated comes in at that limit; one beyond a
// stated limit refuses the record, and what the door would have written stays as it was.
TEST_F(LibraryAccess, EveryDoorOfARecordKeepsTheSameLimits) {
    namespace M = NSMapModule;
    namespace P = NSMapParam::kInputComp;
    constexpr int kKind = kLibraryComp;
    // INT_MIN lies outside what any of the tested parameters can hold, so it can mark a refusal in
    // the same field that otherwise gives the stored value.
    constexpr int kRefused = INT_MIN;
    constexpr int kChannel = 6;
    CLibraryBase& comp = lib(kKind);
    // The source entry carries the out-of-range record and the target entry receives it, so what a
    // door left behind can be compared with what was there before.
    const int source = comp.fixedReadOnlyMax() + 2, target = source + 1;
    struct Value {
        const char* what;
        int parameter, written, stored;
    };
    // The attack row has a limit that is chosen, so 200 becomes 120 and the record is taken. The
    // other two break stated limits and refuse the whole record. The threshold counts in tenths of
    // a dB, so -600 is -60 dB.
    const Value values[] = {
        {"attack 200 ms (chosen top 120 ms)", P::kCompAttack, 200, 120},
        {"THRESH -60 dB (stated bottom -54 dB)", P::kCompThreshold, -600, kRefused},
        {"ratio row 200 (stated top 15)", P::kCompRatio, 200, kRefused},
    };
    // Reads one parameter straight out of a record's bytes, so that console entries and file
    // records are judged by the same converter.
    const auto valueIn = [&](const QByteArray& record, int parameter) {
        int v = 0;
        EXPECT_EQ(comp.readRecordValue(M::kInputComp, parameter, 0, &v, bytes(record)), kErrNone);
        return v;
    };
    // Each door: what it answers (0 taken) and the record (or channel value) it leaves.
    auto console = live(kKind);
    auto onFile = file(kKind);
    struct Door {
        const char* what;
        std::function<long(const QByteArray&)> write;
        // Doors write to different places, so each brings its own way to read back: from the
        // library entry, from the file or from the live channel.
        std::function<int(int parameter)> held; // the value the door's target holds afterwards
    };
    const auto image = [](const QByteArray& record) {
        TEntryImage i;
        // An image with a record block alone is complete here, because the compressor library has
        // no card data.
        i.insert(NSEntryImage::blockCode(kKind), record);
        return NSEntryImage::encode(i);
    };
    const auto fileValue = [&](int parameter) {
        QByteArray r;
        // A file without a record reads as refused, which no accepted value can be mistaken for.
        return onFile->getEntryData(0, &r) == kMAPI_OK ? valueIn(r, parameter) : kRefused;
    };
    const Door doors[] = {
        {"record dropped on the console pane",
         [&](const QByteArray& r) { return console->setEntryData(target, bytes(r), int(r.size()), 8191, 0); },
         [&](int parameter) { return valueIn(record(kKind, target), parameter); }},
        {"image dropped on the console pane",
         [&](const QByteArray& r) {
             const QByteArray i = image(r);
             return console->setEntryImage(target, bytes(i), int(i.size()), 8191, 0);
         },
         [&](int parameter) { return valueIn(record(kKind, target), parameter); }},
        {"raw entry write",
         [&](const QByteArray& r) {
             return api->MAPI_writeLibraryEntry(kKind, quint16(target), 0, r.constData(), int(r.size()),
                                                true);
         },
         [&](int parameter) { return valueIn(record(kKind, target), parameter); }},
        {"record dropped on the file pane",
         [&](const QByteArray& r) { return onFile->setEntryData(0, bytes(r), int(r.size()), 8191, 0); },
         fileValue},
        {"image dropped on the file pane",
         [&](const QByteArray& r) {
             const QByteArray i = image(r);
             return onFile->setEntryImage(0, bytes(i), int(i.size()), 8191, 0);
         },
         fileValue},
        {"recall into a channel",
         [&](const QByteArray& r) {
             // The record is handed over directly instead of being fetched from an entry, and the
             // result is widened so that all doors answer with the same type.
             return long(comp.recall(0, kChannel, 8191, bytes(r), std::uint32_t(r.size()), true));
         },
         [&](int parameter) { return e(M::kInputComp).readRaw(kChannel, parameter, 0); }},
    };
    for (const Value& v : values) {
        SCOPED_TRACE(v.what);
        ASSERT_EQ(store(kKind, source, "beyond", 3), kErrNone);
        // This write must let the value through unlimited, and the assertion on the next lines
        // proves that it did. If it clamped, the doors would be tested with a harmless record.
        ASSERT_EQ(comp.writeEntryValue(quint16(source), M::kInputComp, v.parameter, 0, v.written), kErrNone);
        const QByteArray beyond = record(kKind, source);
        ASSERT_EQ(valueIn(beyond, v.parameter), v.written);
        const bool refused = v.stored == kRefused;
        // The check made before a drop has to give the same answer as the drop itself, or the pane
        // would offer a drop that then fails.
        EXPECT_EQ(console->checkEntryData(target, bytes(beyond), int(beyond.size()), 0) == kMAPI_OK,
                  !refused);
        EXPECT_EQ(onFile->checkEntryData(0, bytes(beyond), int(beyond.size()), 0) == kMAPI_OK, !refused);
        for (const Door& door : doors) {
            SCOPED_TRACE(door.what);
            // What the door's target holds before: the console's entry and the file's record from
            // channel 4, the recall's channel its own.
            ASSERT_EQ(store(kKind, target, "held", 4), kErrNone);
            const QByteArray held = record(kKind, target);
            ASSERT_EQ(onFile->setEntryData(0, bytes(held), int(held.size()), 8191, 0), kMAPI_OK);
            // Read through the door's own reader just before the write, since for the recall it is
            // the channel and not the held entry that must stay the same.
            const int before = door.held(v.parameter);
            const long answer = door.write(beyond);
            if (refused) {
                EXPECT_NE(answer, 0);
                EXPECT_EQ(door.held(v.parameter), before);
                // The console entry is compared byte by byte, so a refusal that altered another
                // parameter would be caught as well.
                EXPECT_EQ(record(kKind, target), held);
            } else {
                EXPECT_EQ(answer, 0);
                EXPECT_EQ(door.held(v.parameter), v.stored);
            }
        }
    }
}

TEST_F(LibraryAccess, AFileEntryBeforeAndAfterItHoldsARecord) {
    auto onFile = file(kLibraryGate);
    char title[17] = {};
    ASSERT_EQ(onFile->getTitle(0, title), kMAPI_OK);
    EXPECT_STREQ(title, "[   No Data!   ]");
    // 7 is not a protection state. After the failed call its value is not checked, while readOnly
    // below must come back false even though that call fails too.
    quint16 on = 7;
    EXPECT_EQ(onFile->getProtect(0, &on), kMAPI_Failed);
    bool readOnly = true;
    EXPECT_EQ(onFile->isReadOnly(0, &readOnly), kMAPI_Failed);
    EXPECT_FALSE(readOnly);
    QByteArray image;
    EXPECT_EQ(onFile->getEntryImage(0, &image), kMAPI_Failed);

    // Setting a title on an empty file entry creates a record to carry it, which is why protection
    // and size can be asked for from here on.
    ASSERT_EQ(onFile->setTitle(0, "File gate       "), kMAPI_OK);
    ASSERT_EQ(onFile->setProtect(0, true), kMAPI_OK);
    ASSERT_EQ(onFile->getProtect(0, &on), kMAPI_OK);
    EXPECT_EQ(on, 1);
    ASSERT_EQ(onFile->getTitle(0, title), kMAPI_OK);
    EXPECT_STREQ(title, "File gate       ");
    int size = 0;
    ASSERT_EQ(onFile->entrySize(0, &size), kMAPI_OK);
    EXPECT_EQ(size, 32);
    // The file holds one entry, number 0, so asking for the size of entry 1 fails even with a
    // record present.
    EXPECT_EQ(onFile->entrySize(1, &size), kMAPI_Failed);
    EXPECT_EQ(onFile->setDateTime(0, QDate(2024, 1, 1), QTime(1, 2, 3), 8191),
              kMAPI_OK); // not a scene: nothing
    EXPECT_EQ(onFile->setComment(0, "x", 1, 8191), kMAPI_Failed);
    // The entry was protected above and is cleared all the same: in a file, protection is data of
    // the record and does not block this call.
    ASSERT_EQ(onFile->clear(0), kMAPI_OK);
    EXPECT_EQ(onFile->getTitle(0, title), kMAPI_OK);
    EXPECT_STREQ(title, "[   No Data!   ]");
}

TEST_F(LibraryAccess, FileStoreRecallAndTheChannelCopy) {
    select(kKeySelectSelCh, 4);
    select(kKeySelectIn, 2);
    // 300 is the value stored and 400 the one that recall overwrites, so each read below tells
    // which of the two states is in memory.
    e(kInputFader).writeRaw(2, kFader, 300, 0);
    auto onFile = file(kLibraryInputChannel);
    ASSERT_EQ(onFile->store(0, 8191), kMAPI_OK);
    e(kInputFader).writeRaw(2, kFader, 400, 0);
    // The copy must be taken before the recall; undoRecall puts back this copy, and a later one
    // would already hold 300.
    ASSERT_EQ(onFile->saveRecallUndoImage(), kMAPI_OK);
    ASSERT_EQ(onFile->recall(0, 8191), kMAPI_OK);
    EXPECT_EQ(e(kInputFader).readRaw(2, kFader, 0), 300);
    ASSERT_EQ(onFile->undoRecall(8191, 0), kMAPI_OK);
    EXPECT_EQ(e(kInputFader).readRaw(2, kFader, 0), 400);
    EXPECT_EQ(file(kLibraryInputChannel)->undoStore(8191), kMAPI_Failed); // no copy kept yet
}

TEST_F(LibraryAccess, UserWritesHonourProtection) {
    ASSERT_EQ(store(kLibraryScene, 8, "protected"), kErrNone);
    // Protection is set through the library itself, so the held record taken next already includes
    // the flag.
    ASSERT_EQ(lib(kLibraryScene).setProtect(8, true, 8191), kErrNone);
    const QByteArray held = record(kLibraryScene, 8);
    auto console = live(kLibraryScene);
    QByteArray image;
    // Reading a protected entry is allowed. Its own image is used below to show that even writing
    // back identical content is refused.
    ASSERT_EQ(console->getEntryImage(8, &image), kMAPI_OK);
    ASSERT_EQ(store(kLibraryScene, 9, "other"), kErrNone);
    const QByteArray other = record(kLibraryScene, 9);

    EXPECT_EQ(console->clear(8), kMAPI_Failed);
    EXPECT_EQ(console->errorText(), "Protected.");
    EXPECT_EQ(console->setEntryData(8, bytes(other), int(other.size()), 8191, 0), kMAPI_Failed);
    EXPECT_EQ(console->setEntryImage(8, bytes(image), int(image.size()), 8191, 0), kMAPI_Failed);
    EXPECT_EQ(record(kLibraryScene, 8), held);
    // Undo puts back what was there, past protection.
    EXPECT_EQ(console->setEntryData(8, bytes(other), int(other.size()), 8191, 1), kMAPI_OK);
    EXPECT_EQ(record(kLibraryScene, 8), other);

    auto gate = live(kLibraryGate);
    ASSERT_EQ(store(kLibraryGate, 20), kErrNone);
    lib(kLibraryGate).setProtect(20, true, 8191);
    EXPECT_EQ(gate->clear(20), kMAPI_Failed);
    // The refusal has to come before the clearing, so the entry is checked as well as the return
    // value.
    EXPECT_TRUE(lib(kLibraryGate).isValidEntry(20, false));
    // Gate entry 2 lies in the fixed read-only range, which gives a different text from a
    // protected entry.
    EXPECT_EQ(gate->store(2, 8191), kMAPI_Failed);
    EXPECT_EQ(gate->errorText(), "Read only.");
}

TEST_F(LibraryAccess, AStoredSceneLinksThePatchItStoredForIt) {
    // The edit flag says that the current patch differs from what is stored. Storing a scene then
    // also stores the patch, so that the scene has an entry to link to.
    e(kBackupLibrary).writeRaw(kLibraryInputPatch, kLibEditFlagAll, 1, 0);
    setTitle(0, "linked scene");
    auto scenes = live(kLibraryScene);
    ASSERT_EQ(scenes->store(5, 8191), kMAPI_OK) << scenes->errorText().toStdString();
    EXPECT_TRUE(lib(kLibraryInputPatch).isValidEntry(1, true));
    int number = 0;
    bool on = false;
    ASSERT_EQ(lib(kLibraryScene).getInPatchLink(5, &number, &on), kErrNone);
    // Links count from 1 and entries from 0: the patch went to entry 1, so the link says 2.
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(on);
    // The link in the current memory follows the stored scene's, so both name the same patch.
    EXPECT_EQ(e(kSceneInPatchLink).readRaw(0, kLinkNo, 0), 2);
    // The patch takes the scene's title.
    char title[17] = {};
    lib(kLibraryInputPatch).getTitle(1, title);
    EXPECT_STREQ(title, "linked scene    ");
}

TEST_F(LibraryAccess, ASceneIsNotLinkedToAPatchThatCouldNotBeStored) {
    // A full patch library: the edited patch goes to the last recalled entry, here the
    // read-only initial one, which cannot be stored.
    for (int entry = 1; entry <= 99; entry++)
        ASSERT_EQ(store(kLibraryInputPatch, entry), kErrNone);
    e(kBackupLibrary).writeRaw(kLibraryInputPatch, kLibLast, 0, 0);
    e(kBackupLibrary).writeRaw(kLibraryInputPatch, kLibEditFlagAll, 1, 0);
    // 7 is a link that nothing in this setup would produce, so finding it afterwards proves that
    // the link was not touched.
    e(kSceneInPatchLink).writeRaw(0, kLinkNo, 7, 0);
    auto scenes = live(kLibraryScene);
    EXPECT_EQ(scenes->store(5, 8191), kMAPI_Failed);
    EXPECT_FALSE(scenes->errorText().isEmpty());
    EXPECT_EQ(e(kSceneInPatchLink).readRaw(0, kLinkNo, 0), 7);
    // Every check precedes every change: the scene is not stored either.
    EXPECT_FALSE(lib(kLibraryScene).isValidEntry(5, false));
}

TEST_F(LibraryAccess, APatchIsProtectedByAProtectedSceneThatLinksIt) {
    ASSERT_EQ(store(kLibraryInputPatch, 4), kErrNone);
    ASSERT_EQ(store(kLibraryScene, 3), kErrNone);
    // Link 5 means patch entry 4, as links count from 1.
    ASSERT_EQ(lib(kLibraryScene).setInPatchLink(3, 5, true, 8191), kErrNone);
    ASSERT_EQ(lib(kLibraryScene).setProtect(3, true, 8191), kErrNone);
    auto patch = live(kLibraryInputPatch);
    quint16 on = 7;
    ASSERT_EQ(patch->getProtect(4, &on), kMAPI_OK);
    EXPECT_EQ(on, 0);
    // The rule is off until this preference is set: the same question answers 0 before it and 1
    // after it.
    e(kSetupPreference).writeRaw(14, kPreference, 1, 0);
    ASSERT_EQ(patch->getProtect(4, &on), kMAPI_OK);
    EXPECT_EQ(on, 1);
    // The patch's own flag stays clear. The accessor works the protection out from the scenes that
    // link the patch, so nothing has to be undone when the scene or the preference changes.
    EXPECT_FALSE(lib(kLibraryInputPatch).isProtected(4));
    ASSERT_EQ(patch->getProtect(5, &on), kMAPI_OK);
    EXPECT_EQ(on, 0);
}

TEST_F(LibraryAccess, DateAndTimeOfScenes) {
    ASSERT_EQ(store(kLibraryScene, 5), kErrNone);
    auto scenes = live(kLibraryScene);
    // Each refusal has another cause: scene 0 is read-only, the gate library has no date at all,
    // and 1999 lies before the first year that can be stored.
    EXPECT_EQ(scenes->setDateTime(0, QDate(2024, 3, 1), QTime(10, 0), 8191), kMAPI_Failed);
    EXPECT_EQ(live(kLibraryGate)->setDateTime(5, QDate(2024, 3, 1), QTime(10, 0), 8191), kMAPI_Failed);
    EXPECT_EQ(scenes->setDateTime(5, QDate(1999, 3, 1), QTime(10, 0), 8191), kMAPI_Failed);
    ASSERT_EQ(scenes->setDateTime(5, QDate(2024, 3, 1), QTime(10, 20, 30), 8191), kMAPI_OK);
    std::uint8_t six[6] = {};
    ASSERT_EQ(lib(kLibraryScene).getDateTime(5, six), kErrNone);
    // The year is kept as an offset from 2000. Month and day count from zero, so 1 March 2024
    // becomes 24, 2, 0, and getDateTime has to add these back.
    EXPECT_EQ(six[0], 24);
    EXPECT_EQ(six[1], 2); // month - 1
    EXPECT_EQ(six[2], 0); // day - 1
    QDate date;
    QTime time;
    ASSERT_EQ(scenes->getDateTime(5, &date, &time), kMAPI_OK);
    EXPECT_EQ(date, QDate(2024, 3, 1));
    EXPECT_EQ(time, QTime(10, 20, 30));
}

TEST(LibraryAccessTexts, ErrorTextsOfTheLibraryCodes) {
    // -2 and -1 have no text of their own and share the general one. Code 0 means success and
    // gives a null string, which callers can tell from any error.
    const std::pair<int, const char*> cases[] = {{-18, "Read only  or  Protected."},
                                                 {-15, "Insufficient memory capacity."},
                                                 {-11, "Protected."},
                                                 {-7, "Different kinds of data."},
                                                 {-5, "Read only."},
                                                 {-3, "Not available."},
                                                 {-2, "Unknown Error"},
                                                 {-1, "Unknown Error"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ILibAccessor::errorTextFor(code), QString::fromLatin1(text)) << code;
    EXPECT_TRUE(ILibAccessor::errorTextFor(0).isNull());
}

} // namespace

namespace {

// A scene store that is refused (read-only scene 0, a protected scene) stores no linked patch and
// leaves the links as they were; so does one whose linked store would be refused.
TEST_F(LibraryAccess, ARefusedSceneStoreChangesNothing) {
    ASSERT_EQ(store(kLibraryScene, 8, "protected"), kErrNone);
    ASSERT_EQ(lib(kLibraryScene).setProtect(8, true, 8191), kErrNone);
    const QByteArray held = record(kLibraryScene, 8);
    // Scene 0 is refused as read-only and scene 8 as protected; both must stop the store before
    // the patch is written.
    for (int entry : {0, 8}) {
        SCOPED_TRACE(entry);
        // Flag and link are set up again on each pass, so the second refusal is judged from the
        // same state as the first.
        e(kBackupLibrary).writeRaw(kLibraryInputPatch, kLibEditFlagAll, 1, 0);
        e(kSceneInPatchLink).writeRaw(0, kLinkNo, 7, 0);
        // Writing the link just above may itself leave dirty marks. They are cleared here, so a
        // mark found after the store can only come from the store.
        api->MAPI_testAndClearDirty(kSceneInPatchLink, kLinkNo, 0, kDirtyMaskAll, true);
        auto scenes = live(kLibraryScene);
        EXPECT_EQ(scenes->store(entry, 8191), kMAPI_Failed);
        // Entry 1 is where an edited patch goes when the library is empty, so it must still be
        // free.
        EXPECT_FALSE(lib(kLibraryInputPatch).isValidEntry(1, true));
        EXPECT_EQ(e(kSceneInPatchLink).readRaw(0, kLinkNo, 0), 7);
        // An unchanged value is not enough: writing the same 7 again would still mark the link as
        // changed for whoever watches it.
        EXPECT_FALSE(link_test::marked(*api, kSceneInPatchLink, kLinkNo, 0, kDirtyMaskAll));
    }
    EXPECT_EQ(record(kLibraryScene, 8), held);
}

} // namespace
