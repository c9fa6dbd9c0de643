// Exchange files: typed, identified raw records (library entries, collection items, current
// settings) packed behind an index, optionally one nested file per data type, all big-endian.
// Console files and library files are made of them.
//
// Every record starts with an 8-byte header: tag (1 file header, 2 index, 3 data), flags (bit 0:
// a data record padded by one byte), two zero bytes, the body length (big-endian). A file is its
// header record (body 8 bytes: level 0x0100, kind, form, children, version; or 40 bytes: level
// 0x0200, ..., version 0, then a 32-byte text), its index record (8 bytes per child: id, 0, the
// child's offset from the start of the whole stream), then its children: data records for a leaf
// file, nested leaf files for a container file. Containers do not nest deeper.
//
// The encoder builds a stream in memory; the decoder walks one in the caller's buffer and reads
// nothing past the length it is given: every offset and length of the stream is checked against
// it, and a malformed record ends the walk. Records follow their index in index order: each one
// starts at or after the end of the one before it (for a nested file, after its last record), so
// a stream whose index names a record twice, or an earlier one, is malformed and a walk costs no
// more than the stream's length.
#pragma once

#include "console/console_export.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace NSKnt {
enum : std::uint8_t { kTagFile = 1, kTagIndex = 2, kTagData = 3, kFlagPadded = 0x01 };
enum : std::uint8_t {
    kFormLeaf = 0x00,
    kFormContainer = 0x80,
    kFormLeafText = 0x40,
    kFormContainerText = 0xC0
};
enum : std::uint16_t { kLevelShort = 0x0100, kLevelText = 0x0200 };
constexpr unsigned kRecordHeaderBytes = 8;
constexpr unsigned kShortHeaderBody = 8;
constexpr unsigned kTextHeaderBody = 40;
constexpr unsigned kTextBytes = 32;
constexpr unsigned kIndexEntryBytes = 8;

// The kinds the format knows: container kinds 0, 2, 3; the leaf kinds of the data types.
bool isKnownKind(unsigned kind);
bool isContainerKind(unsigned kind);
} // namespace NSKnt

// One record in a chain of siblings. The base is an empty 8-byte record.
class ZEL7A_CONSOLE_EXPORT CKntRecHdr_zel7a {
public:
    CKntRecHdr_zel7a(std::int16_t id, std::uint8_t tag);
    virtual ~CKntRecHdr_zel7a();
    // Bytes of this record and every following sibling.
    virtual unsigned long GetSize();
    // Writes this record's index entry at indexPos (when indexPos is not 0) and the record at
    // offset, then the following siblings; the offset after the last.
    virtual unsigned long Assemble(char* buffer, unsigned long offset, unsigned long indexPos);
    // Appends a data record to the chain; its length, 0 when nothing was added.
    virtual unsigned long AddData(std::int16_t id, const void* data, unsigned long length);

    CKntRecHdr_zel7a(const CKntRecHdr_zel7a&) = delete;
    CKntRecHdr_zel7a& operator=(const CKntRecHdr_zel7a&) = delete;

    std::int16_t id() const { return m_id; }
    CKntRecHdr_zel7a* next() const { return m_next; }

protected:
    unsigned long siblingsSize();
    unsigned long assembleSiblings(char* buffer, unsigned long offset, unsigned long indexPos);
    static void writeHeader(char* buffer, unsigned long offset, std::uint8_t tag, std::uint8_t flags,
                            std::uint32_t bodyLength);
    static void writeIndexEntry(char* buffer, unsigned long indexPos, std::int16_t id, std::uint32_t offset);

    std::int16_t m_id;
    std::uint8_t m_tag;
    std::uint8_t m_flags = 0;
    std::uint32_t m_bodyLength = 0;
    CKntRecHdr_zel7a* m_next = nullptr;
    friend class CKntFile_zel7a;
    friend class CKntMemRec_zel7a;
};

// A data record: a copy of the data, padded with a zero byte to an even length.
class ZEL7A_CONSOLE_EXPORT CKntMemRec_zel7a : public CKntRecHdr_zel7a {
public:
    CKntMemRec_zel7a(std::int16_t id, const void* data, unsigned long length);
    unsigned long GetSize() override;
    unsigned long Assemble(char* buffer, unsigned long offset, unsigned long indexPos) override;
    unsigned long AddData(std::int16_t id, const void* data, unsigned long length) override;

private:
    std::vector<char> m_data;
};

// A file header with its children (data records, or nested leaf files in a container).
class ZEL7A_CONSOLE_EXPORT CKntFile_zel7a : public CKntRecHdr_zel7a {
public:
    // The 8-byte form (level 0x0100), form 0x80 for a container kind, else 0x00.
    CKntFile_zel7a(unsigned short version, unsigned char kind);
    // The 40-byte form (level 0x0200, version 0) with the first 32 text bytes, zero-padded; form
    // 0xC0 for a container kind, else 0x40.
    CKntFile_zel7a(const char* text, unsigned long textLength, unsigned char kind);
    ~CKntFile_zel7a() override;

    unsigned long GetSize() override;
    unsigned long Assemble(char* buffer, unsigned long offset, unsigned long indexPos) override;
    unsigned long AddData(std::int16_t id, const void* data, unsigned long length) override;
    // A record of a kind: into a leaf file of that kind; in a container, into the last nested file
    // when it has that kind, else into a new one. 0 for a container kind and, in a leaf file, for
    // another kind.
    unsigned long AddRecord(unsigned char kind, std::int16_t id, const void* data, unsigned long length);

    unsigned char kind() const { return m_kind; }
    bool isContainer() const { return (m_form & NSKnt::kFormContainer) != 0; }
    int childCount() const { return m_count; }

private:
    void append(CKntRecHdr_zel7a* child);
    unsigned long headerBody() const;

    std::uint16_t m_level;
    unsigned char m_kind;
    std::uint8_t m_form;
    std::uint16_t m_count = 0;
    std::uint16_t m_version;
    CKntRecHdr_zel7a* m_first = nullptr;
    CKntRecHdr_zel7a* m_last = nullptr;
    int m_currentKind = -1;
    char m_text[NSKnt::kTextBytes] = {};
};

// Builds a stream: Start, SetData for every record, End once.
class ZEL7A_CONSOLE_EXPORT CKntDataEncoder_zel7a {
public:
    CKntDataEncoder_zel7a();
    ~CKntDataEncoder_zel7a();
    // A new top file of the 8-byte form; false for a kind the format does not know.
    bool Start(unsigned short version, unsigned char kind);
    // A new top file of the 40-byte form with a text header.
    bool Start(const char* text, unsigned long textLength, unsigned char kind);
    // Adds one record (copied); length, or 0 when the file cannot take it.
    unsigned long SetData(unsigned char kind, short id, const void* data, unsigned long length);
    // The assembled stream and its length; the encoder keeps it until the next Start. Null before
    // a Start.
    char* End(unsigned long* length);

    CKntDataEncoder_zel7a(const CKntDataEncoder_zel7a&) = delete;
    CKntDataEncoder_zel7a& operator=(const CKntDataEncoder_zel7a&) = delete;

private:
    std::vector<char> m_buffer;
    std::unique_ptr<CKntFile_zel7a> m_top;
};

// Walks a stream in the caller's buffer, which must outlive it.
class ZEL7A_CONSOLE_EXPORT CKntDataDecoder_zel7a {
public:
    CKntDataDecoder_zel7a();
    ~CKntDataDecoder_zel7a();
    // Checks the file at offset and prepares GetData; a text header's 32 bytes go to text (when
    // given). A kind other than 0 must be the file's. False on any mismatch of tags, lengths,
    // level, forms or kinds, or anything reaching past length.
    bool Start(unsigned short kind, char* text, const void* buffer, unsigned long length,
               unsigned int offset);
    bool Start(char* text, const void* buffer, unsigned long length, unsigned int offset);
    bool Start(const void* buffer, unsigned long length, unsigned int offset);
    // The next data record in index order (into nested files): its file's kind, its id, its
    // unpadded length, its data inside the buffer; null at the end or on a malformed record.
    const char* GetData(unsigned short* kind, short* id, unsigned long* length);

    // The top file as checked by Start.
    unsigned char kind() const { return m_kind; }
    std::uint16_t level() const { return m_level; }
    std::uint8_t form() const { return m_form; }
    std::uint16_t count() const { return m_count; }
    std::uint16_t version() const { return m_version; }
    // After GetData answered null: whether the walk stopped on a malformed record (or never
    // started) rather than at the end.
    bool failed() const { return m_failed; }

    CKntDataDecoder_zel7a(const CKntDataDecoder_zel7a&) = delete;
    CKntDataDecoder_zel7a& operator=(const CKntDataDecoder_zel7a&) = delete;

private:
    bool start(unsigned short kind, char* text, const void* buffer, unsigned long length,
               unsigned long offset, bool nested);
    bool startNested(unsigned long indexPos);
    // The 8-byte record header at offset: tag, flags and body length, checked against the buffer.
    bool readHeader(unsigned long offset, std::uint8_t* tag, std::uint8_t* flags, std::uint32_t* body) const;

    const unsigned char* m_buffer = nullptr;
    unsigned long m_length = 0;
    unsigned long m_indexPos = 0;
    unsigned long m_indexEnd = 0;
    // Where the next record (or nested file) may start: the end of the one before it.
    unsigned long m_nextFree = 0;
    unsigned short m_kindAsked = 0;
    std::uint16_t m_level = 0;
    unsigned char m_kind = 0;
    std::uint8_t m_form = 0;
    std::uint16_t m_count = 0;
    std::uint16_t m_version = 0;
    bool m_failed = true;
    std::unique_ptr<CKntDataDecoder_zel7a> m_nested;
};
