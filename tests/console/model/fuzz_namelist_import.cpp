// Arbitrary text as a name-list section: byte 0 picks the section (21 is none), the rest is the
// text. Import must read nothing past the length; an export afterwards must fit its fixed size.
#include "tests/console/model/CollectionsTestSupport.h"

#include "console/model/NameLists.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace NSCollectionsTest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FakeLibraryEntries* libraries = new FakeLibraryEntries;
    static BuiltinMemory* memory = new BuiltinMemory(libraries);
    if (size < 1 || size > (1u << 20))
        return 0;
    const int section = data[0] % (kNameListSections + 1);
    std::vector<char> text(data + 1, data + size); // exact size, so ASan sees any overread
    importNameListSection(&memory->memory(), section, text.data(), int(text.size()));

    std::vector<char> out(nameListSectionFixedSize(section));
    unsigned length = unsigned(out.size());
    if (exportNameListSection(&memory->memory(), section, out.data(), &length) == kErrNone &&
        length > out.size())
        __builtin_trap();
    return 0;
}
