/*
 * Turns the packed words of the descriptor tables into structs and finds records by index. Element
 * records vary in length, so their parser walks the table once and keeps the offsets, while
 * collection records are found by multiplication. Both parsers keep a pointer to the table, which
 * must outlive them.
 */
#include "console/model/DescriptorTables.h"

using namespace NSTableWords;

TCollectionDesc decodeCollectionDesc(const std::uint32_t* w) {
    TCollectionDesc d;
    d.recordVersion = firstHalf(w[0]);
    d.reserved = secondHalf(w[0]);
    d.recordKind = firstHalf(w[1]);
    d.currentVersion = secondHalf(w[1]);
    d.applicability = firstHalf(w[2]);
    d.initialData = secondHalf(w[2]);
    d.postStoreHook = firstHalf(w[3]);
    d.preStoreHook = secondHalf(w[3]);
    d.postRecallHook = firstHalf(w[4]);
    d.preRecallHook = secondHalf(w[4]);
    d.libraryNumber = firstHalf(w[5]);
    d.sliceCount = byteAt(w[5], 2);
    d.flags = byteAt(w[5], 3);
    d.extraLength = w[6];
    return d;
}

TLibraryDescHeader decodeLibraryDescHeader(const std::uint32_t* w) {
    return {firstHalf(w[0]), secondHalf(w[0]), firstHalf(w[1]), secondHalf(w[1])};
}

CElementDescParser::CElementDescParser(const std::uint32_t* table) : m_table(table) {
    const std::uint32_t n = table[0];
    m_offsets.reserve(n);
    std::uint32_t at = 1;
    // A record's length depends on its parameter count, so offsets must be summed in order: a
    // first module with 5 parameters takes 8 words and puts the second at word 9.
    for (std::uint32_t i = 0; i < n; i++) {
        m_offsets.push_back(at);
        at += TElementDesc(table + at).wordCount();
    }
}

TElementDesc CElementDescParser::descriptor(unsigned module) const {
    // The view returned here has a null record, and its accessors must not be called.
    if (m_offsets.empty())
        return TElementDesc();
    return TElementDesc(m_table + m_offsets[module < m_offsets.size() ? module : 0]);
}

CCollectionDescParser::CCollectionDescParser(const std::uint32_t* table)
    : m_table(table), m_count(table[0]) {}

const std::uint32_t* CCollectionDescParser::record(unsigned index) const {
    return m_table + 1 + 7 * (index < m_count ? index : 0);
}

TCollectionDesc CCollectionDescParser::descriptor(unsigned index) const {
    return decodeCollectionDesc(record(index));
}
