/*
 * Unpacks an LH5 block: a four-byte length followed by Huffman-coded literals and matches into a
 * sliding window. decode runs the loop, decodeC and decodeP read one code each, and decodeC loads
 * new code tables whenever a block is used up. Bit buffer, window and tables are members shared by
 * these steps, so an object can work on only one input at a time. The helpers report bad input as
 * false, which decode turns into a result code.
 */
#include "console/model/CLH5Decomp.h"

#include <cstring>
#include <iterator>

CLH5Base::~CLH5Base() = default;

void CLH5Base::fillBytes(void* buffer, std::size_t length, std::uint8_t byte) {
    // Zero length returns before the pointers are used. decode relies on this in copyBytes, since
    // it accepts a null destination when the announced length is 0.
    if (length != 0)
        std::memset(buffer, byte, length);
}

void CLH5Base::copyBytes(const void* source, void* destination, std::size_t length) {
    if (length != 0)
        std::memmove(destination, source, length);
}

CLH5Decomp::CLH5Decomp() = default;
CLH5Decomp::~CLH5Decomp() = default;

// The length is stored with its high byte first: 00 00 01 2C gives 300. On false, *length is left
// unset.
bool CLH5Decomp::announcedLength(const void* packed, std::size_t packedLength, std::uint32_t* length) {
    if (packed == nullptr || packedLength < kHeaderBytes)
        return false;
    const auto* p = static_cast<const std::uint8_t*>(packed);
    *length = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    return true;
}

// Shifts n bits out of the bit buffer and refills it from the input. Past the end of the input
// zeros come in, so the look-ahead never reads outside the block; a stream that actually consumes
// those zeros is reported as truncated by the caller.
bool CLH5Decomp::fillBuffer(unsigned n) {
    m_bitsConsumed += n;
    std::uint32_t buf = m_bitBuf;
    buf <<= n;
    while (n > m_bitCount) {
        n -= m_bitCount;
        // m_subBitBuf is not masked. Its bits that were used before land exactly on their own
        // copies in buf, so the OR changes nothing there.
        buf |= std::uint32_t(m_subBitBuf) << n;
        m_subBitBuf = m_inPos < m_inLength ? m_in[m_inPos++] : 0;
        m_bitCount = 8;
    }
    m_bitCount -= n;
    buf |= m_subBitBuf >> m_bitCount;
    // The cast drops the consumed bits, which have moved above bit 15.
    m_bitBuf = std::uint16_t(buf);
    return m_bitsConsumed <= m_bitsAvailable;
}

bool CLH5Decomp::getBits(unsigned n, unsigned* value) {
    *value = n == 0 ? 0 : unsigned(m_bitBuf >> (16 - n));
    return fillBuffer(n);
}

// Builds a decoding table from code lengths alone. Codes of up to tablebits bits are resolved by
// one lookup; longer ones continue in a binary tree in m_left and m_right, which walkTree follows.
bool CLH5Decomp::makeTable(unsigned nchar, const std::uint8_t* bitlen, unsigned tablebits,
                           std::uint16_t* table, std::size_t tableSize) {
    std::uint32_t count[17] = {};
    std::uint32_t weight[17];
    std::uint32_t start[18];

    for (unsigned i = 0; i < nchar; i++) {
        if (bitlen[i] > kMaxCodeLength)
            return false;
        count[bitlen[i]]++;
    }
    // start[i] is the first code of length i, aligned to 16 bits. Lengths 1, 2, 2 give start[2] =
    // 0x8000 and start[3] = 0x10000, which is a complete code.
    start[1] = 0;
    for (unsigned i = 1; i <= 16; i++)
        start[i + 1] = start[i] + (count[i] << (16 - i));
    // The lengths must describe a complete prefix code, or the table would have holes.
    if (start[17] != (1u << 16))
        return false;

    const unsigned jutbits = 16 - tablebits;
    unsigned i = 1;
    for (; i <= tablebits; i++) {
        start[i] >>= jutbits;
        // A short code fills every slot that begins with it: with 8 table bits, a code of length 2
        // takes 1 << 6 = 64 slots.
        weight[i] = 1u << (tablebits - i);
    }
    for (; i <= 16; i++)
        weight[i] = 1u << (16 - i);

    // The slots left for long codes are cleared, because 0 means below that no tree node has been
    // attached yet.
    std::uint32_t k = start[tablebits + 1] >> jutbits;
    if (k != (1u << 16)) {
        const std::uint32_t end = 1u << tablebits;
        while (k != end)
            table[k++] = 0;
    }

    // Tree nodes are numbered from nchar up, so a table value below nchar is a symbol and anything
    // else is a node.
    unsigned avail = nchar;
    const std::uint32_t mask = 1u << (15 - tablebits);
    for (unsigned ch = 0; ch < nchar; ch++) {
        const unsigned len = bitlen[ch];
        if (len == 0)
            continue;
        const std::uint32_t nextcode = start[len] + weight[len];
        if (len <= tablebits) {
            if (nextcode > tableSize)
                return false;
            for (std::uint32_t j = start[len]; j < nextcode; j++)
                table[j] = std::uint16_t(ch);
        } else {
            std::uint32_t code = start[len];
            if ((code >> jutbits) >= tableSize)
                return false;
            std::uint16_t* p = &table[code >> jutbits];
            // One tree level is added per bit beyond the table: a code of 10 bits with 8 table
            // bits goes down two levels.
            for (unsigned n = len - tablebits; n != 0; n--) {
                if (*p == 0) {
                    if (avail >= 2 * kNC - 1)
                        return false;
                    m_right[avail] = m_left[avail] = 0;
                    *p = std::uint16_t(avail++);
                }
                if (*p >= 2 * kNC - 1)
                    return false;
                p = (code & mask) ? &m_right[*p] : &m_left[*p];
                code <<= 1;
            }
            *p = std::uint16_t(ch);
        }
        // The next symbol with the same length gets the following code, so symbols must be visited
        // in ascending order.
        start[len] = nextcode;
    }
    return true;
}

// Only looks at the bits after the table index and consumes nothing; the caller then drops the
// symbol's full code length with fillBuffer.
bool CLH5Decomp::walkTree(unsigned j, unsigned tableBits, unsigned limit, unsigned* symbol) {
    std::uint32_t mask = 1u << (15 - tableBits);
    while (j >= limit) {
        if (mask == 0 || j >= 2 * kNC - 1)
            return false;
        j = (m_bitBuf & mask) ? m_right[j] : m_left[j];
        mask >>= 1;
    }
    *symbol = j;
    return true;
}

bool CLH5Decomp::readPtLen(unsigned nn, unsigned nbit, int special) {
    unsigned n;
    if (!getBits(nbit, &n))
        return false;
    if (n == 0) {
        unsigned c;
        if (!getBits(nbit, &c) || c >= nn)
            return false;
        for (unsigned i = 0; i < nn; i++)
            m_ptLen[i] = 0;
        // With a single symbol each slot holds it and its length is 0, so decoding it consumes no
        // bits.
        for (auto& entry : m_ptTable)
            entry = std::uint16_t(c);
        return true;
    }
    if (n > nn)
        return false;
    unsigned i = 0;
    while (i < n) {
        unsigned c = m_bitBuf >> 13;
        // Lengths from 7 on continue with one 1 bit per step and a closing 0. The bits 111110 mean
        // 9 and take 9 - 3 = 6 bits.
        if (c == 7) {
            std::uint32_t mask = 1u << 12;
            while (mask & m_bitBuf) {
                mask >>= 1;
                c++;
            }
            if (c > kMaxCodeLength)
                return false;
        }
        if (!fillBuffer(c < 7 ? 3 : c - 3))
            return false;
        m_ptLen[i++] = std::uint8_t(c);
        // For the first table, a two-bit count of zero lengths follows the third length. The -1
        // passed for positions never matches, as i is at least 1 here.
        if (int(i) == special) {
            unsigned zeros;
            if (!getBits(2, &zeros) || i + zeros > nn)
                return false;
            while (zeros-- > 0)
                m_ptLen[i++] = 0;
        }
    }
    while (i < nn)
        m_ptLen[i++] = 0;
    return makeTable(nn, m_ptLen, kPTTableBits, m_ptTable, std::size(m_ptTable));
}

bool CLH5Decomp::readCLen() {
    unsigned n;
    if (!getBits(kCBit, &n))
        return false;
    if (n == 0) {
        unsigned c;
        if (!getBits(kCBit, &c) || c >= kNC)
            return false;
        for (auto& len : m_cLen)
            len = 0;
        for (auto& entry : m_cTable)
            entry = std::uint16_t(c);
        return true;
    }
    if (n > kNC)
        return false;
    unsigned i = 0;
    while (i < n) {
        unsigned c;
        if (!walkTree(m_ptTable[m_bitBuf >> 8], kPTTableBits, kNT, &c) || !fillBuffer(m_ptLen[c]))
            return false;
        // Symbols 0 to 2 are runs of unused characters: one, 3 to 18, or 20 and more. Higher
        // symbols carry the length plus 2, so 10 means a length of 8.
        if (c <= 2) {
            unsigned zeros = 1;
            if (c == 1) {
                if (!getBits(4, &zeros))
                    return false;
                zeros += 3;
            } else if (c == 2) {
                if (!getBits(kCBit, &zeros))
                    return false;
                zeros += 20;
            }
            if (i + zeros > n)
                return false;
            while (zeros-- > 0)
                m_cLen[i++] = 0;
        } else {
            m_cLen[i++] = std::uint8_t(c - 2);
        }
    }
    while (i < kNC)
        m_cLen[i++] = 0;
    return makeTable(kNC, m_cLen, kCTableBits, m_cTable, std::size(m_cTable));
}

bool CLH5Decomp::readBlockHeader() {
    unsigned size;
    if (!getBits(16, &size) || size == 0)
        return false;
    m_blockSize = size;
    // The order is fixed: readCLen decodes with the first m_ptTable, which the last call then
    // overwrites with the position codes.
    return readPtLen(kNT, kTBit, 3) && readCLen() && readPtLen(kNP, kPBit, -1);
}

bool CLH5Decomp::decodeC(unsigned* code) {
    if (m_blockSize == 0 && !readBlockHeader())
        return false;
    // The block size counts codes, not bytes, so a match uses up one just like a literal.
    m_blockSize--;
    unsigned j;
    if (!walkTree(m_cTable[m_bitBuf >> (16 - kCTableBits)], kCTableBits, kNC, &j))
        return false;
    *code = j;
    return fillBuffer(m_cLen[j]);
}

bool CLH5Decomp::decodeP(unsigned* position) {
    unsigned j;
    if (!walkTree(m_ptTable[m_bitBuf >> (16 - kPTTableBits)], kPTTableBits, kNP, &j) ||
        !fillBuffer(m_ptLen[j]))
        return false;
    // Symbols 0 and 1 are the position itself. Above that, j gives the top bit and j - 1 extra
    // bits the rest: j = 5 covers 16 to 31.
    if (j > 1) {
        unsigned extra;
        if (!getBits(j - 1, &extra))
            return false;
        j = (1u << (j - 1)) + extra;
    }
    *position = j;
    return true;
}

int CLH5Decomp::decode(const void* packed, std::size_t packedLength, void* destination,
                       std::size_t destinationLength, std::uint32_t* decodedLength) {
    std::uint32_t total;
    if (decodedLength != nullptr)
        *decodedLength = 0;
    if (!announcedLength(packed, packedLength, &total))
        return kTruncated;
    if (total > destinationLength || (total != 0 && destination == nullptr))
        return kDestinationTooSmall;

    m_in = static_cast<const std::uint8_t*>(packed) + kHeaderBytes;
    m_inLength = packedLength - kHeaderBytes;
    m_inPos = 0;
    m_bitsAvailable = std::uint64_t(m_inLength) * 8;
    m_bitsConsumed = 0;
    m_bitBuf = 0;
    m_subBitBuf = 0;
    m_bitCount = 0;
    m_blockSize = 0;
    fillBuffer(16);
    m_bitsConsumed = 0; // priming is look-ahead, not consumption

    fillBytes(m_window, kWindowSize, kWindowFill);
    m_windowPos = 0;

    auto* out = static_cast<std::uint8_t*>(destination);
    std::uint32_t written = 0;
    std::uint32_t produced = 0;
    // Zeros fed in past the end can look like a bad code, so the bit count decides between
    // truncated and corrupt.
    const auto fail = [&] { return m_bitsConsumed > m_bitsAvailable ? int(kTruncated) : int(kCorrupt); };

    // At the top of each round, written + m_windowPos equals produced. As produced never exceeds
    // total, the copies stay within the checked destination.
    while (produced < total) {
        unsigned c;
        if (!decodeC(&c))
            return fail();
        if (c < 256) {
            m_window[m_windowPos++] = std::uint8_t(c);
            produced++;
            if (m_windowPos == kWindowSize) {
                copyBytes(m_window, out + written, kWindowSize);
                written += kWindowSize;
                m_windowPos = 0;
            }
            continue;
        }
        // Code 256 stands for the shortest match, kThreshold bytes, and each higher code for one
        // byte more.
        const unsigned length = c - (256 - kThreshold);
        unsigned p;
        if (!decodeP(&p))
            return fail();
        if (length > total - produced)
            return kCorrupt;
        // Position 0 is the byte written last; adding kWindowSize keeps the unsigned sum from
        // going below zero.
        const unsigned from = m_windowPos + kWindowSize - p - 1;
        for (unsigned i = 0; i < length; i++) {
            // Copying byte by byte lets a match read its own output: position 0 with length 5
            // repeats the last byte five times.
            m_window[m_windowPos++] = m_window[(from + i) % kWindowSize];
            if (m_windowPos == kWindowSize) {
                copyBytes(m_window, out + written, kWindowSize);
                written += kWindowSize;
                m_windowPos = 0;
            }
        }
        produced += length;
    }
    // Writes out the part of the window filled since the last full flush.
    copyBytes(m_window, out + written, m_windowPos);
    if (decodedLength != nullptr)
        *decodedLength = total;
    return kOk;
}
