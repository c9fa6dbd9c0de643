// Add-on folders for the host's tests: copies of the stub add-ons (and of
// the built add-ons) in a temporary folder, so that each test loads exactly
// the libraries it names, each copy a library of its own.
#pragma once

#include "host/EditorHost.h"
#include "tests/support/Artefacts.h"
#include "tests/support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

class AddOnFolder {
public:
    AddOnFolder() { QDir(m_dir.path()).mkpath(QStringLiteral("addons")); }

    QString path() const { return m_dir.filePath(QStringLiteral("addons")); }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

#ifdef ZEL7A_STUB_ADDON_DIR
    // Copies stub <name> (zel7a_<name>_addon) as lib<as>.so.
    QString addStub(const QString& name, const QString& as = QString()) {
        const QString from = QStringLiteral(ZEL7A_STUB_ADDON_DIR "/libzel7a_%1_addon.so").arg(name);
        const QString to =
            QDir(path()).filePath(as.isEmpty() ? QStringLiteral("libzel7a_%1_addon.so").arg(name) : as);
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
        return to;
    }
#endif
    // Copies a built library into the folder; the copy's path, or empty when
    // it could not be copied.
    QString add(const QString& library) {
        const QString to = QDir(path()).filePath(QFileInfo(library).fileName());
        return QFile::copy(library, to) ? to : QString();
    }
#ifdef ZEL7A_ADDON_DIR
    // Copies the built add-on lib<target>.so (a target of zel7a_deliverable ... ADDON).
    QString addBuilt(const QString& target) {
        const QString from = QStringLiteral(ZEL7A_ADDON_DIR "/lib%1.so").arg(target);
        const QString to = add(from);
        EXPECT_FALSE(to.isEmpty()) << from.toStdString();
        return to;
    }
#endif
    QString addFile(const QString& name, const QByteArray& bytes) {
        QFile f(QDir(path()).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The user's and the system's settings (where the port store keeps its
    // identities) in this folder.
    void scopeSettings() const {
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, path() + QStringLiteral("/user"));
            QSettings::setPath(format, QSettings::SystemScope, path() + QStringLiteral("/system"));
        }
    }
    // The host without the console library (no memory API, no MIDI ports).
    HostOptions options(bool restore = true) const {
        HostOptions o;
        o.addOnFolder = path();
        o.settingsFile = settingsFile();
        o.restoreWorkspace = restore;
        o.loadConsole = false;
        return o;
    }

private:
    QTemporaryDir m_dir;
};

using test_support::artefact;

// A widget as it shows at a device pixel ratio.
inline QPixmap picture(QWidget* widget, qreal ratio) {
    QPixmap out(widget->size() * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    widget->render(&out);
    return out;
}

// How light a widget shows at a device pixel ratio: the mean grey of its picture.
inline double meanGrey(QWidget* widget, qreal ratio = 1) {
    const QImage image = picture(widget, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return image.isNull() ? 0 : sum / (double(image.width()) * image.height());
}

// Keeps the widget's pictures at 1x and 2x as name.png and name@2x.png.
inline void savePictures(QWidget* widget, const QString& name) {
    EXPECT_TRUE(picture(widget, 1).save(artefact(name + QStringLiteral(".png"))));
    EXPECT_TRUE(picture(widget, 2).save(artefact(name + QStringLiteral("@2x.png"))));
}

// The memory API the stub at that path was initialised with.
inline void* stubMemAPI(const QString& libraryPath) {
    QLibrary library(libraryPath);
    auto memAPI = reinterpret_cast<void* (*)()>(library.resolve("zel7a_stub_memapi"));
    return memAPI ? memAPI() : nullptr;
}

// Every call the stub at that path has seen, joined with ';'.
inline QString stubCalls(const QString& libraryPath) {
    QLibrary library(libraryPath);
    auto calls = reinterpret_cast<const char* (*)()>(library.resolve("zel7a_stub_calls"));
    return calls ? QString::fromUtf8(calls()) : QStringLiteral("<no log>");
}

// The class GUID of the stub built with that behaviour: 5A1B0000-0000-4000-8000-00000000000N.
inline QUuid stubClass(int behaviour = 0) {
    return QUuid(QStringLiteral("5A1B0000-0000-4000-8000-%1").arg(behaviour, 12, 16, QLatin1Char('0')));
}

// Runs the event loop until done() holds or ms pass; whether it held.
inline bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    return test_support::processUntil(done, ms);
}
