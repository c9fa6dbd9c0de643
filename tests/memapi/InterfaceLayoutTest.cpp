// Every deliverable calls the memory API through its table, so a moved
// operation breaks callers built separately. The slot of a virtual function
// is read from its member pointer (on this ABI: 1 + byte offset in the table).
#include "memapi/IMemAPI.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

template <typename Method> long slotOf(Method method) {
    static_assert(sizeof(Method) == 2 * sizeof(void*));
    quintptr words[2];
    std::memcpy(words, &method, sizeof(words));
    return long((words[0] - 1) / sizeof(void*));
}

} // namespace

TEST(InterfaceLayout, OperationsKeepTheirSlots) {
    EXPECT_EQ(slotOf(&IMemAPI::QueryInterface), 0);
    EXPECT_EQ(slotOf(&IMemAPI::Release), 2);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_stringList), 3);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_createUndoObject), 14);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_registerObserver), 32);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_setValue), 39);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_bindChildProxies), 45);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_prefs), 60);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_extension), 69);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_blinkingTimer), 72);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_getHX716FromInpatch), 86);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_sendParamValues), 94);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_suspended), 97);
    EXPECT_EQ(slotOf(&IMemAPI::terminate), 99);
    EXPECT_EQ(slotOf(&IMemAPIxtnd::MAPI_effectTypeFromName), 100);
    EXPECT_EQ(slotOf(&IMemAPIxtnd::MAPI_runSync), 116);
    EXPECT_EQ(slotOf(&IMemAPIxtnd::MAPI_libraryName), 128);
    EXPECT_EQ(slotOf(&IMemAPIxtnd::MAPI_sendEffectTrigger), 136);
}
