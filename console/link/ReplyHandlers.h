// The waiters for the console's replies. Each is a TResponseHandler_zel7a:
// wait() installs it, sends the request and blocks until the dispatch shows
// it its reply or the time runs out (kMAPI_NoReply), then it uninstalls and
// deletes itself later. Only one waiter is installed at a time; a second
// wait replaces the first.
//
// A waiter completes only on a reply that matches in full: kind, names,
// entry, block and the reply's exact length. Any other reply leaves it
// waiting. Results the console reports are handed back unchanged.
//
// Time-outs (TimingPolicy): consoleInfoReplyMs for reads of the console's
// information, bulkBlockReplyMs for a bulk block, replyTimeoutMs for every
// other parameter and library request.
#pragma once

#include "console/link/LibraryCommandCodec.h"
#include "memapi/TResponseHandler_zel7a.h"

#include <array>
#include <cstdint>

// The console's reply to a parameter request is a change message for the
// same address; the dispatch tells the waiter after applying it.
class TParmResponseHandler : public TResponseHandler_zel7a {
    Q_OBJECT
public:
    TParmResponseHandler(IMemAPI& api, short element, short parameter, short channel);
    using TResponseHandler_zel7a::match;
    void match(short element, short parameter, short channel) override;

private:
    qint16 m_element;
    qint16 m_parameter;
    qint16 m_channel;
};

// Names of the console (data types, reply names) are exactly 8 characters;
// a waiter keeps its own copy. A data-type name is the first 8 bytes at
// text; with `wholeText` the text must be exactly 8 characters long. A name
// that is not valid never matches.
class TReplyName {
public:
    TReplyName() = default;
    explicit TReplyName(const char* text, bool wholeText = false);
    bool valid() const { return m_valid; }
    bool matches(ByteView bytes) const;
    std::string_view view() const { return {m_text.data(), m_valid ? m_text.size() : 0}; }

private:
    std::array<char, 8> m_text{};
    bool m_valid = false;
};

// One bulk block sent: "RBulkPkt" acknowledges a block before the last with
// its index, "RBulkRcv" the last one with the console's result.
class TBulkResponseHandler : public TResponseHandler_zel7a {
    Q_OBJECT
public:
    TBulkResponseHandler(IMemAPI& api, const char* consoleName, short entry, quint8 blockIndex,
                         quint8 blocksMinus1);
    using TResponseHandler_zel7a::match;
    void match(const unsigned char* message, int length) override;

private:
    TReplyName m_consoleName;
    qint16 m_entry;
    quint8 m_blockIndex;
    quint8 m_blocksMinus1;
};

// What the edit, store and protect waiters wait for: the reply named
// `replyName` of one layout, for their data type and entry.
class TLibResultReply {
public:
    TLibResultReply(const char* typeName, short entry, const char* replyName);
    // Whether message is that reply; then result holds the console's result.
    bool matches(const unsigned char* message, int length, LibraryReplyKind kind, std::int32_t* result) const;

private:
    TReplyName m_typeName;
    qint16 m_entry;
    TReplyName m_replyName;
};

// A library edit answered by a reply named `replyName` (for "LibClr__":
// "RLibClr_") that carries the console's result.
class TLibEditResponseHandler : public TResponseHandler_zel7a {
    Q_OBJECT
public:
    TLibEditResponseHandler(IMemAPI& api, const char* typeName, short entry, const char* replyName);
    using TResponseHandler_zel7a::match;
    void match(const unsigned char* message, int length) override;

protected:
    // The layout of the reply this class waits for.
    virtual LibraryReplyKind replyKind() const { return LibraryReplyKind::Cleared; }

private:
    TLibResultReply m_reply;
};

// "LibStr__" answered by "RLibStr_".
class TLibStoreRecallResponseHandler : public TLibEditResponseHandler {
    Q_OBJECT
public:
    using TLibEditResponseHandler::TLibEditResponseHandler;

protected:
    LibraryReplyKind replyKind() const override { return LibraryReplyKind::Stored; }
};

// "LibPrtc_" answered by "RLibPrtc".
class TLibAttributeResponseHandler : public TResponseHandler_zel7a {
    Q_OBJECT
public:
    TLibAttributeResponseHandler(IMemAPI& api, const char* typeName, short entry, const char* replyName);
    using TResponseHandler_zel7a::match;
    void match(const unsigned char* message, int length) override;

private:
    TLibResultReply m_reply;
};

// The usage of a library: whether any entry is used and the first and last
// used one. The outputs are 0 until the reply for this data type comes.
class TLibExistsResponseHandler : public TResponseHandler_zel7a {
    Q_OBJECT
public:
    TLibExistsResponseHandler(IMemAPI& api, quint8* used, const char* typeName, qint16* firstUsed,
                              qint16* lastUsed);
    using TResponseHandler_zel7a::match;
    void match(const unsigned char* message, int length) override;

private:
    quint8* m_used;
    TReplyName m_typeName;
    qint16* m_firstUsed;
    qint16* m_lastUsed;
};

// "LibRdMax" for a data type; the new maximum itself is applied by the
// library-command path.
class TLibReadOnlyMaxResponseHandler : public TResponseHandler_zel7a {
    Q_OBJECT
public:
    TLibReadOnlyMaxResponseHandler(IMemAPI& api, const char* typeName);
    using TResponseHandler_zel7a::match;
    void match(const unsigned char* message, int length) override;

private:
    TReplyName m_typeName;
};
