/*
 * Turns a byte buffer into a length header followed by Huffman-coded blocks. Data passes through
 * tokenize, which yields literals and back references, and then through sendBlock, which takes a
 * slice of those tokens, counts their symbols, writes the code tables and then the coded tokens.
 * The state the blocks share is the BitWriter: they follow one another bit by bit with no
 * alignment, so flush runs once, after the last of them. Match distances may reach across block
 * borders, since the tokens come from one pass over the whole input.
 */
#include "tools/initdata/LH5Encoder.h"

#include <algorithm>
#include <array>
#include <queue>
#include <stdexcept>

namespace NSInitData {
namespace {

constexpr unsigned kWindow = 1024;
constexpr unsigned kThreshold = 3;
// 256 literals plus the match lengths 3 to 255: tokenize codes a length as length + 253, so the
// highest symbol is 255 + 253 = 508.
constexpr unsigned kNC = 509;
// Position symbols are bit lengths of distance - 1, which runs from 0 to 1023 and so gives 0 to
// 10.
constexpr unsigned kNP = 11;
// Code lengths go up to 16 and are coded as length + 2, so the highest symbol is 18.
constexpr unsigned kNT = 19;
// The field widths must hold the symbol counts above: 19 in 5 bits, 11 in 4 bits, 509 in 9 bits.
constexpr unsigned kTBit = 5;
constexpr unsigned kPBit = 4;
constexpr unsigned kCBit = 9;
constexpr unsigned kMaxLength = 16;
constexpr unsigned kHashSize = 1u << 12;
constexpr unsigned kMaxChain = 256; // chosen: plenty for the few tens of kilobytes packed at build time

struct Token {
    std::uint16_t code;     // literal byte, or match length + 253
    std::uint16_t position; // distance - 1 for a match
};

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}
    // Writes the low n bits of value, highest bit first. With n = 0 it writes nothing, which
    // sendBlock relies on for symbols without extra bits.
    void put(unsigned n, unsigned value) {
        for (unsigned i = n; i-- > 0;) {
            m_acc = std::uint8_t(m_acc << 1 | ((value >> i) & 1u));
            if (++m_count == 8) {
                m_out.push_back(m_acc);
                m_acc = 0;
                m_count = 0;
            }
        }
    }
    // Fills the last byte with zero bits from the right; nothing is added when the output already
    // ends on a byte border.
    void flush() {
        if (m_count != 0)
            put(8 - m_count, 0);
    }

private:
    std::vector<std::uint8_t>& m_out;
    std::uint8_t m_acc = 0;
    unsigned m_count = 0;
};

// Gives 0 for 0, 1 for 1, 2 for 2 and 3, and 10 for 1023.
unsigned bitLength(unsigned v) {
    unsigned n = 0;
    while (v != 0) {
        n++;
        v >>= 1;
    }
    return n;
}

// Huffman code lengths limited to kMaxLength. Symbols without frequency get 0.
std::vector<std::uint8_t> codeLengths(const std::vector<std::uint32_t>& freq) {
    const std::size_t n = freq.size();
    std::vector<std::uint8_t> lengths(n, 0);
    std::vector<unsigned> used;
    for (unsigned s = 0; s < n; s++)
        if (freq[s] != 0)
            used.push_back(s);
    // A tree needs two leaves. With fewer used symbols the lengths stay zero and makeCode records
    // the symbol in Code::single instead.
    if (used.size() < 2)
        return lengths;

    struct Node {
        std::uint64_t weight;
        int left, right;
    };
    std::vector<Node> nodes;
    using Entry = std::pair<std::uint64_t, int>;
    // Smallest weight comes out first. Equal weights are ordered by node index, so the same input
    // gives the same lengths on every run.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (unsigned s : used) {
        // A leaf is marked by left = -1 and keeps its symbol in right.
        nodes.push_back({freq[s], -1, int(s)});
        queue.push({freq[s], int(nodes.size() - 1)});
    }
    while (queue.size() > 1) {
        auto a = queue.top();
        queue.pop();
        auto b = queue.top();
        queue.pop();
        nodes.push_back({a.first + b.first, a.second, b.second});
        queue.push({a.first + b.first, int(nodes.size() - 1)});
    }

    std::array<unsigned, kMaxLength + 1> count{};
    // The node pushed last is the root. An explicit stack replaces recursion, and just the number
    // of leaves at each depth is kept.
    std::vector<std::pair<int, unsigned>> stack{{int(nodes.size() - 1), 0u}};
    while (!stack.empty()) {
        auto [index, depth] = stack.back();
        stack.pop_back();
        const Node& node = nodes[index];
        if (node.left < 0) {
            count[std::min(depth, kMaxLength)]++;
        } else {
            stack.push_back({node.left, depth + 1});
            stack.push_back({node.right, depth + 1});
        }
    }
    // Leaves pushed up to the limit over-subscribe the code; move leaves down until it is exact.
    std::uint32_t cum = 0;
    // Sums the code space in units of 2^-16; an exact code gives 65536. Lengths 1, 2, 3, 3 give
    // 32768 + 16384 + 8192 + 8192.
    for (unsigned i = 1; i <= kMaxLength; i++)
        cum += count[i] << (kMaxLength - i);
    // Each pass takes one leaf off length 16 and splits a shorter one into two leaves a level
    // down. The number of leaves stays the same and the sum drops by exactly 1.
    while (cum != (1u << kMaxLength)) {
        count[kMaxLength]--;
        for (unsigned i = kMaxLength - 1; i > 0; i--) {
            if (count[i] != 0) {
                count[i]--;
                count[i + 1] += 2;
                break;
            }
        }
        cum--;
    }
    // The shortest lengths go to the most frequent symbols, whatever their own depth in the tree
    // was. Ties keep symbol order.
    std::stable_sort(used.begin(), used.end(), [&](unsigned a, unsigned b) { return freq[a] > freq[b]; });
    std::size_t next = 0;
    for (unsigned len = 1; len <= kMaxLength; len++)
        for (unsigned k = 0; k < count[len]; k++)
            lengths[used[next++]] = std::uint8_t(len);
    return lengths;
}

// Numbers the codes by length, then by symbol, so the lengths alone are enough to rebuild them.
// Lengths 1, 2, 3, 3 give the codes 0, 10, 110 and 111.
std::vector<std::uint16_t> canonicalCodes(const std::vector<std::uint8_t>& lengths) {
    // The arrays have a slot beyond kMaxLength because the loop below writes start[i + 1] for i =
    // 16.
    std::array<unsigned, kMaxLength + 2> count{}, start{};
    for (auto len : lengths)
        count[len]++;
    count[0] = 0;
    for (unsigned i = 1; i <= kMaxLength; i++)
        start[i + 1] = (start[i] + count[i]) << 1;
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); s++)
        if (lengths[s] != 0)
            codes[s] = std::uint16_t(start[lengths[s]]++);
    return codes;
}

struct Code {
    std::vector<std::uint8_t> lengths;
    std::vector<std::uint16_t> codes;
    int single = -1; // the one symbol of a code with fewer than two used symbols
};

// A set without any symbol, such as the positions of a block holding literals alone, becomes the
// single symbol 0.
Code makeCode(const std::vector<std::uint32_t>& freq) {
    Code code;
    code.lengths = codeLengths(freq);
    code.codes = canonicalCodes(code.lengths);
    unsigned used = 0;
    for (std::size_t s = 0; s < freq.size(); s++)
        if (freq[s] != 0) {
            used++;
            code.single = int(s);
        }
    if (used >= 2)
        code.single = -1;
    else if (code.single < 0)
        code.single = 0;
    return code;
}

// A single-symbol code takes no bits: the table in the block header already names the symbol.
void putSymbol(BitWriter& w, const Code& code, unsigned symbol) {
    if (code.single < 0)
        w.put(code.lengths[symbol], code.codes[symbol]);
}

void writePtLen(BitWriter& w, const Code& code, unsigned nbit, int special) {
    // A count of 0 marks a single-symbol table, and the symbol itself follows in the same width.
    if (code.single >= 0) {
        w.put(nbit, 0);
        w.put(nbit, unsigned(code.single));
        return;
    }
    unsigned n = unsigned(code.lengths.size());
    while (n > 0 && code.lengths[n - 1] == 0)
        n--;
    w.put(nbit, n);
    unsigned i = 0;
    while (i < n) {
        const unsigned k = code.lengths[i++];
        // Lengths up to 6 take 3 bits. Longer ones are k - 4 ones and a closing zero: 7 is 1110
        // and 8 is 11110.
        if (k <= 6)
            w.put(3, k);
        else
            w.put(k - 3, (1u << (k - 3)) - 2);
        // After the third length, two bits tell how many zero lengths follow directly (0 to 3),
        // and those are skipped. Passing -1 as special turns this off.
        if (int(i) == special) {
            while (i < 6 && code.lengths[i] == 0)
                i++;
            w.put(2, (i - 3) & 3);
        }
    }
}

// Runs of code lengths coded with the code-length code: 0 one zero, 1 a run of 3-18 zeros,
// 2 a run of 20 or more, k + 2 a length k.
template <typename Visit> void walkCLen(const std::vector<std::uint8_t>& cLen, unsigned n, Visit visit) {
    // Calls visit(symbol, extra bit count, extra value). sendBlock walks twice, to count and to
    // write, so both passes must see the same sequence.
    unsigned i = 0;
    while (i < n) {
        const unsigned k = cLen[i++];
        if (k != 0) {
            visit(k + 2, 0, 0);
            continue;
        }
        unsigned count = 1;
        while (i < n && cLen[i] == 0) {
            i++;
            count++;
        }
        if (count <= 2) {
            for (unsigned j = 0; j < count; j++)
                visit(0, 0, 0);
        } else if (count <= 18) {
            visit(1, 4, count - 3);
        } else if (count == 19) {
            // 19 zeros fit neither run symbol: 1 ends at 18 and 2 starts at 20. They go out as one
            // zero and a run of 18.
            visit(0, 0, 0);
            visit(1, 4, 15);
        } else {
            visit(2, kCBit, count - 20);
        }
    }
}

void sendBlock(BitWriter& w, const Token* tokens, std::size_t count) {
    std::vector<std::uint32_t> cFreq(kNC, 0), pFreq(kNP, 0);
    for (std::size_t i = 0; i < count; i++) {
        cFreq[tokens[i].code]++;
        if (tokens[i].code >= 256)
            pFreq[bitLength(tokens[i].position)]++;
    }
    const Code c = makeCode(cFreq);
    const Code p = makeCode(pFreq);

    // The count field has 16 bits, which is why lh5Encode keeps blocks at 65535 tokens or fewer.
    w.put(16, unsigned(count));
    if (c.single >= 0) {
        w.put(kTBit, 0);
        w.put(kTBit, 0);
        w.put(kCBit, 0);
        w.put(kCBit, unsigned(c.single));
    } else {
        unsigned n = kNC;
        while (n > 0 && c.lengths[n - 1] == 0)
            n--;
        std::vector<std::uint32_t> tFreq(kNT, 0);
        walkCLen(c.lengths, n, [&](unsigned t, unsigned, unsigned) { tFreq[t]++; });
        const Code t = makeCode(tFreq);
        writePtLen(w, t, kTBit, 3);
        w.put(kCBit, n);
        walkCLen(c.lengths, n, [&](unsigned sym, unsigned extraBits, unsigned extra) {
            putSymbol(w, t, sym);
            w.put(extraBits, extra);
        });
    }
    writePtLen(w, p, kPBit, -1);

    for (std::size_t i = 0; i < count; i++) {
        putSymbol(w, c, tokens[i].code);
        if (tokens[i].code >= 256) {
            const unsigned pos = tokens[i].position;
            // The symbol gives the bit length and the top bit is implied, so j - 1 low bits
            // follow. Position 5 is symbol 3 and then 01.
            const unsigned j = bitLength(pos);
            putSymbol(w, p, j);
            if (j > 1)
                w.put(j - 1, pos - (1u << (j - 1)));
        }
    }
}

// Greedy LZ77 with one step of lazy matching, over the data preceded by the window's spaces.
std::vector<Token> tokenize(const std::uint8_t* data, std::size_t length, unsigned maxMatch) {
    std::vector<std::uint8_t> buf(kWindow, 0x20);
    buf.insert(buf.end(), data, data + length);
    const std::size_t end = buf.size();
    // Hash chains: head holds the newest position for a hash, prev the one before it with the same
    // hash, and -1 ends a chain.
    std::vector<int> head(kHashSize, -1), prev(end, -1);
    const auto hash = [&](std::size_t i) {
        return ((unsigned(buf[i]) << 8) ^ (unsigned(buf[i + 1]) << 4) ^ buf[i + 2]) & (kHashSize - 1);
    };
    const auto insert = [&](std::size_t i) {
        // The hash reads three bytes, so the last two positions are left out.
        if (i + 2 < end) {
            const unsigned h = hash(i);
            prev[i] = head[h];
            head[h] = int(i);
        }
    };
    // Position i must not be inserted yet, or it would find itself at distance 0.
    const auto longest = [&](std::size_t i, unsigned* distance) {
        unsigned best = 0;
        if (maxMatch < kThreshold || i + kThreshold > end)
            return best;
        const unsigned limit = unsigned(std::min<std::size_t>(maxMatch, end - i));
        int cand = head[hash(i)];
        // Candidates come newest first, so distances grow along the chain. The search can stop at
        // the first one beyond the window, and a tie keeps the nearer match.
        for (unsigned chain = 0; cand >= 0 && chain < kMaxChain; chain++, cand = prev[cand]) {
            const std::size_t d = i - std::size_t(cand);
            if (d > kWindow)
                break;
            unsigned len = 0;
            // The source may run into the bytes being matched, so a run of one byte is a match at
            // distance 1.
            while (len < limit && buf[std::size_t(cand) + len] == buf[i + len])
                len++;
            if (len > best) {
                best = len;
                *distance = unsigned(d);
                if (len == limit)
                    break;
            }
        }
        return best >= kThreshold ? best : 0;
    };

    for (std::size_t i = 0; i < kWindow; i++)
        insert(i);
    std::vector<Token> tokens;
    std::size_t i = kWindow;
    while (i < end) {
        unsigned distance = 0;
        const unsigned len = longest(i, &distance);
        insert(i);
        if (len != 0 && i + 1 < end) {
            unsigned nextDistance = 0;
            // If the next position has a longer match, this byte goes out as a literal and the
            // next turn of the loop takes that match.
            if (longest(i + 1, &nextDistance) > len) {
                tokens.push_back({buf[i], 0});
                i++;
                continue;
            }
        }
        if (len == 0) {
            tokens.push_back({buf[i], 0});
            i++;
            continue;
        }
        tokens.push_back({std::uint16_t(len + 256 - kThreshold), std::uint16_t(distance - 1)});
        // Positions inside the match are inserted too, so that later matches can start there.
        for (unsigned k = 1; k < len; k++)
            insert(i + k);
        i += len;
    }
    return tokens;
}

} // namespace

std::vector<std::uint8_t> lh5Encode(const std::uint8_t* data, std::size_t length,
                                    const LH5EncodeOptions& options) {
    if (length > 0xFFFFFFFFu)
        throw std::length_error("block too long");
    const unsigned blockCodes = std::clamp(options.maxBlockCodes, 1u, 65535u);
    std::vector<std::uint8_t> out;
    out.push_back(std::uint8_t(length >> 24));
    out.push_back(std::uint8_t(length >> 16));
    out.push_back(std::uint8_t(length >> 8));
    out.push_back(std::uint8_t(length));
    // 255 is the longest length that still has a symbol (508).
    const std::vector<Token> tokens = tokenize(data, length, std::min(options.maxMatch, 255u));
    BitWriter w(out);
    // Empty input has no tokens, so the result is the four length bytes alone.
    for (std::size_t at = 0; at < tokens.size(); at += blockCodes)
        sendBlock(w, tokens.data() + at, std::min<std::size_t>(blockCodes, tokens.size() - at));
    w.flush();
    return out;
}

} // namespace NSInitData
