// The named-address grammar against a small name table.

#include "console/link/NamedAddress.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// Checks parseNamedAddress against a small fixed table, so the expected numbers do not depend on
// the real memory map. The parser receives the text and a FakeNames object, asks the object for
// module and element numbers and for channel counts, and returns an error with a list of ranges.
// One test compares accepted texts field by field with the ranges expected in text order. The
// other checks that a malformed text yields its specific error and no ranges, and that the longest
// permitted inputs still pass.
class FakeNames : public INamedAddressLookup {
public:
    bool lookup(QStringView module, QStringView element, int* globalModule,
                int* elementNumber) const override {
        const auto m = kModules.constFind(module.toString());
        if (m == kModules.cend())
            return false;
        // A module named without an element answers element 0, the same number as its first listed
        // element. The outputs are written only when the lookup succeeds.
        if (element.isEmpty()) {
            *globalModule = m->number;
            *elementNumber = 0;
            return true;
        }
        const qsizetype e = m->elements.indexOf(element.toString());
        if (e < 0)
            return false;
        *globalModule = m->number;
        *elementNumber = int(e);
        return true;
    }
    // Searches by number because the map is keyed by name; a number not in the table has 0
    // channels.
    int numChannels(int globalModule) const override {
        for (const Module& m : kModules)
            if (m.number == globalModule)
                return m.channels;
        return 0;
    }
    // Only module 287 has a maximum, and it depends on the parameter: parameter 20 gives 40 + 20 =
    // 60, the channel count the F6 case expects.
    int maxValue(int globalModule, int parameter, int) const override {
        return globalModule == 287 ? 40 + parameter : 0;
    }

private:
    struct Module {
        int number;
        int channels;
        QStringList elements;
    };
    // An element's number is its position in the list, so reordering names changes the expected
    // parameters. The 20 fillers in kBackupKeySelect put kKeySelectIn at position 20.
    const QMap<QString, Module> kModules{
        {"kInputEQ",
         {48,
          64,
          {"kEQFlat", "kEQType", "kEQOn", "kEQ1Type", "kEQ4Type", "kEQ1HPFOn", "kEQ4LPFOn", "kEQ1Bypass",
           "kEQ1Q", "kEQ1F"}}},
        {"kMixEQ",
         {67,
          24,
          {"kEQFlat", "kEQType", "kEQOn", "kEQ1Type", "kEQ4Type", "kEQ1HPFOn", "kEQ4LPFOn", "kEQ1Bypass",
           "kEQ1Q", "kEQ1F"}}},
        {"kMatrixEQ", {86, 8, {"kEQFlat"}}},
        {"kStereoEQ", {100, 4, {"kEQFlat"}}},
        {"kMixToMatrixLevel",
         {71, 24, {"kToMatrix1Level", "kToMatrix2Level", "kToMatrix3Level", "kToMatrix4Level"}}},
        {"kSetupMeterSetup", {230, 1, {"kMeterSetupPeakHold"}}},
        {"kBackupKeySelect", {287, 1, QStringList(20, QStringLiteral("x")) + QStringList{"kKeySelectIn"}}},
    };
};

using Range = IMemAPI::TSingleAddress;

// Here element is the module number and parameter is the element's position within that module.
Range range(int element, int channel, int parameter, int first, int count) {
    Range r;
    r.element = qint16(element);
    r.channel = qint16(channel);
    r.parameter = qint16(parameter);
    r.firstChannel = qint16(first);
    r.channelCount = qint16(count);
    return r;
}

bool same(const Range& a, const Range& b) {
    return a.element == b.element && a.channel == b.channel && a.parameter == b.parameter &&
           a.firstChannel == b.firstChannel && a.channelCount == b.channelCount;
}

TEST(NamedAddress, ResolvesRangesInTextOrder) {
    const FakeNames names;
    // The first range takes its channel count from the lookup, while later ones state it in two
    // hex digits before the channel. In the first text 18 means 24 and 08 means 8, so firstChannel
    // runs 0, 64, 64 + 24 = 88, 88 + 8 = 96. The channel digits are not simply a signed byte: EF
    // stays 239, while F9 becomes -7.
    const struct {
        const char* text;
        std::vector<Range> ranges;
    } cases[] = {
        {"FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F;08FEkMatrixEQ/kEQFlat;04fekStereoEQ/kEQFlat",
         {range(48, -2, 9, 0, 64), range(67, -2, 9, 64, 24), range(86, -2, 0, 88, 8),
          range(100, -2, 0, 96, 4)}},
        {"00kSetupMeterSetup/kMeterSetupPeakHold", {range(230, 0, 0, 0, 1)}},
        {"EFkInputEQ/kEQOn", {range(48, 239, 2, 0, 64)}},
        {"F9kInputEQ/kEQOn", {range(48, -7, 2, 0, 64)}},
        {"FFkInputEQ/kEQOn", {range(48, -1, 2, 0, 64)}},
        // '@' codes the first range's parameter as -n - 1, '#' as -n - 1001.
        {"FEkMixToMatrixLevel/@kToMatrix1Level", {range(71, -2, -1, 0, 24)}},
        {"FEkMixToMatrixLevel/#kToMatrix2Level", {range(71, -2, -1002, 0, 24)}},
        // Further ranges skip the prefix without coding.
        {"FEkInputEQ/kEQOn;18FEkMixToMatrixLevel/@kToMatrix4Level",
         {range(48, -2, 2, 0, 64), range(71, -2, 3, 64, 24)}},
        // A module alone, and a trailing separator.
        {"FEkInputEQ;", {range(48, -2, 0, 0, 64)}},
        // Unknown names: module 0, element 0, 48 channels in the first range.
        {"FEkNoSuchModule/kEQOn", {range(0, -2, 0, 0, 48)}},
        {"FEkInputEQ/kNoSuchElement;10FEkNope/kNope", {range(0, -2, 0, 0, 48), range(0, -2, 0, 48, 16)}},
        // kBackupKeySelect 15-30 count their channels by their maximum; F6 follows the bound channel.
        {"F6kBackupKeySelect/kKeySelectIn", {range(287, -2, 20, 0, 60)}},
        {"", {}},
        {"F", {}},
    };
    for (const auto& c : cases) {
        const TNamedAddressParse parsed = parseNamedAddress(QString::fromLatin1(c.text), names);
        EXPECT_EQ(parsed.error, TNamedAddressError::None) << c.text;
        // Stops the test on a different count, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(parsed.ranges.size(), c.ranges.size()) << c.text;
        for (std::size_t i = 0; i < c.ranges.size(); ++i)
            EXPECT_TRUE(same(parsed.ranges[i], c.ranges[i]))
                << c.text << " range " << i << ": " << parsed.ranges[i].element << ","
                << parsed.ranges[i].channel << "," << parsed.ranges[i].parameter << ","
                << parsed.ranges[i].firstChannel << "," << parsed.ranges[i].channelCount;
    }
}

// An error discards the ranges already read: in several cases the first range is good, yet the
// result must be empty. A single trailing separator is accepted in the other test, but a second
// one, or an incomplete prefix after the first, is BadDigits.
TEST(NamedAddress, RefusesBrokenTextWhole) {
    const FakeNames names;
    QString seventeen = QStringLiteral("FEkInputEQ/kEQOn");
    for (int i = 0; i < 16; ++i)
        seventeen += QStringLiteral(";01FEkInputEQ/kEQOn");
    QString sixteen = QStringLiteral("FEkInputEQ/kEQOn");
    for (int i = 0; i < 15; ++i)
        sixteen += QStringLiteral(";01FEkInputEQ/kEQOn");
    const struct {
        QString text;
        TNamedAddressError error;
    } cases[] = {
        {QStringLiteral("GEkInputEQ/kEQOn"), TNamedAddressError::BadDigits},
        {QStringLiteral("FEkInputEQ/kEQOn;1"), TNamedAddressError::BadDigits},
        {QStringLiteral("FEkInputEQ/kEQOn;18"), TNamedAddressError::BadDigits},
        {QStringLiteral("FEkInputEQ/kEQOn;;"), TNamedAddressError::BadDigits},
        {seventeen, TNamedAddressError::TooManyRanges},
        {QStringLiteral("FE") + QString(128, u'k'), TNamedAddressError::NameTooLong},
        {QStringLiteral("FEkInputEQ/") + QString(128, u'k'), TNamedAddressError::NameTooLong},
    };
    for (const auto& c : cases) {
        const TNamedAddressParse parsed = parseNamedAddress(c.text, names);
        EXPECT_EQ(parsed.error, c.error) << c.text.left(40).toStdString();
        EXPECT_TRUE(parsed.ranges.empty());
    }
    // The last accepted sizes, one below each refusal: 16 ranges, and a name of 127 characters.
    // That name is unknown, which is not an error.
    EXPECT_EQ(parseNamedAddress(sixteen, names).ranges.size(), 16u);
    EXPECT_EQ(parseNamedAddress(QStringLiteral("FE") + QString(127, u'k'), names).error,
              TNamedAddressError::None);
}

} // namespace
