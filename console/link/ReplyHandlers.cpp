#include "console/link/ReplyHandlers.h"

#include "memapi/MemAPITypes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kNameAt = 1;
constexpr std::size_t kNameLength = 8;

ByteView bytesOf(const unsigned char* message, int length) {
    if (!message || length <= 0)
        return {};
    return ByteView(message, std::size_t(length));
}

// A reply of the given layout whose own name, data-type name and entry are
// the ones waited for.
bool isReplyFor(const SysexResult<LibraryReply>& reply, ByteView message, LibraryReplyKind kind,
                const TReplyName& replyName, const TReplyName& typeName, int entry) {
    return reply.ok() && reply.value.kind == kind &&
           replyName.matches(message.subspan(kNameAt, kNameLength)) &&
           typeName.matches(reply.value.typeName) && reply.value.entry == entry;
}

} // namespace

TReplyName::TReplyName(const char* text, bool wholeText) {
    if (!text || strnlen(text, kNameLength) != kNameLength || (wholeText && text[kNameLength] != '\0'))
        return;
    std::copy_n(text, kNameLength, m_text.begin());
    m_valid = true;
}

bool TReplyName::matches(ByteView bytes) const {
    return m_valid && bytes.size() == kNameLength &&
           std::equal(bytes.begin(), bytes.end(), m_text.begin(),
                      [](std::uint8_t a, char b) { return a == std::uint8_t(b); });
}

TParmResponseHandler::TParmResponseHandler(IMemAPI& api, short element, short parameter, short channel)
    : TResponseHandler_zel7a(api), m_element(element), m_parameter(parameter), m_channel(channel) {}

void TParmResponseHandler::match(short element, short parameter, short channel) {
    if (element == m_element && parameter == m_parameter && channel == m_channel)
        msgReceived(kMAPI_OK);
}

TBulkResponseHandler::TBulkResponseHandler(IMemAPI& api, const char* consoleName, short entry,
                                           quint8 blockIndex, quint8 blocksMinus1)
    : TResponseHandler_zel7a(api), m_consoleName(consoleName), m_entry(entry), m_blockIndex(blockIndex),
      m_blocksMinus1(blocksMinus1) {}

void TBulkResponseHandler::match(const unsigned char* message, int length) {
    const ByteView bytes = bytesOf(message, length);
    const bool last = m_blockIndex == m_blocksMinus1;
    const auto reply = decodeLibraryReply(bytes);
    const TReplyName expected(last ? "RBulkRcv" : "RBulkPkt", true);
    const auto kind = last ? LibraryReplyKind::BulkReceived : LibraryReplyKind::BulkPacket;
    if (!isReplyFor(reply, bytes, kind, expected, m_consoleName, m_entry))
        return;
    if (last)
        msgReceived(reply.value.result);
    else if (reply.value.blockIndex == m_blockIndex && reply.value.blocksMinus1 == m_blocksMinus1)
        msgReceived(kMAPI_OK);
}

TLibResultReply::TLibResultReply(const char* typeName, short entry, const char* replyName)
    : m_typeName(typeName), m_entry(entry), m_replyName(replyName, true) {}

bool TLibResultReply::matches(const unsigned char* message, int length, LibraryReplyKind kind,
                              std::int32_t* result) const {
    const ByteView bytes = bytesOf(message, length);
    const auto reply = decodeLibraryReply(bytes);
    if (!isReplyFor(reply, bytes, kind, m_replyName, m_typeName, m_entry))
        return false;
    *result = reply.value.result;
    return true;
}

TLibEditResponseHandler::TLibEditResponseHandler(IMemAPI& api, const char* typeName, short entry,
                                                 const char* replyName)
    : TResponseHandler_zel7a(api), m_reply(typeName, entry, replyName) {}

void TLibEditResponseHandler::match(const unsigned char* message, int length) {
    std::int32_t result = 0;
    if (m_reply.matches(message, length, replyKind(), &result))
        msgReceived(result);
}

TLibAttributeResponseHandler::TLibAttributeResponseHandler(IMemAPI& api, const char* typeName, short entry,
                                                           const char* replyName)
    : TResponseHandler_zel7a(api), m_reply(typeName, entry, replyName) {}

void TLibAttributeResponseHandler::match(const unsigned char* message, int length) {
    std::int32_t result = 0;
    if (m_reply.matches(message, length, LibraryReplyKind::Protected, &result))
        msgReceived(result);
}

TLibExistsResponseHandler::TLibExistsResponseHandler(IMemAPI& api, quint8* used, const char* typeName,
                                                     qint16* firstUsed, qint16* lastUsed)
    : TResponseHandler_zel7a(api), m_used(used), m_typeName(typeName), m_firstUsed(firstUsed),
      m_lastUsed(lastUsed) {
    if (m_used)
        *m_used = 0;
    if (m_firstUsed)
        *m_firstUsed = 0;
    if (m_lastUsed)
        *m_lastUsed = 0;
}

void TLibExistsResponseHandler::match(const unsigned char* message, int length) {
    const auto reply = decodeLibraryReply(bytesOf(message, length));
    // The outputs are written only for this data type's reply, so a reply
    // about another library never shows in them.
    if (!reply.ok() || reply.value.kind != LibraryReplyKind::Exists ||
        !m_typeName.matches(reply.value.typeName))
        return;
    if (m_used)
        *m_used = quint8(reply.value.used);
    if (m_firstUsed)
        *m_firstUsed = qint16(reply.value.firstUsed);
    if (m_lastUsed)
        *m_lastUsed = qint16(reply.value.lastUsed);
    msgReceived(kMAPI_OK);
}

TLibReadOnlyMaxResponseHandler::TLibReadOnlyMaxResponseHandler(IMemAPI& api, const char* typeName)
    : TResponseHandler_zel7a(api), m_typeName(typeName) {}

void TLibReadOnlyMaxResponseHandler::match(const unsigned char* message, int length) {
    const auto reply = decodeLibraryReply(bytesOf(message, length));
    if (reply.ok() && reply.value.kind == LibraryReplyKind::ReadOnlyMax &&
        m_typeName.matches(reply.value.typeName))
        msgReceived(kMAPI_OK);
}
