/*
 * Keeps preferences in a QSettings and carries them as a length-prefixed binary block in a
 * QDataStream. defaults() is the table the rest leans on: it decides which keys exist and which
 * type each value has, and checked() enforces that both when a value is stored and when it is
 * read. save() encodes the current values, while check() and load() share readBlock(), so both
 * accept the same blocks.
 */
#include "host/HostPrefs.h"

#include "host/ByteBlock.h"

#include <QDataStream>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString keyPath(int key) {
    return QStringLiteral("hostPreferences/%1").arg(key);
}

constexpr char kMagic[4] = {'Z', 'H', 'P', '1'};
// chosen: the largest preference block a file may carry.
constexpr quint32 kMaxBlockBytes = 256 * 1024;
constexpr quint16 kMaxEntries = 1024;

} // namespace

CHostPrefs::CHostPrefs(QSettings* settings) : m_settings(settings) {}

CHostPrefs::~CHostPrefs() = default;

const QMap<int, QVariant>& CHostPrefs::defaults() {
    // chosen: the defaults a console engineer starts from: device 0, ask
    // before a patch change that replaces a patch and before library stores
    // and recalls, plain synchronisation of every plug-in slot, meters on,
    // library files in the documents folder.
    static const QMap<int, QVariant> values = {
        {kPrefMidiDeviceNumber, 0},
        {kPrefConfirmPatchChange, false},
        {kPrefConfirmLibraryStore, true},
        {kPrefConfirmLibraryRecall, true},
        {kPrefConfirmPatchReplace, true},
        {kPrefCompressedSync, 0},
        {kPrefCompressedSyncConsole, 0},
        {kPrefSyncSlot1, 1},
        {kPrefSyncSlot2, 1},
        {kPrefSyncSlot3, 1},
        {kPrefSyncSlot4, 1},
        {kPrefMeterRequests, true},
        {kPrefLibraryFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)},
    };
    return values;
}

QVariant CHostPrefs::checked(int key, const QVariant& value) {
    const auto def = defaults().constFind(key);
    if (def == defaults().constEnd() || !value.isValid())
        return QVariant();
    const QMetaType type = def->metaType();
    QVariant converted = value;
    if (type.id() == QMetaType::Int) {
        bool ok = false;
        const int n = value.toInt(&ok);
        // Text such as "5" converts to 5, while "abc" clears ok; a device number of 8 is refused
        // although it is an int.
        if (!ok || (key == kPrefMidiDeviceNumber && (n < 0 || n > 7)))
            return QVariant();
        return QVariant(n);
    }
    if (type.id() == QMetaType::Bool) {
        // Settings files give "true"/"false" or numbers as text.
        if (value.typeId() == QMetaType::QString) {
            // QVariant::toBool() would take nearly any non-empty text, such as "yes", as true, so
            // only these four spellings, in lower case, get through.
            const QString text = value.toString();
            if (text != QLatin1String("true") && text != QLatin1String("false") &&
                text != QLatin1String("0") && text != QLatin1String("1"))
                return QVariant();
        } else if (!value.canConvert(type)) {
            return QVariant();
        }
        return QVariant(value.toBool());
    }
    if (!converted.convert(type))
        return QVariant();
    return converted;
}

// A missing or unusable stored value falls back to the default without being rewritten: a stored
// device number of 9 reads as 0 and stays 9 in the settings.
QVariant CHostPrefs::value(int key) {
    const auto def = defaults().constFind(key);
    if (def == defaults().constEnd())
        return QVariant();
    const QVariant stored = checked(key, m_settings->value(keyPath(key)));
    return stored.isValid() ? stored : *def;
}

long CHostPrefs::setValue(int key, const QVariant& value) {
    const QVariant v = checked(key, value);
    if (!v.isValid())
        return 0x80000008L;
    m_settings->setValue(keyPath(key), v);
    return 0;
}

QByteArray CHostPrefs::encodeBlock(const QMap<int, QVariant>& values) {
    CByteWriter out;
    // The count in the head and the loop below stop at the same limit, so the head announces
    // exactly the records that follow.
    NSHostFormat::writeHead(out, kMagic, quint16(qMin<qsizetype>(values.size(), kMaxEntries)));
    int written = 0;
    for (auto it = values.constBegin(); it != values.constEnd() && written < kMaxEntries; ++it, ++written) {
        out.u32(quint32(it.key()));
        if (!NSHostFormat::writeVariant(out, it.value()))
            NSHostFormat::writeVariant(out, QVariant());
    }
    return out.bytes();
}

bool CHostPrefs::decodeBlock(const QByteArray& bytes, QMap<int, QVariant>* values) {
    CByteReader in(bytes);
    quint16 count = 0;
    if (!NSHostFormat::readHead(in, kMagic, kMaxEntries, &count))
        return false;
    // Collected apart, so that the caller's map stays untouched when a later record fails.
    QMap<int, QVariant> read;
    for (quint16 i = 0; i < count; ++i) {
        quint32 key = 0;
        QVariant v;
        if (!in.u32(&key) || !NSHostFormat::readVariant(in, &v))
            return false;
        // The value has already been read here, so skipping an unknown key leaves the reader at
        // the next record.
        const auto def = defaults().constFind(int(key));
        if (def == defaults().constEnd())
            continue;
        // A stored value must be of its key's kind; no guessing from text.
        if (v.metaType() != def->metaType() || !checked(int(key), v).isValid())
            return false;
        read.insert(int(key), v);
    }
    if (!in.atEnd())
        return false;
    *values = read;
    return true;
}

long CHostPrefs::save(QDataStream* stream, int flag) {
    if (!stream || (flag != 0 && flag != 1))
        return 0x80000008L;
    QMap<int, QVariant> values;
    for (auto it = defaults().constBegin(); it != defaults().constEnd(); ++it)
        values.insert(it.key(), value(it.key()));
    const QByteArray block = encodeBlock(values);
    *stream << quint32(block.size());
    // writeRawData() adds no length of its own, so the quint32 before it is the only one;
    // readBlock() expects this layout.
    stream->writeRawData(block.constData(), int(block.size()));
    return stream->status() == QDataStream::Ok ? 0 : 0x80000008L;
}

long CHostPrefs::readBlock(QDataStream* stream, int flag, QMap<int, QVariant>* values) {
    if (!stream || (flag != 0 && flag != 1))
        return 0x80000008L;
    quint32 length = 0;
    *stream >> length;
    // The length is tested before the buffer is allocated, so a damaged prefix cannot ask for more
    // than 262144 bytes.
    if (stream->status() != QDataStream::Ok || length > kMaxBlockBytes)
        return 0x80000008L;
    QByteArray block(qsizetype(length), '\0');
    if (stream->readRawData(block.data(), int(length)) != int(length))
        return 0x80000008L;
    return decodeBlock(block, values) ? 0 : 0x80000008L;
}

// Decodes into a map that is dropped, so the settings stay as they are, but the stream moves on
// past what was read.
long CHostPrefs::check(QDataStream* stream, int flag) {
    QMap<int, QVariant> values;
    return readBlock(stream, flag, &values);
}

long CHostPrefs::load(QDataStream* stream, int flag) {
    QMap<int, QVariant> values;
    if (readBlock(stream, flag, &values) != 0)
        return 0x80000008L;
    // Reached only when the whole block decoded, so a refused block changes no setting; keys the
    // block lacks keep their stored values.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_settings->setValue(keyPath(it.key()), it.value());
    return 0;
}
