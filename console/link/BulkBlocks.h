// Bulk dumps as they travel: an entry record cut into blocks of at most
// 3,556 raw bytes, each packed into 7-bit bytes inside one bulk message with
// its own checksum, optionally compressed block by block behind a flag byte.
//
// Pure functions over bytes, and the assembler that takes an entry's blocks
// one by one as they arrive: no locks, no memory model, no ports.
//
// A block message, from F0:
//   F0 7D 0n 3E  count(14-bit = packed + 6)  0F  letter  entry(14-bit)
//   blocks-1  index  packed payload  checksum  F7
// The checksum covers the count's bytes (0F through the last packed byte).
#pragma once

#include "console/link/SysexCodec.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

constexpr std::size_t kBulkRawBlockBytes = 3556; // 7 x 508: packs to whole 8-byte groups
constexpr int kBulkMaxBlocks = 127;
// Blocks of this many raw bytes or fewer always travel uncompressed.
constexpr std::size_t kBulkCompressMinBytes = 64;
constexpr std::size_t kBulkHeaderBytes = 12; // F0 through the block index
// The count's bytes outside the payload: 0F, letter, entry (2), blocks-1, index.
constexpr int kBulkCountOverhead = 6;
// A full block with its flag byte: 12 + packed(3557) + checksum + F7.
constexpr std::size_t kBulkLargestMessage = kBulkHeaderBytes + sysexPackedSize(kBulkRawBlockBytes + 1) + 2;
constexpr std::size_t kBulkRequestBytes = 9;

// Results of a transfer, as the console and the synchronisation speak them.
constexpr long kBulkMalformed = 9;    // no 0F, a count that does not fit the message
constexpr long kBulkBadChecksum = 23; // checksum mismatch or a block that does not decompress
constexpr long kBulkNoData = -108;    // every block came and no byte resulted
constexpr long kBulkTooShort = 0x80000005L;
constexpr long kBulkTooManyBlocks = -6; // an entry that does not fit 127 blocks

enum : std::uint8_t { kBulkFlagRaw = 0, kBulkFlagCompressed = 1 };

// Blocks for length bytes: 0 for none, -1 beyond kBulkMaxBlocks.
int bulkBlockCount(std::size_t length);

// The block compressor of a "Fast Sync" transfer. Both answer false when
// they cannot; neither writes more than the room given.
class BulkCodec {
public:
    virtual ~BulkCodec() = default;
    // At most room bytes into out (resized to what was written).
    virtual bool compress(ByteView raw, std::size_t room, SysexBytes& out) = 0;
    virtual bool decompress(ByteView packed, std::size_t room, SysexBytes& out) = 0;
};

// The payload of one block of raw bytes (at most kBulkRawBlockBytes):
// without a codec the raw bytes; with one a flag byte, then the codec's form
// when the block is longer than kBulkCompressMinBytes and it comes out
// shorter than the raw bytes, else the raw bytes behind flag 0.
SysexBytes bulkBlockPayload(ByteView raw, BulkCodec* codec);

// One whole block message; empty when a field does not fit (letter or
// entry beyond 7 or 14 bits, blocks outside 1-127, index not below blocks,
// a payload that packs to more than a 14-bit count).
SysexBytes buildBulkBlock(int device, char letter, int entry, int blocks, int index, ByteView payload);

// The bulk request F0 7D 2n 3E 0F letter entry(14-bit) F7; empty when the
// letter or entry does not fit.
SysexBytes buildBulkRequest(int device, char letter, int entry);

// The blocks of a whole entry record, in order; empty with *result -6 when
// it needs more than 127 blocks (and 0 otherwise).
std::vector<SysexBytes> buildEntryBlocks(int device, char letter, int entry, ByteView record,
                                         BulkCodec* codec, long* result);

// A block message as the memory API's dispatch hands it on: from the
// count's high byte through F7.
struct BulkBlockView {
    int count = 0;
    char letter = 0;
    int entry = 0;
    int blocksMinus1 = 0;
    int index = 0;
    ByteView packed;
    std::uint8_t checksum = 0;
    bool checksumOk = false;
};
// kBulkTooShort for 6 bytes or fewer, kBulkMalformed without the model byte
// or when the count does not match the bytes there are; 0 otherwise.
long readBulkBlock(ByteView block, BulkBlockView* out);

// Collects the blocks of one entry of one data type.
//
// Blocks of another entry or letter, and blocks out of order, are ignored.
// The first block fixes the number of blocks; a later one that says
// otherwise, a block of more than kBulkRawBlockBytes raw bytes and a record
// beyond maxBytes end the transfer with kBulkMalformed. Each block is
// unpacked (and decompressed) on its own into a buffer bounded by its
// length. Nothing is handed out before the last block came whole.
class BulkEntryAssembler {
public:
    enum class Outcome {
        Ignored,  // not this entry's next block
        Accepted, // taken; more to come
        Complete, // the last block came: code() 0 with data(), or kBulkNoData
        Failed,   // code() says why; the collected bytes are dropped
    };

    // codec: the compressed form is expected (every block has a flag byte);
    // null: raw blocks.
    BulkEntryAssembler(char letter, int entry, std::size_t maxBytes, BulkCodec* codec);

    Outcome take(ByteView block);

    long code() const { return m_code; }
    const SysexBytes& data() const { return m_data; }
    int blocksReceived() const { return m_next; }
    int blocks() const { return m_blocks; }
    bool done() const { return m_done; }

private:
    Outcome fail(long code);

    char m_letter;
    int m_entry;
    std::size_t m_maxBytes;
    BulkCodec* m_codec;
    int m_next = 0;
    int m_blocks = 0;
    long m_code = 0;
    bool m_done = false;
    SysexBytes m_data;
};
