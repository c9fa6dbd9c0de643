/*
 * Checks the CoreFoundation calls for UUIDs, plug-in instance counts and strings, comparing
 * identity by pointer and value by CFEqual. Objects obtained from a Create call are released by
 * the test that made them. Constant UUIDs and instance counts outlast a single test, so the
 * counting test uses a factory value of its own and brings its count back to zero.
 */
#include "platform/corefoundation/CFPlugIn.h"
#include "platform/corefoundation/CFString.h"
#include "platform/corefoundation/CFUUID.h"

#include <gtest/gtest.h>

namespace {

constexpr CFUUIDBytes kFactory{0x27, 0x6D, 0x36, 0xC7, 0xA7, 0x38, 0x44, 0x2A,
                               0xA2, 0xE4, 0xA5, 0x4D, 0x6C, 0x41, 0xE3, 0x04};

// Spreads the struct over the sixteen separate byte arguments that the constant call takes.
CFUUIDRef constantFor(const CFUUIDBytes& b) {
    return CFUUIDGetConstantUUIDWithBytes(nullptr, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4, b.byte5,
                                          b.byte6, b.byte7, b.byte8, b.byte9, b.byte10, b.byte11, b.byte12,
                                          b.byte13, b.byte14, b.byte15);
}

TEST(CFUUID, ConstantsAreInternedAndCompareByValueWithCreatedOnes) {
    CFUUIDRef constant = constantFor(kFactory);
    EXPECT_EQ(constant, constantFor(kFactory));
    EXPECT_EQ(CFUUIDGetUUIDBytes(constant), kFactory);

    CFUUIDRef created = CFUUIDCreateFromUUIDBytes(nullptr, kFactory);
    // A created UUID is a new object even when a constant with the same bytes exists, so callers
    // must compare with CFEqual and not by pointer.
    EXPECT_NE(created, constant);
    EXPECT_TRUE(CFEqual(created, constant));

    CFUUIDBytes other = kFactory;
    // Flips one bit of the last byte, so a comparison that stopped early would wrongly find the
    // two equal.
    other.byte15 ^= 1;
    CFUUIDRef different = CFUUIDCreateFromUUIDBytes(nullptr, other);
    EXPECT_FALSE(CFEqual(created, different));
    EXPECT_FALSE(CFEqual(created, nullptr));

    // Retain and release pair up; constants ignore both.
    EXPECT_EQ(CFRetain(created), created);
    // Two releases, one for the creation and one for the retain above.
    CFRelease(created);
    CFRelease(created);
    CFRelease(different);
    CFRelease(constant);
    // The constant must still be readable after the release just made.
    EXPECT_EQ(CFUUIDGetUUIDBytes(constantFor(kFactory)), kFactory);
}

TEST(CFUUID, CreatedRandomUuidsDiffer) {
    CFUUIDRef a = CFUUIDCreate(nullptr);
    CFUUIDRef b = CFUUIDCreate(nullptr);
    EXPECT_FALSE(CFEqual(a, b));
    CFRelease(a);
    CFRelease(b);
}

TEST(CFPlugIn, InstancesAreCountedPerFactoryValueAndNeverBelowZero) {
    CFUUIDBytes bytes = kFactory;
    // Changing the first byte keeps these counts apart from any made under kFactory.
    bytes.byte0 = 0x99;
    CFUUIDRef constant = constantFor(bytes);
    // Another object with the same bytes: adding through one and removing through the other must
    // reach the same count.
    CFUUIDRef sameValue = CFUUIDCreateFromUUIDBytes(nullptr, bytes);

    CFPlugInRemoveInstanceForFactory(constant);
    EXPECT_EQ(CFPlugInInstanceCount(constant), 0);

    CFPlugInAddInstanceForFactory(constant);
    CFPlugInAddInstanceForFactory(sameValue);
    EXPECT_EQ(CFPlugInInstanceCount(constant), 2);
    CFPlugInRemoveInstanceForFactory(sameValue);
    EXPECT_EQ(CFPlugInInstanceCount(constant), 1);
    CFPlugInRemoveInstanceForFactory(constant);
    // One removal more than there were additions. The count stays at 0, and the addition further
    // down gives 1, so the surplus is not held against later instances.
    CFPlugInRemoveInstanceForFactory(constant);
    EXPECT_EQ(CFPlugInInstanceCount(sameValue), 0);

    CFPlugInAddInstanceForFactory(constant);
    EXPECT_EQ(CFPlugInInstanceCount(constant), 1);
    CFPlugInRemoveInstanceForFactory(constant);
    CFRelease(sameValue);
}

TEST(CFString, KeepsTextInItsEncodingAndRefusesWhatDoesNotFit) {
    CFStringRef ascii = CFStringCreateWithCString(nullptr, "ZEL7A Editor", kCFStringEncodingASCII);
    ASSERT_NE(ascii, nullptr);
    EXPECT_STREQ(CFStringGetCStringPtr(ascii, kCFStringEncodingASCII), "ZEL7A Editor");
    EXPECT_STREQ(CFStringGetCStringPtr(ascii, kCFStringEncodingUTF8), "ZEL7A Editor");

    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the "e" would become part of \x9F.
    CFStringRef utf8 = CFStringCreateWithCString(nullptr,
                                                 "Gr\xC3\xBC\xC3\x9F"
                                                 "e",
                                                 kCFStringEncodingUTF8);
    ASSERT_NE(utf8, nullptr);
    // The text has bytes outside ASCII, so no ASCII pointer can be given, whereas the plain text
    // above can be read as either encoding.
    EXPECT_EQ(CFStringGetCStringPtr(utf8, kCFStringEncodingASCII), nullptr);

    // Equality goes by the text, not by the encoding named at creation.
    CFStringRef same = CFStringCreateWithCString(nullptr, "ZEL7A Editor", kCFStringEncodingUTF8);
    EXPECT_TRUE(CFEqual(ascii, same));
    EXPECT_FALSE(CFEqual(ascii, utf8));

    EXPECT_EQ(CFStringCreateWithCString(nullptr,
                                        "Gr\xC3\xBC\xC3\x9F"
                                        "e",
                                        kCFStringEncodingASCII),
              nullptr);
    // 0xC3 opens a two-byte sequence, but "(" is 0x28 and no continuation byte (0x80 to 0xBF), so
    // the text is malformed and no string is made.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "bad \xC3(", kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);

    CFRelease(ascii);
    CFRelease(utf8);
    CFRelease(same);
}

} // namespace
