// The byte layer shared by every system-exclusive message the editor and the
// console exchange: the frame, the escaped address numbers, 5 x 7-bit values,
// 14-bit numbers, 8-bit data packed into 7-bit bytes, names, checksums and the
// mapping of global modules onto the console's memory blocks.
//
// Everything here is a pure function over bytes: no locks, no memory model,
// no ports. Writers append to a byte vector and refuse (writing nothing) a
// number that would not survive the trip; readers never look past the span
// they are given and report a short or malformed input instead of guessing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

using SysexBytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kSysexMaker = 0x7D;
constexpr std::uint8_t kSysexGroup = 0x3E;
constexpr std::uint8_t kSysexModel = 0x0F;

// The high nibble of the sub-status byte.
enum class SysexKind : std::uint8_t {
    Bulk = 0x0,
    Change = 0x1,
    BulkRequest = 0x2,
    Request = 0x3,
};

// Kind bytes (the byte after the model byte) of change and request messages.
// The memory-block bytes 0x01 and 0x03 to 0x08 are kind bytes too.
constexpr std::uint8_t kKindLibraryCommand = 0x00;
constexpr std::uint8_t kKindMeter = 0x21;
constexpr std::uint8_t kKindTimeCode = 0x2B;
constexpr std::uint8_t kKindStatus = 0x30;
constexpr std::uint8_t kKindLibraryName = 0x31;
constexpr std::uint8_t kKindClock = 0x32;
constexpr std::uint8_t kKindAlive = 0x7F;

// The device number lives in the low three bits of the sub-status. Whatever
// a preference holds, only those bits are ever written or compared, so a bad
// number can never turn the kind nibble into another kind or put a status
// byte inside a message.
constexpr int sysexDevice(int device) {
    return device & 0x07;
}
constexpr std::uint8_t sysexSubStatus(SysexKind kind, int device) {
    return std::uint8_t(std::uint8_t(kind) << 4 | sysexDevice(device));
}

// Why a message or a number was refused.
enum class SysexError {
    None,
    TooShort,          // the layout runs past the end of the message
    TooLong,           // bytes after the end of the layout
    BadFrame,          // no F0/F7 where they belong, a status byte inside, wrong maker, group or model
    OtherDevice,       // the sub-status names another device number
    NotForEditor,      // requests and bulk requests are what the editor sends, never receives
    UnknownKind,       // a kind byte or kind nibble this layer does not know
    BadBlock,          // a memory-block byte that carries no parameters
    ModuleOutOfRange,  // a module outside its block, or one that never travels (400, 401)
    AddressOutOfRange, // a parameter or channel the module does not have
    ValueCount,        // the values do not match the channels addressed
    BadIndex,          // an index (library name, meter kind or point) outside its table
    BadChannelCode,    // a meter channel code outside the kind's channels
    UnknownCommand,    // a library command name that is not in the command map
    UnknownDataType,   // a data-type name that is not in the console data-type table
    UnknownChannel,    // a console channel number that no library variant owns
    WrongLibrary,      // a scene-only library command for another library
    OutOfRange,        // a number too large for its field (building)
};

// A short English text for logs and test failures.
const char* sysexErrorText(SysexError error);

// A decoded or built value, or the reason it was refused (value then left at
// its default).
template <class T> struct SysexResult {
    SysexError error = SysexError::None;
    T value{};

    bool ok() const { return error == SysexError::None; }
    explicit operator bool() const { return ok(); }
};

template <class T> SysexResult<T> sysexRefuse(SysexError error) {
    SysexResult<T> result;
    result.error = error;
    return result;
}

// What the codec needs to know of the memory model: the size of a module.
// The memory API answers it from its model; tests answer from a table.
class ModuleDimensions {
public:
    virtual ~ModuleDimensions() = default;
    virtual int numParams(int globalModule) const = 0;
    virtual int numChannels(int globalModule) const = 0;
};

// ---- writing

// F0 7D subStatus 3E.
void sysexHeader(SysexBytes& out, std::uint8_t subStatus);
// One address number (already increased by 1): one byte up to 127, else the
// three-byte escape 00 hi lo for (v - 127). Refuses numbers outside 1 to
// 16510; nothing is written then.
constexpr int kSysexNumberMax = 127 + 0x3FFF;
bool sysexWriteNumber(SysexBytes& out, int number);
// Module, parameter and channel, each already increased by 1. All three are
// written or none.
bool sysexWriteAddress(SysexBytes& out, int module, int parameter, int channel);
// A 14-bit number as two bytes, high 7 bits first; refuses values outside 0
// to 0x3FFF.
bool sysexWrite14(SysexBytes& out, int value);
// A 32-bit value as five bytes, bits 31-28 first and then 7 bits a byte.
void sysexWriteValue(SysexBytes& out, std::int32_t value);
// Exactly width bytes: the text up to its first NUL, cut or padded with
// spaces, with bit 7 cleared in every byte.
void sysexWriteName(SysexBytes& out, std::string_view text, int width);
// (0 - sum) & 0x7F: the bytes and the checksum add up to 0 modulo 128.
std::uint8_t sysexChecksum(ByteView bytes);

// ---- 8-bit data in 7-bit bytes

// Bytes sysexPack7 makes of n bytes, and sysexUnpack7 of m packed bytes.
constexpr std::size_t sysexPackedSize(std::size_t n) {
    return n + (n + 6) / 7;
}
constexpr std::size_t sysexUnpackedSize(std::size_t m) {
    return m - (m + 7) / 8;
}
// Groups of up to seven bytes become a leading byte carrying their bit 7s
// (bit 6 - i for the i-th byte) followed by the bytes with bit 7 cleared.
// Answers the packed length, or 0 when destination is too small.
std::size_t sysexPack7(ByteView source, std::span<std::uint8_t> destination);
// The inverse; answers the unpacked length, or 0 when destination is too
// small.
std::size_t sysexUnpack7(ByteView source, std::span<std::uint8_t> destination);
// Unpacks in place (the output never overtakes the input); answers the
// unpacked length.
std::size_t sysexUnpack7(std::span<std::uint8_t> buffer);

// ---- reading

// A cursor over a span of data bytes. Every read checks the bytes it needs:
// past the end, or on a byte with bit 7 set (a status byte has no place
// inside a message), the reader fails, answers 0 and stays failed.
class SysexReader {
public:
    explicit SysexReader(ByteView bytes) : m_bytes(bytes) {}

    bool failed() const { return m_failed; }
    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_failed ? 0 : m_bytes.size() - m_pos; }

    int byte();
    int read14();
    int readNumber();
    std::int32_t readValue();
    // The next n bytes as they are (n must remain).
    ByteView take(std::size_t n);
    void skip(std::size_t n) { take(n); }

private:
    bool need(std::size_t n);

    ByteView m_bytes;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

// Module, parameter and channel as sent (each one more than the number it
// stands for). False when the bytes run out.
bool sysexReadAddress(SysexReader& reader, int& module, int& parameter, int& channel);
int sysexRead14(SysexReader& reader);

// Whether the last byte is F7 and no byte before it has bit 7 set.
bool sysexDataBytesClean(ByteView bytesThroughEnd);
// The checks every decoder of a message body (from its kind byte through
// F7) starts with: F7 last and no status byte before it, the kind byte
// first, and at least minLength bytes.
SysexError sysexCheckBody(ByteView body, std::uint8_t kind, std::size_t minLength);

// ---- memory blocks

constexpr int kGlobalModuleCount = 402;
// The modules 400 and up belong to no block and never travel.
constexpr int kFirstUnsentModule = 400;

// Indexed by block index 0 to 7.
inline constexpr std::array<std::uint8_t, 8> gMemoryBlockBytes{0x00, 0x01, 0x06, 0x07,
                                                               0x08, 0x03, 0x04, 0x00};
inline constexpr std::array<int, 8> gMemoryBlockFirstModule{0, 0, 125, 133, 143, 146, 279, 400};
// Block index of a received block byte, indexed by block byte - 1 (0x01 to
// 0x08); 0x02 and 0x05 land on block 0, whose first module is 0.
inline constexpr std::array<int, 8> gMemoryBlockOfByte{1, 0, 5, 6, 0, 2, 3, 4};

// Where a global module travels: its block byte and its number inside the
// block.
struct WireModule {
    std::uint8_t blockByte = 0;
    int module = 0;
};
// False for modules without a block (400, 401, and anything outside 0-401).
bool wireModuleOf(int globalModule, WireModule& out);
// The global module a received block byte and module inside the block name,
// or -1 when that address is not one the console may write: block bytes
// other than 0x01 and 0x03 to 0x08, a module beyond the end of its block, and
// the unsent modules 400 and 401. Block byte 0x05 addresses global modules
// directly (first module 0), up to 399.
int globalModuleOfWire(std::uint8_t blockByte, int moduleInBlock);
