// Every image an add-on's code names is drawn into its collection, every
// drawn image is named by the code, and each loads with its stated size.
#include "memapi/host/EditorPluginInterfaces.h"
#include "platform/utilities/NS_Utilities.h"
#include "tools/artgen/Manifest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QLibrary>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

struct AddOnImages {
    QString name;
    QString manifest;
    QString library;
    QStringList scan;
};

QList<AddOnImages> builtCollections() {
    QList<AddOnImages> found;
    const QDir root(QStringLiteral(ZEL7A_ARTGEN_IMAGES_DIR));
    for (const QString& dir : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile info(root.filePath(dir + QStringLiteral("/addon.txt")));
        if (!info.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        AddOnImages a;
        a.name = dir;
        for (const QString& line : QString::fromUtf8(info.readAll()).split(QLatin1Char('\n'))) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            const QString value = line.section(QLatin1Char('='), 1);
            if (key == QLatin1String("manifest"))
                a.manifest = value;
            else if (key == QLatin1String("library"))
                a.library = value;
            else if (key == QLatin1String("scan"))
                a.scan.append(value);
        }
        found.append(a);
    }
    return found;
}

// Image names in string literals; a name with a printf or arg place holder
// ("orv3_%03d.png", "led_%1.png") stands for every name it matches.
QSet<QString> namesInSources(const QStringList& folders) {
    // A literal may list several pictures, separated by ';'.
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z0-9_.%@+;-]*\\.png)\""));
    QSet<QString> names;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch& m : literal.globalMatch(text))
                for (const QString& name : m.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    names.insert(name);
        }
    }
    return names;
}

QRegularExpression patternOf(const QString& name) {
    // "%03d" is three digits, "%d" and "%1" any number of them.
    static const QRegularExpression holder(QStringLiteral("%0?(\\d*)d|%\\d+"));
    QString pattern;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : holder.globalMatch(name)) {
        pattern += QRegularExpression::escape(name.mid(from, m.capturedStart() - from));
        const QString width = m.captured(1);
        pattern += width.isEmpty() ? QStringLiteral("\\d+") : QStringLiteral("\\d{%1}").arg(width);
        from = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(name.mid(from));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

TEST(AddOnImages, AtLeastTheAboutBoxEmbedsImages) {
    QStringList names;
    for (const AddOnImages& a : builtCollections())
        names.append(a.name);
    EXPECT_TRUE(names.contains(QStringLiteral("about_addon")));
}

TEST(AddOnImages, CodeAndManifestNameTheSameImages) {
    for (const AddOnImages& a : builtCollections()) {
        SCOPED_TRACE(a.name.toStdString());
        QStringList errors;
        const NSArtGen::Manifest manifest = NSArtGen::loadManifest(a.manifest, &errors);
        ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        QSet<QString> used;
        for (const QString& name : namesInSources(a.scan)) {
            if (!name.contains(QLatin1Char('%'))) {
                EXPECT_NE(manifest.find(name), nullptr) << "the code asks for " << name.toStdString();
                used.insert(name);
                continue;
            }
            const QRegularExpression pattern = patternOf(name);
            bool any = false;
            for (const NSArtGen::ImageRow& row : manifest.rows) {
                if (pattern.match(row.name).hasMatch()) {
                    used.insert(row.name);
                    any = true;
                }
            }
            EXPECT_TRUE(any) << "no image matches " << name.toStdString();
        }
        for (const NSArtGen::ImageRow& row : manifest.rows)
            EXPECT_TRUE(used.contains(row.name)) << row.name.toStdString() << " is drawn but never used";
    }
}

TEST(AddOnImages, EachImageLoadsWithItsStatedSize) {
    for (const AddOnImages& a : builtCollections()) {
        SCOPED_TRACE(a.name.toStdString());
        QStringList errors;
        const NSArtGen::Manifest manifest = NSArtGen::loadManifest(a.manifest, &errors);
        ASSERT_TRUE(errors.isEmpty());
        // The built library, as the host loads it: its collection comes with it.
        QLibrary library(QStringLiteral(ZEL7A_ADDON_DIR "/") + a.library);
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        auto factory = reinterpret_cast<zel7a_factory_fn>(library.resolve(kAddOnFactorySymbol));
        ASSERT_NE(factory, nullptr);
        IUnknown* object = factory();
        void* plugIn = nullptr;
        ASSERT_EQ(object->QueryInterface(kEditorPluginInterfaceID, &plugIn), 0);
        object->Release();
        auto* addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(plugIn);
        // Installs the collection; the answer is not looked at, as an add-on
        // that needs host services refuses to go on without them.
        addOn->Initialize(nullptr, nullptr);
        const QString folder = QStringLiteral(":/MimeSourceFactory_zel7a_") + a.name;
        // What the generator drew, as it wrote it beside the resources.
        const QDir drawn(QStringLiteral(ZEL7A_ARTGEN_IMAGES_DIR "/") + a.name + QStringLiteral("/pictures"));
        const auto source = [&](const QString& name) {
            return NS_Utilities::readPicture(drawn.filePath(name));
        };
        for (const NSArtGen::ImageRow& row : manifest.rows) {
            SCOPED_TRACE(row.name.toStdString());
            const QPixmap plain = NS_Utilities::loadPixmap(row.name);
            EXPECT_EQ(plain.size(), row.imageSize());
            EXPECT_EQ(plain.toImage(), source(row.name));
            const QString highName = NSArtGen::highDpiName(row.name);
            const QImage high = NS_Utilities::readPicture(folder + QLatin1Char('/') + highName);
            EXPECT_EQ(high.size(), row.imageSize() * 2);
            EXPECT_EQ(high, source(highName));
        }
        // Names whose pictures are stored once: one picture, read and held once.
        QFile aliases(drawn.filePath(QLatin1String(NS_Utilities::kPictureAliasesFile)));
        if (aliases.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : aliases.readAll().split('\n')) {
                const QList<QByteArray> names = line.split('\t');
                if (names.size() != 2 || names[0].contains("@2x"))
                    continue;
                SCOPED_TRACE(line.toStdString());
                const QPixmap alias = NS_Utilities::loadPixmap(QString::fromUtf8(names[0]));
                EXPECT_EQ(alias.toImage(), source(QString::fromUtf8(names[0])));
                EXPECT_EQ(alias.cacheKey(), NS_Utilities::loadPixmap(QString::fromUtf8(names[1])).cacheKey());
            }
        }
        addOn->Release();
    }
}

} // namespace
