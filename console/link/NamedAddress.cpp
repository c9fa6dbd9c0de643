/*
 * Parses the text of a named address into channel ranges in one pass from left to right. The
 * reader takes digits and names off the text, the caller's lookup turns the names into numbers,
 * and each range starts at the strip channel where the one before it ended. The first range gets
 * its channel count from the memory model, the later ones from their own text. Bad digits, too
 * many ranges or an overlong name end the parse with an error, while an unknown name does not.
 */
#include "console/link/NamedAddress.h"

#include "console/model/map/MapNumbers.h"

namespace {

// kBackupKeySelect: its parameters 15 to 30 take their channel count from
// their own maximum and always follow the bound channel.
constexpr int kModuleBackupKeySelect = NSMapModule::kBackupKeySelect;
constexpr int kKeySelectFirstChannelParam = NSMapParam::kBackupKeySelect::kKeySelectSelCh;
constexpr int kKeySelectLastChannelParam = NSMapParam::kBackupKeySelect::kKeySelectStereoB;
// The channel count of a first range whose names are unknown.
constexpr int kUnknownModuleChannels = 48;

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end this gives a null QChar, which equals none of the separators or prefixes, so
    // callers need no end test of their own.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    void skip() { ++m_pos; }

    // Two hexadecimal digits; -1 when they are not there.
    int byte() {
        if (m_pos + 2 > m_text.size())
            return -1;
        const int high = hexDigit(m_text[m_pos]);
        const int low = hexDigit(m_text[m_pos + 1]);
        if (high < 0 || low < 0)
            return -1;
        // The position moves only when both digits are valid.
        m_pos += 2;
        return high * 16 + low;
    }

    // Up to the end, ';' or '/'.
    QStringView name() {
        const qsizetype start = m_pos;
        while (!atEnd() && m_text[m_pos] != u';' && m_text[m_pos] != u'/')
            ++m_pos;
        return m_text.sliced(start, m_pos - start);
    }

    // Drops what follows the element name, such as a second '/' and its text, up to the next ';'.
    void skipToRangeEnd() {
        while (!atEnd() && m_text[m_pos] != u';')
            ++m_pos;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Codes from 0xF0 up are negative: 0xFE is 254 - 256 = -2, the bound channel, and 0xF6 is -10.
// 0xEF stays 239.
qint16 channelCodeOf(int byte) {
    return qint16(byte >= 0xF0 ? byte - 256 : byte);
}

} // namespace

TNamedAddressParse parseNamedAddress(QStringView text, const INamedAddressLookup& lookup) {
    TNamedAddressParse result;
    if (text.size() <= 1)
        return result;
    auto refuse = [&result](TNamedAddressError error) {
        result.ranges.clear();
        result.error = error;
        return result;
    };

    Reader in(text);
    int firstChannel = 0;
    for (bool first = true; !in.atEnd(); first = false) {
        // Tested before the range is read, so sixteen ranges pass and the start of a seventeenth
        // refuses the whole text.
        if (int(result.ranges.size()) == kMaxNamedAddressRanges)
            return refuse(TNamedAddressError::TooManyRanges);
        int count = 0;
        if (!first) {
            count = in.byte();
            if (count < 0)
                return refuse(TNamedAddressError::BadDigits);
        }
        const int code = in.byte();
        if (code < 0)
            return refuse(TNamedAddressError::BadDigits);
        const QStringView moduleName = in.name();
        QStringView elementName;
        QChar prefix;
        if (in.peek() == u'/') {
            in.skip();
            if (in.peek() == u'@' || in.peek() == u'#') {
                prefix = in.peek();
                in.skip();
            }
            elementName = in.name();
        }
        if (moduleName.size() > kMaxNamedAddressName || elementName.size() > kMaxNamedAddressName)
            return refuse(TNamedAddressError::NameTooLong);
        in.skipToRangeEnd();
        // Steps over the ';'. If it was the last character the loop ends here, so a trailing ';'
        // adds no empty range.
        if (!in.atEnd())
            in.skip();

        int module = 0;
        int element = 0;
        const bool found = lookup.lookup(moduleName, elementName, &module, &element);
        // A failed lookup may have written one of the two numbers, so both are reset.
        if (!found)
            module = element = 0;

        IMemAPI::TSingleAddress range;
        range.element = qint16(module);
        range.channel = channelCodeOf(code);
        range.parameter = qint16(element);
        if (first) {
            // Element 5 becomes -6 with '@' and -1006 with '#'. The extra 1 keeps element 0 apart
            // from a plain 0.
            if (prefix == u'@')
                range.parameter = qint16(-element - 1);
            else if (prefix == u'#')
                range.parameter = qint16(-element - kCodedParameterHash);
            // Prefixed parameters are negative by now and fail this test, so they take the
            // module's channel count.
            if (module == kModuleBackupKeySelect && range.parameter >= kKeySelectFirstChannelParam &&
                range.parameter <= kKeySelectLastChannelParam) {
                count = lookup.maxValue(module, range.parameter, 0);
                if (range.channel == kChannelCodeKeySelect)
                    range.channel = kChannelCodeBound;
            } else {
                count = found ? lookup.numChannels(module) : kUnknownModuleChannels;
            }
        }
        range.firstChannel = qint16(firstChannel);
        range.channelCount = qint16(count);
        result.ranges.push_back(range);
        // If the first range covers 48 channels, a second with count 18 (24 channels) starts at 48
        // and a third at 72.
        firstChannel += count;
    }
    return result;
}
