// The fuzz target's seed corpus doubles as a table of cases: every message
// under valid/ is accepted, every one under invalid/<reason>/ refused.
#include "tests/support/sysex/ConsoleSysex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

SysexBytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return SysexBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The dimensions the corpus was written for: 4 parameters and 8 channels a
// module.
const console_sysex::TableDimensions kCorpusDims(4, 8);

} // namespace

TEST(SysexCorpus, ValidMessagesAreAccepted) {
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ZEL7A_SYSEX_CORPUS) / "valid")) {
        const SysexBytes message = readFile(entry.path());
        EXPECT_EQ(console_sysex::decodeIncoming(message, false, 0, kCorpusDims), SysexError::None)
            << entry.path().filename();
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

TEST(SysexCorpus, InvalidMessagesAreRefused) {
    int seen = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZEL7A_SYSEX_CORPUS) / "invalid")) {
        if (!entry.is_regular_file())
            continue;
        const SysexBytes message = readFile(entry.path());
        EXPECT_NE(console_sysex::decodeIncoming(message, false, 0, kCorpusDims), SysexError::None)
            << entry.path().parent_path().filename() << "/" << entry.path().filename();
        ++seen;
    }
    EXPECT_GT(seen, 0);
}
