// The host's tests of channel strips: a scratch add-on folder holding copies
// of built add-ons, and the opener recorder (OpenerRecorderAddOn.cpp), the
// stand-in of the selected-channel add-on that logs how a strip opened it.
//
//     BuiltAddOnFolder folder;
//     folder.add(ZEL7A_MIXER_ADDON);            // the add-on under test
//     const QString recorder = folder.add(ZEL7A_OPENER_RECORDER_ADDON);
//     ... host with folder.path() as add-on folder, double-click a label ...
//     EXPECT_EQ(openerRecords(recorder), "window 1 channel 66");
//
// Link the test with zel7a_test_addon_support, which defines the library
// paths ZEL7A_OPENER_RECORDER_ADDON and ZEL7A_BUILD_LIB_DIR.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QString>
#include <QTemporaryDir>

class BuiltAddOnFolder {
public:
    // The copies look for the project's libraries in "../lib" beside
    // themselves, as installed add-ons do: that folder leads to the build's.
    BuiltAddOnFolder() {
        QDir(m_dir.path()).mkpath(QStringLiteral("addons"));
        QFile::link(QStringLiteral(ZEL7A_BUILD_LIB_DIR), m_dir.filePath(QStringLiteral("lib")));
    }

    QString path() const { return m_dir.filePath(QStringLiteral("addons")); }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    // Copies a built library into the folder; the copy's path, or empty when
    // it could not be copied.
    QString add(const QString& library) {
        const QString to = QDir(path()).filePath(QFileInfo(library).fileName());
        return QFile::copy(library, to) ? to : QString();
    }

private:
    QTemporaryDir m_dir;
};

// What the recorder loaded from that path logged, joined with ';'.
inline QString openerRecords(const QString& recorderPath) {
    QLibrary library(recorderPath);
    auto records = reinterpret_cast<const char* (*)()>(library.resolve("zel7a_opener_records"));
    return records ? QString::fromUtf8(records()) : QStringLiteral("<no recorder>");
}

inline void clearOpenerRecords(const QString& recorderPath) {
    QLibrary library(recorderPath);
    if (auto clear = reinterpret_cast<void (*)()>(library.resolve("zel7a_opener_clear")))
        clear();
}
