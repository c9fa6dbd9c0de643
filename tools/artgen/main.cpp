// Draws one add-on's image collection from its manifest at build time:
//   zel7a_artgen --manifest <file> --out <folder> --collection <name> --qrc <file>
//                --index <file> --index-function <name>
#include "tools/artgen/Manifest.h"
#include "tools/artgen/Renderer.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

// Returns 2 when an option is missing, 1 when loading or drawing adds a message to errors, and 0
// otherwise, so a build step can stop on any nonzero code.
int main(int argc, char** argv) {
    // Drawing text needs a GUI application; the build has no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the variable has to be
    // set before it. A platform already named in the environment is kept.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption manifestOption(QStringLiteral("manifest"), QStringLiteral("Manifest file."),
                                            QStringLiteral("file"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the images."),
                                       QStringLiteral("folder"));
    const QCommandLineOption collectionOption(QStringLiteral("collection"),
                                              QStringLiteral("Name of the image collection."),
                                              QStringLiteral("name"));
    const QCommandLineOption qrcOption(QStringLiteral("qrc"), QStringLiteral("Resource file to write."),
                                       QStringLiteral("file"));
    const QCommandLineOption indexOption(QStringLiteral("index"),
                                         QStringLiteral("Source file to write the index of the names to."),
                                         QStringLiteral("file"));
    const QCommandLineOption indexFunctionOption(QStringLiteral("index-function"),
                                                 QStringLiteral("Function the index source defines."),
                                                 QStringLiteral("name"));
    // This one list both registers the options and drives the check below, so an option added here
    // becomes mandatory as well.
    const QList<QCommandLineOption> options = {manifestOption, outOption,   collectionOption,
                                               qrcOption,      indexOption, indexFunctionOption};
    parser.addOptions(options);
    // Qt ends the process itself on an unknown option or a missing value, so the code after this
    // sees only well-formed arguments.
    parser.process(app);
    for (const QCommandLineOption& option : options) {
        // Only presence is tested: an empty value for --index passes, and writeCollection then
        // writes no index source.
        if (!parser.isSet(option)) {
            std::fprintf(stderr, "zel7a_artgen: --%s is missing\n", qPrintable(option.names().constFirst()));
            return 2;
        }
    }
    QStringList errors;
    const NSArtGen::Manifest manifest = NSArtGen::loadManifest(parser.value(manifestOption), &errors);
    // Nothing is drawn from a manifest that loaded with errors. The returned bool is dropped
    // because the exit code rests on errors alone.
    if (errors.isEmpty())
        NSArtGen::writeCollection(manifest, parser.value(outOption), parser.value(collectionOption),
                                  parser.value(qrcOption), &errors, parser.value(indexOption),
                                  parser.value(indexFunctionOption));
    for (const QString& error : errors)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return errors.isEmpty() ? 0 : 1;
}
