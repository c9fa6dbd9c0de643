/*
 * Builds and reads big-endian streams made of a file header, an index and the children the index
 * points to. When writing, Start makes a top file, SetData files records under it, and End sizes
 * the tree with GetSize before Assemble writes it into one buffer. When reading, Start checks
 * header and index, then GetData steps through the index, handing a container's walk to a nested
 * decoder, one leaf file at a time. Offsets on both sides count from the start of the whole
 * buffer. m_nextFree carries the end of the last accepted record forward, and m_failed holds an
 * error until the next Start.
 */
#include "console/link/KntExchangeFile.h"

#include <algorithm>
#include <cstring>

using namespace NSKnt;

namespace {

void putBE16(char* p, std::uint16_t v) {
    p[0] = char(v >> 8);
    p[1] = char(v);
}

void putBE32(char* p, std::uint32_t v) {
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

std::uint16_t getBE16(const unsigned char* p) {
    return std::uint16_t(p[0] << 8 | p[1]);
}

std::uint32_t getBE32(const unsigned char* p) {
    // Each byte is widened before its shift, because a plain int shifted left by 24 would reach
    // its sign bit for bytes from 0x80 up.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

namespace NSKnt {

bool isContainerKind(unsigned kind) {
    return kind == 0 || kind == 2 || kind == 3;
}

bool isKnownKind(unsigned kind) {
    return isContainerKind(kind) || kind == 16 || kind == 32 || (kind >= 49 && kind <= 61) ||
           (kind >= 65 && kind <= 68) || kind == 80 || kind == 96 || kind == 112 ||
           (kind >= 240 && kind <= 244);
}

} // namespace NSKnt

// ---- records

CKntRecHdr_zel7a::CKntRecHdr_zel7a(std::int16_t id, std::uint8_t tag) : m_id(id), m_tag(tag) {}

CKntRecHdr_zel7a::~CKntRecHdr_zel7a() = default;

unsigned long CKntRecHdr_zel7a::GetSize() {
    return kRecordHeaderBytes + siblingsSize();
}

unsigned long CKntRecHdr_zel7a::Assemble(char* buffer, unsigned long offset, unsigned long indexPos) {
    return assembleSiblings(buffer, offset, indexPos);
}

unsigned long CKntRecHdr_zel7a::AddData(std::int16_t, const void*, unsigned long) {
    return 0;
}

unsigned long CKntRecHdr_zel7a::siblingsSize() {
    return m_next ? m_next->GetSize() : 0;
}

unsigned long CKntRecHdr_zel7a::assembleSiblings(char* buffer, unsigned long offset, unsigned long indexPos) {
    // Index slot and chain position advance together: with an index body at 24, the first child
    // writes its entry at 24 and the second at 32. At the end of the chain the offset comes back
    // unchanged.
    return m_next ? m_next->Assemble(buffer, offset, indexPos + kIndexEntryBytes) : offset;
}

void CKntRecHdr_zel7a::writeHeader(char* buffer, unsigned long offset, std::uint8_t tag, std::uint8_t flags,
                                   std::uint32_t bodyLength) {
    char* p = buffer + offset;
    p[0] = char(tag);
    p[1] = char(flags);
    p[2] = p[3] = 0;
    putBE32(p + 4, bodyLength);
}

void CKntRecHdr_zel7a::writeIndexEntry(char* buffer, unsigned long indexPos, std::int16_t id,
                                       std::uint32_t offset) {
    char* p = buffer + indexPos;
    putBE16(p, std::uint16_t(id));
    p[2] = p[3] = 0;
    putBE32(p + 4, offset);
}

CKntMemRec_zel7a::CKntMemRec_zel7a(std::int16_t id, const void* data, unsigned long length)
    : CKntRecHdr_zel7a(id, kTagData) {
    // An odd length is rounded up, so 5 bytes are stored as 6 with kFlagPadded set, and the
    // decoder takes the 1 off again.
    const unsigned long padded = length + (length & 1);
    m_data.assign(padded, 0);
    // With null data the record keeps its length but holds zeros.
    if (data && length)
        std::memcpy(m_data.data(), data, length);
    m_flags = (length & 1) ? kFlagPadded : 0;
    m_bodyLength = std::uint32_t(padded);
}

unsigned long CKntMemRec_zel7a::GetSize() {
    return kRecordHeaderBytes + m_data.size() + siblingsSize();
}

unsigned long CKntMemRec_zel7a::Assemble(char* buffer, unsigned long offset, unsigned long indexPos) {
    // 0 can stand for "no entry" because the stream begins with the top file's header, so no index
    // slot lies there.
    if (indexPos)
        writeIndexEntry(buffer, indexPos, m_id, std::uint32_t(offset));
    writeHeader(buffer, offset, m_tag, m_flags, m_bodyLength);
    if (!m_data.empty())
        std::memcpy(buffer + offset + kRecordHeaderBytes, m_data.data(), m_data.size());
    return assembleSiblings(buffer, offset + kRecordHeaderBytes + m_data.size(), indexPos);
}

// Links behind the tail of the chain directly and leaves an owning file's m_count and m_last as
// they were, so records meant for a file go in through the file's own AddData.
unsigned long CKntMemRec_zel7a::AddData(std::int16_t id, const void* data, unsigned long length) {
    CKntRecHdr_zel7a* last = this;
    while (last->m_next)
        last = last->m_next;
    last->m_next = new CKntMemRec_zel7a(id, data, length);
    return length;
}

// ---- files

CKntFile_zel7a::CKntFile_zel7a(unsigned short version, unsigned char kind)
    : CKntRecHdr_zel7a(std::int16_t(kind), kTagFile), m_level(kLevelShort), m_kind(kind),
      m_form(isContainerKind(kind) ? kFormContainer : kFormLeaf), m_version(version) {
    // This length also picks the header form: Assemble writes the text only when it equals
    // kTextHeaderBody.
    m_bodyLength = kShortHeaderBody;
}

CKntFile_zel7a::CKntFile_zel7a(const char* text, unsigned long textLength, unsigned char kind)
    : CKntRecHdr_zel7a(std::int16_t(kind), kTagFile), m_level(kLevelText), m_kind(kind),
      m_form(isContainerKind(kind) ? kFormContainerText : kFormLeafText), m_version(0) {
    m_bodyLength = kTextHeaderBody;
    // m_text starts as zeros, so a shorter text is zero-filled; a longer one is cut at 32 bytes,
    // with no terminator.
    if (text)
        std::memcpy(m_text, text, std::min<unsigned long>(textLength, kTextBytes));
}

CKntFile_zel7a::~CKntFile_zel7a() {
    // The chain is freed one by one, however long it is.
    for (CKntRecHdr_zel7a* child = m_first; child;) {
        // The successor is read before the delete. The base destructor does not follow m_next, so
        // this loop is what frees the children.
        CKntRecHdr_zel7a* next = child->m_next;
        child->m_next = nullptr;
        delete child;
        child = next;
    }
}

unsigned long CKntFile_zel7a::headerBody() const {
    return m_bodyLength;
}

unsigned long CKntFile_zel7a::GetSize() {
    // Only the first child is asked, since its answer already covers its siblings. A short leaf
    // file with one 5-byte record gives 8 + 8 + 8 + 8 = 32, plus 8 + 6 for the padded record: 46.
    unsigned long size = kRecordHeaderBytes + headerBody() + kRecordHeaderBytes + kIndexEntryBytes * m_count;
    if (m_first)
        size += m_first->GetSize();
    return size + siblingsSize();
}

unsigned long CKntFile_zel7a::Assemble(char* buffer, unsigned long offset, unsigned long indexPos) {
    if (indexPos)
        writeIndexEntry(buffer, indexPos, std::int16_t(m_kind), std::uint32_t(offset));
    writeHeader(buffer, offset, kTagFile, 0, std::uint32_t(headerBody()));
    char* body = buffer + offset + kRecordHeaderBytes;
    putBE16(body, m_level);
    body[2] = char(m_kind);
    body[3] = char(m_form);
    putBE16(body + 4, m_count);
    putBE16(body + 6, m_version);
    if (headerBody() == kTextHeaderBody)
        std::memcpy(body + kShortHeaderBody, m_text, kTextBytes);
    // For a short file at offset 0 with one child, the index header lands at 16, the index body at
    // 24 and the child at 32.
    const unsigned long index = offset + kRecordHeaderBytes + headerBody();
    writeHeader(buffer, index, kTagIndex, 0, std::uint32_t(kIndexEntryBytes * m_count));
    const unsigned long indexBody = index + kRecordHeaderBytes;
    unsigned long end = indexBody + kIndexEntryBytes * m_count;
    // The children write their own entries into the index body, which is complete only when the
    // whole chain has been assembled.
    if (m_first)
        end = m_first->Assemble(buffer, end, indexBody);
    return assembleSiblings(buffer, end, indexPos);
}

// Takes ownership of child. Insertion order becomes index order, and m_count has to match the
// chain because GetSize and Assemble both derive the index size from it.
void CKntFile_zel7a::append(CKntRecHdr_zel7a* child) {
    if (m_last)
        m_last->m_next = child;
    else
        m_first = child;
    m_last = child;
    ++m_count;
}

// Answers the given length, so a stored record of length 0 also answers 0.
unsigned long CKntFile_zel7a::AddData(std::int16_t id, const void* data, unsigned long length) {
    append(new CKntMemRec_zel7a(id, data, length));
    return length;
}

unsigned long CKntFile_zel7a::AddRecord(unsigned char kind, std::int16_t id, const void* data,
                                        unsigned long length) {
    if (isContainerKind(kind))
        return 0;
    if (!isContainer())
        return kind == m_kind ? AddData(id, data, length) : 0;
    // Only a run of one kind shares a nested file: kinds 16, 16, 32, 16 give three nested files.
    // This keeps the records in the order they were added.
    if (m_currentKind != kind || !m_last) {
        // A nested file takes the 8-byte form even under a text header, and the container's
        // version, which is 0 in that case.
        append(new CKntFile_zel7a(m_version, kind));
        m_currentKind = kind;
    }
    // The cast needs m_last to be a nested file, which holds as long as a container's children
    // come in through this method.
    return static_cast<CKntFile_zel7a*>(m_last)->AddData(id, data, length);
}

// ---- encoder

CKntDataEncoder_zel7a::CKntDataEncoder_zel7a() = default;
CKntDataEncoder_zel7a::~CKntDataEncoder_zel7a() = default;

bool CKntDataEncoder_zel7a::Start(unsigned short version, unsigned char kind) {
    // Clearing both first means a refused kind leaves no top file: SetData then answers 0 and End
    // null.
    m_buffer.clear();
    m_top.reset();
    if (!isKnownKind(kind))
        return false;
    m_top = std::make_unique<CKntFile_zel7a>(version, kind);
    return true;
}

bool CKntDataEncoder_zel7a::Start(const char* text, unsigned long textLength, unsigned char kind) {
    m_buffer.clear();
    m_top.reset();
    if (!isKnownKind(kind))
        return false;
    m_top = std::make_unique<CKntFile_zel7a>(text, textLength, kind);
    return true;
}

unsigned long CKntDataEncoder_zel7a::SetData(unsigned char kind, short id, const void* data,
                                             unsigned long length) {
    return m_top ? m_top->AddRecord(kind, id, data, length) : 0;
}

char* CKntDataEncoder_zel7a::End(unsigned long* length) {
    if (!m_top) {
        if (length)
            *length = 0;
        return nullptr;
    }
    // Assemble does no bounds checking, so GetSize has to count exactly the bytes it writes;
    // change the two together. Another End refills this buffer, so an earlier pointer is good only
    // until then.
    m_buffer.assign(m_top->GetSize(), 0);
    const unsigned long end = m_top->Assemble(m_buffer.data(), 0, 0);
    if (length)
        *length = end;
    return m_buffer.data();
}

// ---- decoder

CKntDataDecoder_zel7a::CKntDataDecoder_zel7a() = default;
CKntDataDecoder_zel7a::~CKntDataDecoder_zel7a() = default;

bool CKntDataDecoder_zel7a::readHeader(unsigned long offset, std::uint8_t* tag, std::uint8_t* flags,
                                       std::uint32_t* body) const {
    // The offset is tested first because the unsigned subtraction would wrap for an offset past
    // the end.
    if (offset > m_length || m_length - offset < kRecordHeaderBytes)
        return false;
    const unsigned char* p = m_buffer + offset;
    *tag = p[0];
    *flags = p[1];
    *body = getBE32(p + 4);
    // With 46 bytes and a header at 32, 46 - 32 - 8 leaves 6: a body of 6 just fits, 7 is refused.
    return *body <= m_length - offset - kRecordHeaderBytes;
}

bool CKntDataDecoder_zel7a::Start(unsigned short kind, char* text, const void* buffer, unsigned long length,
                                  unsigned int offset) {
    return start(kind, text, buffer, length, offset, false);
}

bool CKntDataDecoder_zel7a::Start(char* text, const void* buffer, unsigned long length, unsigned int offset) {
    return start(0, text, buffer, length, offset, false);
}

bool CKntDataDecoder_zel7a::Start(const void* buffer, unsigned long length, unsigned int offset) {
    return start(0, nullptr, buffer, length, offset, false);
}

bool CKntDataDecoder_zel7a::start(unsigned short kind, char* text, const void* buffer, unsigned long length,
                                  unsigned long offset, bool nested) {
    // Set before the checks, so an early return leaves the decoder failed and GetData answering
    // null.
    m_failed = true;
    m_nested.reset();
    m_buffer = static_cast<const unsigned char*>(buffer);
    // A null buffer counts as empty, which the first readHeader refuses.
    m_length = buffer ? length : 0;
    m_kindAsked = kind;
    m_indexPos = m_indexEnd = m_nextFree = 0;

    std::uint8_t tag = 0, flags = 0;
    std::uint32_t body = 0;
    if (!readHeader(offset, &tag, &flags, &body) || tag != kTagFile ||
        (body != kShortHeaderBody && body != kTextHeaderBody))
        return false;
    const unsigned char* h = m_buffer + offset + kRecordHeaderBytes;
    m_level = getBE16(h);
    m_kind = h[2];
    m_form = h[3];
    m_count = getBE16(h + 4);
    m_version = getBE16(h + 6);
    // The level is held only to this upper limit; the body length decides which forms are
    // accepted.
    if (m_level > kLevelText)
        return false;
    if (body == kTextHeaderBody) {
        if (m_form != kFormLeafText && m_form != kFormContainerText)
            return false;
        // text needs room for 32 bytes and may already be filled when a later check answers false.
        if (text)
            std::memcpy(text, h + kShortHeaderBody, kTextBytes);
    } else if (m_form != kFormLeaf && m_form != kFormContainer) {
        return false;
    }
    if (m_kindAsked != 0 && m_kindAsked != m_kind)
        return false;

    const unsigned long index = offset + kRecordHeaderBytes + body;
    if (!readHeader(index, &tag, &flags, &body) || tag != kTagIndex || body % kIndexEntryBytes != 0)
        return false;
    // The index's own length bounds the walk; m_count is only reported. Starting m_nextFree at the
    // index end keeps the first child from pointing back into the header or index.
    m_indexPos = index + kRecordHeaderBytes;
    m_indexEnd = m_indexPos + body;
    m_nextFree = m_indexEnd;

    // Bit 0x80 is set in both container forms, 0x80 and 0xC0. Form and kind must then agree.
    const bool container = (m_form & kFormContainer) != 0;
    if (!container) {
        if (isContainerKind(m_kind))
            return false;
        m_failed = false;
        return true;
    }
    // A container holds leaf files only, and is never held by one.
    if (nested || !isContainerKind(m_kind))
        return false;
    m_failed = false;
    // An empty container is valid: GetData finds no nested file and answers null without failing.
    if (m_indexPos == m_indexEnd)
        return true;
    // A nested file's index entry carries its kind as the id, so a container kind is refused
    // before it is opened. Opening the first file here lets Start report a bad header in it.
    if (isContainerKind(getBE16(m_buffer + m_indexPos)) || !startNested(m_indexPos)) {
        m_failed = true;
        return false;
    }
    m_indexPos += kIndexEntryBytes;
    return true;
}

bool CKntDataDecoder_zel7a::startNested(unsigned long indexPos) {
    const unsigned long offset = getBE32(m_buffer + indexPos + 4);
    // Each nested file lies after the one before it: no file is walked twice.
    if (offset < m_nextFree)
        return false;
    // The nested decoder gets the whole buffer, because index offsets count from its start and not
    // from the container.
    m_nested = std::make_unique<CKntDataDecoder_zel7a>();
    return m_nested->start(0, nullptr, m_buffer, m_length, offset, true);
}

const char* CKntDataDecoder_zel7a::GetData(unsigned short* kind, short* id, unsigned long* length) {
    if (m_failed)
        return nullptr;
    if (m_form & kFormContainer) {
        // Repeats until a nested file yields a record, so leaf files without records are passed
        // over.
        while (m_nested) {
            if (const char* data = m_nested->GetData(kind, id, length))
                return data;
            // Null from the nested walk means its end or an error; only m_failed tells them apart.
            if (m_nested->m_failed) {
                m_failed = true;
                return nullptr;
            }
            m_nextFree = m_nested->m_nextFree;
            m_nested.reset();
            if (m_indexPos >= m_indexEnd)
                return nullptr;
            if (isContainerKind(getBE16(m_buffer + m_indexPos)) || !startNested(m_indexPos)) {
                m_failed = true;
                m_nested.reset();
                return nullptr;
            }
            m_indexPos += kIndexEntryBytes;
        }
        return nullptr;
    }
    if (m_indexPos >= m_indexEnd)
        return nullptr;
    const unsigned char* entry = m_buffer + m_indexPos;
    const unsigned long offset = getBE32(entry + 4);
    std::uint8_t tag = 0, flags = 0;
    std::uint32_t body = 0;
    // Each record lies after the one before it, so a walk reads every byte at most once.
    if (offset < m_nextFree || !readHeader(offset, &tag, &flags, &body) || tag != kTagData ||
        ((flags & kFlagPadded) && body == 0)) {
        m_failed = true;
        return nullptr;
    }
    m_nextFree = offset + kRecordHeaderBytes + body;
    m_indexPos += kIndexEntryBytes;
    if (kind)
        *kind = m_kind;
    if (id)
        *id = short(getBE16(entry));
    // A padded body of 0 was refused above, so taking 1 off cannot wrap; a flagged body of 6 gives
    // 5.
    if (length)
        *length = body - ((flags & kFlagPadded) ? 1 : 0);
    // A record of length 0 still gives a non-null pointer, so null is left for the end or an
    // error.
    return reinterpret_cast<const char*>(m_buffer + offset + kRecordHeaderBytes);
}
