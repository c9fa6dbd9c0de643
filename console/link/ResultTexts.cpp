#include "console/link/ResultTexts.h"

#include <QtGlobal>
#include <iterator>

namespace {

struct TResultText {
    qint32 code;
    const char* text;
};

// The wording, typos included, is what users and support know these by.
constexpr TResultText kResultTexts[] = {
    {-1, "Parameter out of range error."},
    {-2, "Checksum error."},
    {-3, "Not available error."},
    {-4, "Same parameter error."},
    {-5, "Read only error."},
    {-6, "Data size error."},
    {-7, "Different kind error."},
    {-8, "Cancel error."},
    {-9, "Version error."},
    {-10, "Edit flag error."},
    {-11, "Protected error."},
    {-12, "Effect not available error."},
    {-15, "Not enough memory error."},
    {-16, "Not enough buffer error."},
    {-17, "Farmat error."},
    {-18, "Parameter locked error."},
    {-19, "Processed by exception error."},
    {-20, "Replaced same time error."},
    {-21, "Event number overflow error."},
    {-22, "Redirect to another CPU error."},
    {qint32(0x80000005u), "NULL pointer error."},
    {9, "Invalid data length error."},
    {1413, "Invalid index error."},
    {23, "Checksum error."},
    {qint32(0x80000008u), "Failure error."},
    {1460, "Timeout error."},
    {-666, "Initializaton (power up) sequence."},
    {-665, "Data load operation from external source."},
    {-664, "Data load operation is locked"},
    // chosen: a synchronisation that met the console busy says so in the console's own words.
    {-663, "In Console, Cascade Synchronized or File Accessed."},
};
static_assert(std::size(kResultTexts) == 30);

qint32 asCode32(long code) {
    return qint32(quint32(code));
}

} // namespace

const char* resultCodeText(long code) {
    const qint32 code32 = asCode32(code);
    for (const TResultText& row : kResultTexts) {
        if (row.code == code32)
            return row.text;
    }
    return nullptr;
}

QString resultCodeMessage(long code) {
    const char* text = resultCodeText(code);
    const QString shown = text && *text ? QString::fromLatin1(text) : QStringLiteral("unknown error");
    return QStringLiteral("%1 (%2)").arg(shown).arg(asCode32(code));
}
