// Converters of records written by older console and editor versions into the current version of
// their record kind. The record layouts name them (map/record_layouts.txt), so validation finds
// them in gRecordFormatTable; collections and libraries share them.
//
// Contract (TRecordConvertFn): the source is a record whose version and checksum the caller has
// checked; the destination is zero-filled by the caller. Each converter first checks the lengths:
// -6 when the source is not exactly the length of its version, -16 when the destination is shorter
// than the current record. Then it writes a complete record of the current layout (title,
// attribute and variant byte copied, the version field as stated) and seals it over the current
// record length. Bytes it does not name stay zero.
#pragma once

#include <cstdint>

// Lengths of the old versions as they reach the editor, and of the current ones.
namespace NSRecordLength {
enum : std::uint32_t {
    kSceneV0 = 14480,
    kScene = 15776, // versions 1 and 2
    kInPatchV0 = 508,
    kInPatch = 540,
    kOutPatchV0 = 308,
    kOutPatch = 340,
    // The version-0 setup layout runs to 1,482 bytes (kSetupV0); its checksum row ends at 1,476
    // (kSetupV0Sealed). Records come at either length; validation takes the checksum from the
    // last whole word: bytes 1,472-1,475 of the shorter, 1,476-1,479 of the longer.
    kSetupV0 = 1482,
    kSetupV0Sealed = 1476,
    kSetupV1 = 1484,
    kSetup = 1720,
    kUserKeyV0 = 176,
    kUserKey = 304,
    kFaderModeV0 = 44,
    kFaderMode = 60
};
} // namespace NSRecordLength

int convertSceneRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                             std::uint8_t* destination, std::uint32_t destinationLength);
int convertSceneRecordFromV1(const std::uint8_t* source, std::uint32_t sourceLength,
                             std::uint8_t* destination, std::uint32_t destinationLength);
int convertInPatchRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                               std::uint8_t* destination, std::uint32_t destinationLength);
int convertOutPatchRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                                std::uint8_t* destination, std::uint32_t destinationLength);
int convertSetupRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                             std::uint8_t* destination, std::uint32_t destinationLength);
int convertSetupRecordFromV1(const std::uint8_t* source, std::uint32_t sourceLength,
                             std::uint8_t* destination, std::uint32_t destinationLength);
int convertUserKeyRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                               std::uint8_t* destination, std::uint32_t destinationLength);
int convertFaderModeRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                                 std::uint8_t* destination, std::uint32_t destinationLength);
