// Helpers of the editor document's file formats (editor and console files).
#pragma once

#include "console/console_export.h"

#include <QtGlobal>

class QByteArray;
class QDataStream;
class QString;
class QVariant;

namespace NSOrlanDocument {

// Four raw bytes, most significant first, whatever the stream's byte order; false when the stream
// could not give or take them.
ZEL7A_CONSOLE_EXPORT bool readBigEndian32(QDataStream& stream, quint32* value);
ZEL7A_CONSOLE_EXPORT bool writeBigEndian32(QDataStream& stream, quint32 value);

// The format text of an editor file ("Version;3.00;Name;<title>"): 0, -7 for fewer than four
// fields or another title, -9 for a version newer than this reader knows.
ZEL7A_CONSOLE_EXPORT long checkDocumentFormat(const QVariant& format, const QString& title);

// A console memory stream: 0 when it is an exchange stream of top kind 0 whose every record reads,
// else 0x80000008.
ZEL7A_CONSOLE_EXPORT long checkConsoleStream(const QByteArray& bytes);

// The text of the console memory stream's header.
ZEL7A_CONSOLE_EXPORT const char* consoleStreamText();

} // namespace NSOrlanDocument
