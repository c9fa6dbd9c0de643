// Every image an add-on's code names is drawn into its collection, every
// drawn image is named by the code, and each loads with its stated size.
#include "memapi/host/EditorPluginInterfaces.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureIndex.h"
#include "tools/artgen/Manifest.h"
#include "tools/artgen/Renderer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QLibrary>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// The built library of a, as the host loads it: its collection comes with it.
void loadAddOn(const AddOnImages& a, IGenericEditorPluginInterface_zel7a** out) {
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
    *out = addOn;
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
        IGenericEditorPluginInterface_zel7a* addOn = nullptr;
        ASSERT_NO_FATAL_FAILURE(loadAddOn(a, &addOn));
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

// ---- the index of each collection's names, written by the build

// A registered image collection: its name, its resource folder and the index it is registered with.
struct Collection {
    QString name;
    QString folder;
    const NS_Utilities::PictureIndex* index = nullptr;
};

// The aliases file of a resource folder: (name, stored file) per line.
QList<NSArtGen::IndexEntry> aliasesOf(const QString& folder) {
    QList<NSArtGen::IndexEntry> aliases;
    QFile list(folder + QLatin1Char('/') + QLatin1String(NS_Utilities::kPictureAliasesFile));
    if (!list.open(QIODevice::ReadOnly))
        return aliases;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> names = line.split('\t');
        if (names.size() == 2)
            aliases.append({QString::fromUtf8(names[0]), QString::fromUtf8(names[1])});
    }
    return aliases;
}

QStringList filesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// What a listing of the folder answers for each name: its files, and its aliases as the collections
// read them.
QList<NSArtGen::IndexEntry> listingOf(const QString& folder) {
    return NSArtGen::pictureIndex(filesOf(folder), aliasesOf(folder));
}

QList<NSArtGen::IndexEntry> entriesOf(const NS_Utilities::PictureIndex& index) {
    QList<NSArtGen::IndexEntry> entries;
    for (std::size_t i = 0; i < index.count; ++i)
        entries.append({QLatin1String(index.entries[i].name), QLatin1String(index.entries[i].stored)});
    return entries;
}

// Every name a lookup can be asked for in these folders: each file and alias with and without its
// suffix, and names none of them holds.
QStringList namesAskedOf(const std::vector<Collection>& collections) {
    QStringList names = {QStringLiteral("missing.png"), QStringLiteral("missing")};
    for (const Collection& collection : collections) {
        QStringList own = filesOf(collection.folder);
        for (const auto& alias : aliasesOf(collection.folder))
            own.append({alias.first, alias.second});
        for (const QString& name : own)
            names.append({name, QFileInfo(name).completeBaseName()});
    }
    names.removeDuplicates();
    return names;
}

// What a name is answered with: the picture's pixels (none: null) and the first name answered with
// the same picture while the collections stayed as they were (a picture is read once per place it
// is found at, so names sharing one share a place).
struct Answer {
    QImage picture;
    qsizetype sharesWith = -1;
    bool operator==(const Answer&) const = default;
};

// The collections registered in this order, with their indexes or without; the answer of each name.
std::vector<Answer> lookUp(const std::vector<Collection>& collections, bool indexed,
                           const QStringList& names) {
    for (const Collection& collection : collections)
        NS_Utilities::unregisterImageCollection(collection.name);
    for (const Collection& collection : collections)
        NS_Utilities::registerImageCollection(collection.name, collection.folder,
                                              indexed ? collection.index : nullptr);
    std::vector<Answer> answers;
    // Each picture's pixels taken once, with the first name answered with it.
    QHash<qint64, Answer> firstNamed;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QPixmap picture = NS_Utilities::loadPixmap(names[i]);
        auto first = firstNamed.constFind(picture.cacheKey());
        if (first == firstNamed.constEnd())
            first = firstNamed.insert(picture.cacheKey(), {picture.toImage(), picture.isNull() ? -1 : i});
        answers.push_back(*first);
    }
    return answers;
}

// Each name found through the indexes where the listings find it: in these collections in this
// order, then in the reverse order.
void expectTheIndexesAnswerAsTheListings(std::vector<Collection> collections) {
    const QStringList names = namesAskedOf(collections);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in order" : "reversed");
        const std::vector<Answer> listed = lookUp(collections, false, names);
        const std::vector<Answer> indexed = lookUp(collections, true, names);
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_TRUE(indexed[std::size_t(i)] == listed[std::size_t(i)]) << names[i].toStdString();
        std::reverse(collections.begin(), collections.end());
    }
}

// The index of a folder the test makes, held as the build's are.
class HeldIndex {
public:
    explicit HeldIndex(const QList<NSArtGen::IndexEntry>& entries) {
        for (const auto& [name, stored] : entries)
            m_strings.append({name.toLatin1(), stored.toLatin1()});
        for (qsizetype i = 0; i < m_strings.size(); i += 2)
            m_entries.push_back({NSArtGen::nameHash(entries[i / 2].first), m_strings[i].constData(),
                                 m_strings[i + 1].constData()});
        m_index = {m_entries.data(), m_entries.size()};
    }
    const NS_Utilities::PictureIndex* index() const { return &m_index; }

private:
    QList<QByteArray> m_strings;
    std::vector<NS_Utilities::PictureIndexEntry> m_entries;
    NS_Utilities::PictureIndex m_index{};
};

// Every add-on's index names what its resources hold, each name with the file its picture is stored
// in (a resource added without being indexed, or one indexed and gone, shows here), and every
// lookup through the indexes, over all add-ons at once in two orders, finds what the listings find.
TEST(PictureIndex, EachAddOnsIndexAnswersEveryNameAsItsResourcesListing) {
    std::vector<Collection> collections;
    for (const AddOnImages& a : builtCollections()) {
        SCOPED_TRACE(a.name.toStdString());
        IGenericEditorPluginInterface_zel7a* addOn = nullptr;
        ASSERT_NO_FATAL_FAILURE(loadAddOn(a, &addOn));
        Collection collection{QStringLiteral("MimeSourceFactory_zel7a_") + a.name,
                              QStringLiteral(":/MimeSourceFactory_zel7a_") + a.name};
        collection.index = NS_Utilities::pictureIndexOf(collection.name);
        ASSERT_NE(collection.index, nullptr);
        EXPECT_EQ(entriesOf(*collection.index), listingOf(collection.folder));
        collections.push_back(collection);
        addOn->Release();
    }
    expectTheIndexesAnswerAsTheListings(collections);
    for (const Collection& collection : collections)
        NS_Utilities::registerImageCollection(collection.name, collection.folder, collection.index);
}

// Folders made by hand: a name in two folders (the newest holding it wins), an alias found from its
// stored picture, a file of an alias's own name before the alias, an alias of a picture the folder
// does not hold, and names no folder holds.
TEST(PictureIndex, AliasesAndFolderPrecedenceAnswerAsTheListings) {
    const QString root = QStringLiteral(":/test-images/");
    const HeldIndex aliased(listingOf(root + QStringLiteral("aliased")));
    const QList<NSArtGen::IndexEntry> expected = {
        {QStringLiteral("alias.png"), QStringLiteral("stored.png")},
        {QLatin1String(NS_Utilities::kPictureAliasesFile), QLatin1String(NS_Utilities::kPictureAliasesFile)},
        {QStringLiteral("real.png"), QStringLiteral("real.png")},
        {QStringLiteral("stored.png"), QStringLiteral("stored.png")}};
    QList<NSArtGen::IndexEntry> indexed = entriesOf(*aliased.index());
    std::sort(indexed.begin(), indexed.end());
    EXPECT_EQ(indexed, expected);
    const HeldIndex first(listingOf(root + QStringLiteral("first")));
    const HeldIndex second(listingOf(root + QStringLiteral("second")));
    expectTheIndexesAnswerAsTheListings(
        {{QStringLiteral("first"), root + QStringLiteral("first"), first.index()},
         {QStringLiteral("second"), root + QStringLiteral("second"), second.index()},
         {QStringLiteral("aliased"), root + QStringLiteral("aliased"), aliased.index()}});
    for (const char* collection : {"first", "second", "aliased"})
        NS_Utilities::unregisterImageCollection(QLatin1String(collection));
}

// A name the written source could not hold as the collections compare it is refused, not written.
TEST(PictureIndex, ANameTheSourceCannotHoldIsRefused) {
    for (const QString& name : {QStringLiteral("a\"b.png"), QStringLiteral("a\\b.png"),
                                QStringLiteral("a b.png"), QStringLiteral("\u00e4.png")}) {
        QStringList errors;
        EXPECT_TRUE(
            NSArtGen::pictureIndexSource(QStringLiteral("f"), QStringLiteral("c"), {{name, name}}, &errors)
                .isEmpty())
            << name.toStdString();
        EXPECT_EQ(errors.size(), 1);
    }
}

} // namespace
