// The image manifest: one file per add-on (manifest/<add-on>.txt, the add-on
// being the library's name without "libzel7a_", e.g. about_addon), one row
// per image:
//
//     <file name> <width>x<height> <columns>x<rows> <kind> [key=value ...]
//
// width and height are those of one frame; the image is the grid of
// columns x rows equal frames, read row by row. Values with spaces are
// quoted ("..."). A '#' where a token would start begins a comment. The kinds and their keys are listed
// in kindSpecs().
#pragma once

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace NSArtGen {

struct ImageRow {
    QString name;
    int line = 0;
    QSize frame;
    int columns = 1;
    int rows = 1;
    QString kind;
    QMap<QString, QString> params;

    int frameCount() const { return columns * rows; }
    QSize imageSize() const { return QSize(frame.width() * columns, frame.height() * rows); }
    QString param(const QString& key, const QString& fallback = QString()) const {
        return params.value(key, fallback);
    }
};

struct Manifest {
    QString addOn;
    QList<ImageRow> rows;

    const ImageRow* find(const QString& name) const;
};

struct KindSpec {
    QString kind;
    QStringList required;
    QStringList optional;
};

// Every kind the generator draws, with the keys it reads.
const QList<KindSpec>& kindSpecs();

// Parses a manifest's text. Errors read "<label>:<line>: <message>"; the
// result is usable only when there are none.
Manifest parseManifest(const QString& text, const QString& addOn, const QString& label, QStringList* errors);
// Reads manifest/<add-on>.txt; the add-on is the file's base name.
Manifest loadManifest(const QString& path, QStringList* errors);

// The file name of an image's double-resolution version: "knob@2x.png".
QString highDpiName(const QString& name);

} // namespace NSArtGen
