// Named addresses parsed once: what the cache answers against a parse made
// now, through model changes, a full cache and threads, on its own and inside
// the memory API over the real map.

#include "LinkTestSupport.h"

#include "console/link/NamedAddressCache.h"

#include <QString>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace link_test;

namespace {

// Names over the real table, with channel counts a test can change as a
// replaced memory model would, and a hook that runs inside a parse.
class ChangingNames : public INamedAddressLookup {
public:
    bool lookup(QStringView module, QStringView element, int* globalModule,
                int* elementNumber) const override {
        if (m_duringParse)
            m_duringParse();
        return lookupModuleAndElement(module, element, globalModule, elementNumber);
    }
    int numChannels(int globalModule) const override { return m_channels + globalModule % 3; }
    int maxValue(int, int parameter, int) const override { return m_channels + parameter; }

    int m_channels = 48;
    std::function<void()> m_duringParse;
};

// Texts as the windows name them, with the malformed and the unknown.
const char* const kTexts[] = {
    "FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F;08FEkMatrixEQ/kEQ1F;04FEkStereoEQ/kEQ1F",
    "00kSetupMeterSetup/kMeterSetupPeakHold",
    "FEkMixToMatrixLevel/@kToMatrix1Level",
    "FEkMixToMatrixLevel/#kToMatrix2Level",
    "F6kBackupKeySelect/kKeySelectIn",
    "FEkInputEQ",
    "FEkNoSuchModule/kEQOn",
    "GEkInputEQ/kEQOn",
    "FEkInputEQ/kEQOn;1",
    "F",
    "",
};

bool sameParse(const TNamedAddressParse& a, const TNamedAddressParse& b) {
    return a.error == b.error && sameRanges(a.ranges.data(), a.ranges.size(), b.ranges);
}

class NamedAddressCacheTest : public ::testing::Test {
protected:
    // The names are looked up in the shared dictionary, held as a memory API holds it.
    void SetUp() override { acquireNameDictionary(); }
    void TearDown() override { releaseNameDictionary(); }

    // Every text parsed through the cache twice gives what a parse now gives.
    void expectEveryTextAsFresh(TNamedAddressCache& cache) {
        for (const char* text : kTexts) {
            const TNamedAddressParse fresh = parseNamedAddress(QString::fromLatin1(text), m_names);
            for (int round = 0; round < 2; ++round)
                EXPECT_TRUE(sameParse(*cache.parse(QString::fromLatin1(text), m_names), fresh))
                    << text << " round " << round << " over " << m_names.m_channels << " channels";
        }
    }

    ChangingNames m_names;
};

TEST_F(NamedAddressCacheTest, AnswersAsAFreshParseOverWhatTheLookupHoldsNow) {
    TNamedAddressCache cache;
    expectEveryTextAsFresh(cache);
    // Another model: the kept parses read the old one.
    m_names.m_channels = 8;
    cache.invalidate();
    expectEveryTextAsFresh(cache);
}

TEST_F(NamedAddressCacheTest, AParseMadeWhileTheModelChangesIsNotKept) {
    TNamedAddressCache cache;
    const QString text = QStringLiteral("FEkInputEQ/kEQ1F");
    // The model is replaced while the parse reads the old one.
    m_names.m_duringParse = [&] {
        m_names.m_duringParse = nullptr;
        cache.invalidate();
    };
    EXPECT_EQ(cache.parse(text, m_names)->ranges.at(0).channelCount, 48);
    m_names.m_channels = 8;
    const TNamedAddressParse fresh = parseNamedAddress(text, m_names);
    EXPECT_TRUE(sameParse(*cache.parse(text, m_names), fresh));
}

TEST_F(NamedAddressCacheTest, AFullCacheIsEmptiedAndStillAnswersRight) {
    TNamedAddressCache cache(4);
    expectEveryTextAsFresh(cache);
    EXPECT_LE(cache.size(), cache.capacity());
    EXPECT_GT(cache.size(), 0);
}

// Windows resolve on the GUI thread and any thread may: threads resolving
// while the model is replaced each get a whole, right answer.
TEST(NamedAddressResolving, ThreadsResolveWhileTheModelIsReplaced) {
    MemAPIPtr api = makeMemAPI();
    std::vector<TNamedAddressParse> fresh;
    for (const char* text : kTexts)
        fresh.push_back(parseNamedAddress(QString::fromLatin1(text), MemAPINameLookup(*api)));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    auto resolveAll = [&] {
        while (!stop) {
            for (std::size_t i = 0; i < std::size(kTexts); ++i) {
                IMemAPI::TAddressList list;
                const long code = api->MAPI_resolveNamedAddress(&list, QString::fromLatin1(kTexts[i]));
                const bool refused = fresh[i].error != TNamedAddressError::None;
                if (code != (refused ? kMAPI_Failed : kMAPI_OK) ||
                    !sameRanges(list.addresses, list.count, fresh[i].ranges))
                    ++wrong;
                delete[] list.addresses;
            }
        }
    };
    std::thread first(resolveAll);
    std::thread second(resolveAll);
    for (int i = 0; i < 5; ++i)
        api->rebuildMemory(true);
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(keptParsesUnlikeFresh(*api).isEmpty());
}

TEST(NamedAddressResolving, AReplacedMemoryModelIsReadAgain) {
    MemAPIPtr api = makeMemAPI();
    const QString text = QStringLiteral("FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F");
    auto channels = [&] {
        IMemAPI::TAddressList list;
        EXPECT_EQ(api->MAPI_resolveNamedAddress(&list, text), kMAPI_OK);
        std::vector<int> counts;
        for (quint32 i = 0; i < list.count; ++i)
            counts.push_back(list.addresses[i].channelCount);
        delete[] list.addresses;
        return counts;
    };
    EXPECT_EQ(channels(), (std::vector<int>{64, 24}));
    // Without a model no module has channels.
    api->replaceModel(false);
    EXPECT_EQ(channels(), (std::vector<int>{0, 24}));
    EXPECT_TRUE(keptParsesUnlikeFresh(*api).isEmpty());
    api->replaceModel(true);
    EXPECT_EQ(channels(), (std::vector<int>{64, 24}));
    EXPECT_TRUE(keptParsesUnlikeFresh(*api).isEmpty());
}

TEST(NamedAddressResolving, AMalformedTextIsRefusedEveryTime) {
    MemAPIPtr api = makeMemAPI();
    for (const char* text : {"GEkInputEQ/kEQOn", "FEkInputEQ/kEQOn;1", "FEkInputEQ/kEQOn;;"}) {
        for (int round = 0; round < 2; ++round) {
            IMemAPI::TAddressList list;
            list.addresses = new IMemAPI::TSingleAddress[1];
            list.count = 1;
            EXPECT_EQ(api->MAPI_resolveNamedAddress(&list, QString::fromLatin1(text)), kMAPI_Failed) << text;
            EXPECT_EQ(list.count, 0u) << text;
            EXPECT_EQ(list.addresses, nullptr) << text;
        }
    }
}

} // namespace
