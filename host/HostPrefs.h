// The host's preferences (IPrefsQuery), kept in the host's QSettings under
// "hostPreferences/<key>". Every key the editor reads has a default; other
// keys answer a null QVariant.
#pragma once

#include "memapi/host/IPrefsQuery.h"

#include <QMap>

class QSettings;

class CHostPrefs : public IPrefsQuery {
public:
    explicit CHostPrefs(QSettings* settings);
    virtual ~CHostPrefs();

    QVariant value(int key) override;
    long setValue(int key, const QVariant& value) override;
    long save(QDataStream* stream, int flag) override;
    long load(QDataStream* stream, int flag) override;
    long check(QDataStream* stream, int flag) override;

    // The keys and their defaults; a stored value has its default's type.
    static const QMap<int, QVariant>& defaults();

    // The block inside editor files: every known key and its value.
    static QByteArray encodeBlock(const QMap<int, QVariant>& values);
    // All or nothing: false for a damaged block or a known key with a value
    // of another kind; keys this host does not know are passed over.
    static bool decodeBlock(const QByteArray& bytes, QMap<int, QVariant>* values);
    // The block of an editor file or memory stream, read and decoded; 0 or 0x80000008.
    static long readBlock(QDataStream* stream, int flag, QMap<int, QVariant>* values);

private:
    // value converted to the key's kind and checked, or invalid.
    static QVariant checked(int key, const QVariant& value);

    QSettings* m_settings;
};
