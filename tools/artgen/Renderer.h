// Draws the images of a manifest. Every image is drawn at the scale asked
// (1, or 2 for high-DPI screens) from the same shapes, so the double size is
// drawn, not enlarged.
#pragma once

#include "tools/artgen/Manifest.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>

#include <cstdint>
#include <utility>

namespace NSArtGen {

// A text a panel writes centred in its box (frame coordinates).
struct Caption {
    QRectF box;
    QString text;
};

// Every caption of a panel row: its captions, then its series one number
// after the other.
QList<Caption> panelCaptions(const ImageRow& row);

// A text an image writes: its frame, the box it is laid out in (frame coordinates), the font (its
// pixel size in the frame's pixels) and the alignment in the box.
struct WrittenText {
    int frame = 0;
    QRectF box;
    QString text;
    QFont font;
    Qt::Alignment align;
};

// The image of row at scale; a null image and *error when it cannot be drawn. With written, every
// text the image writes is listed there.
QImage renderImage(const Manifest& manifest, const ImageRow& row, int scale, QString* error,
                   QList<WrittenText>* written = nullptr);

// A name of a collection's folder and the file its picture is stored in.
using IndexEntry = std::pair<QString, QString>;

// NS_Utilities::pictureNameHash of name.
std::uint32_t nameHash(const QString& name);

// The index of a resource folder holding files under their own names and
// aliases (name, stored file), answering every name as the folder's listing
// does: a file under its own name, an alias whose stored file the folder holds
// unless a file has the alias's name; sorted as PictureIndex is.
QList<IndexEntry> pictureIndex(const QStringList& files, const QList<IndexEntry>& aliases);

// The C++ source defining `const NS_Utilities::PictureIndex& <function>()`,
// answering entries (pictureIndex); empty, with *errors told, when a name is
// not printable ASCII or holds a quote or a backslash.
QByteArray pictureIndexSource(const QString& function, const QString& collection,
                              const QList<IndexEntry>& entries, QStringList* errors);

// Writes every image of the manifest at 1x and 2x into folder, stored as the
// image collections read them without decoding (NS_Utilities::storedPicture),
// with a Qt resource file listing them by their names under the prefix
// "/<collection>". A picture whose stored bytes an earlier one has is listed
// once, its other names in NS_Utilities::kPictureAliasesFile. From the same
// lists, the source at indexPath (unless empty) defines indexFunction,
// answering the folder's index (pictureIndexSource). Files whose bytes are
// unchanged are left alone.
bool writeCollection(const Manifest& manifest, const QString& folder, const QString& collection,
                     const QString& qrcPath, QStringList* errors, const QString& indexPath = QString(),
                     const QString& indexFunction = QString());

} // namespace NSArtGen
