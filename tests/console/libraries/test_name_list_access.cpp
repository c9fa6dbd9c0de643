// Name-list sections through the memory API: sizes, export and import.
#include "tests/console/libraries/MemAPITestSupport.h"

#include "console/model/NameLists.h"

#include <QByteArray>

using namespace NSLibraryAccessTest;

namespace {

using NameListAccess = MemAPIFixture;

// Asks for the size first, because an export needs a buffer that large, then edits the exported
// text, imports it and exports again to show that the change survives unchanged.
TEST_F(NameListAccess, SizesExportAndImportGoThroughTheMemoryAPI) {
    unsigned largest = 0, size = 0;
    ASSERT_EQ(api->MAPI_nameListSize(kNameListLargest, &largest), kMAPI_OK);
    for (short section = 0; section < kNameListSections; section++) {
        ASSERT_EQ(api->MAPI_nameListSize(section, &size), kMAPI_OK);
        EXPECT_LE(size, largest);
    }
    // Section numbers start at 0 and 22 is refused.
    EXPECT_EQ(api->MAPI_nameListSize(22, &size), kMAPI_Failed);

    // Input names: export, change one, import, export again.
    ASSERT_EQ(api->MAPI_nameListSize(0, &size), kMAPI_OK);
    QByteArray text(qsizetype(size), 0);
    unsigned length = size - 1;
    EXPECT_EQ(api->MAPI_exportNameList(0, text.data(), &length), kMAPI_Failed);
    // length is the capacity on the way in and the bytes used on the way out, so it must be set
    // again before each export.
    length = size;
    ASSERT_EQ(api->MAPI_exportNameList(0, text.data(), &length), kMAPI_OK);
    text.truncate(qsizetype(length));
    // Skips the first line, so that the edit lands behind the first comma of the following line.
    const qsizetype firstLine = text.indexOf("\r\n") + 2;
    const qsizetype comma = text.indexOf(',', firstLine);
    ASSERT_GT(comma, 0);
    QByteArray changed = text;
    // "Kick" replaces exactly four characters, so the text keeps its length and layout.
    changed.replace(comma + 1, 4, "Kick");
    ASSERT_EQ(api->MAPI_importNameList(0, changed.constData(), int(changed.size())), kMAPI_OK);
    QByteArray again(qsizetype(size), 0);
    length = size;
    ASSERT_EQ(api->MAPI_exportNameList(0, again.data(), &length), kMAPI_OK);
    again.truncate(qsizetype(length));
    EXPECT_EQ(again, changed);

    // Another section's text is refused and changes nothing.
    EXPECT_EQ(api->MAPI_importNameList(1, changed.constData(), int(changed.size())), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_importNameList(0, nullptr, 10), kMAPI_Failed);
    length = size;
    api->MAPI_exportNameList(0, again.data(), &length);
    EXPECT_EQ(again.left(qsizetype(length)), changed);
}

} // namespace
