// Decoder of the packed initial-data blocks: static-Huffman LZ77 blocks with a 1,024-byte window.
//
// A packed block is a 4-byte big-endian decoded length followed by the bit stream. The coding
// parameters are fixed; a block packed with any other parameters does not decode.
#pragma once

#include <cstddef>
#include <cstdint>

class CLH5Base {
public:
    virtual ~CLH5Base();

    static void fillBytes(void* buffer, std::size_t length, std::uint8_t byte);
    static void copyBytes(const void* source, void* destination, std::size_t length);
};

class CLH5Decomp : public CLH5Base {
public:
    // Coding parameters shared with the encoder of the build tool.
    static constexpr unsigned kWindowSize = 1024;
    static constexpr std::uint8_t kWindowFill = 0x20;
    static constexpr unsigned kThreshold = 3;
    static constexpr unsigned kMaxMatch = 255;
    static constexpr unsigned kNC = 256 + kMaxMatch + 1 - kThreshold; // 509
    static constexpr unsigned kNP = 11;
    static constexpr unsigned kNT = 19;
    static constexpr unsigned kTBit = 5;
    static constexpr unsigned kPBit = 4;
    static constexpr unsigned kCBit = 9;
    static constexpr unsigned kCTableBits = 12;
    static constexpr unsigned kPTTableBits = 8;
    static constexpr unsigned kMaxCodeLength = 16;
    static constexpr std::size_t kHeaderBytes = 4;

    enum Result : int {
        kOk = 0,
        kTruncated = -1,          // the stream ends before the decoded length is reached
        kCorrupt = -2,            // an impossible code table, block header or match
        kDestinationTooSmall = -3 // the decoded length does not fit the destination
    };

    CLH5Decomp();
    ~CLH5Decomp() override;

    // The decoded length a packed block announces; false when fewer than four bytes are given.
    static bool announcedLength(const void* packed, std::size_t packedLength, std::uint32_t* length);

    // Unpacks one block. Reads nothing beyond packedLength and writes nothing beyond the
    // decoded length; on any failure the destination may hold a partial result.
    int decode(const void* packed, std::size_t packedLength, void* destination, std::size_t destinationLength,
               std::uint32_t* decodedLength = nullptr);

private:
    bool fillBuffer(unsigned bits);
    bool getBits(unsigned bits, unsigned* value);
    bool makeTable(unsigned symbolCount, const std::uint8_t* lengths, unsigned tableBits,
                   std::uint16_t* table, std::size_t tableSize);
    bool readPtLen(unsigned count, unsigned countBits, int special);
    bool readCLen();
    bool readBlockHeader();
    bool decodeC(unsigned* code);
    bool decodeP(unsigned* position);
    bool walkTree(unsigned start, unsigned tableBits, unsigned limit, unsigned* symbol);

    const std::uint8_t* m_in = nullptr;
    std::size_t m_inLength = 0;
    std::size_t m_inPos = 0;
    std::uint64_t m_bitsAvailable = 0;
    std::uint64_t m_bitsConsumed = 0;
    std::uint16_t m_bitBuf = 0;
    std::uint8_t m_subBitBuf = 0;
    unsigned m_bitCount = 0;
    std::uint32_t m_blockSize = 0;

    std::uint8_t m_window[kWindowSize];
    unsigned m_windowPos = 0;

    std::uint8_t m_cLen[kNC];
    std::uint16_t m_cTable[1u << kCTableBits];
    std::uint8_t m_ptLen[kNT > kNP ? kNT : kNP];
    std::uint16_t m_ptTable[1u << kPTTableBits];
    std::uint16_t m_left[2 * kNC - 1];
    std::uint16_t m_right[2 * kNC - 1];
};
