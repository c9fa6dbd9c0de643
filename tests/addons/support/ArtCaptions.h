// The captions and texts an add-on's manifest draws on one of its pictures, for
// the window tests that check that a caption names the control it stands by or
// that nothing of a window covers a text.
#pragma once

#include "tools/artgen/Manifest.h"
#include "tools/artgen/Renderer.h"

#include <QDir>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace art_captions {

// The add-on's manifest.
inline NSArtGen::Manifest manifest(const QString& addOn) {
    QStringList errors;
    const NSArtGen::Manifest read = NSArtGen::loadManifest(
        QDir(QStringLiteral(ZEL7A_ARTGEN_MANIFEST_DIR)).filePath(addOn + QStringLiteral(".txt")), &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    return read;
}

// The row of the picture in the add-on's manifest (empty when it has none).
inline NSArtGen::ImageRow row(const QString& addOn, const QString& picture) {
    const NSArtGen::Manifest read = manifest(addOn);
    const NSArtGen::ImageRow* found = read.find(picture);
    EXPECT_NE(found, nullptr) << picture.toStdString();
    return found ? *found : NSArtGen::ImageRow();
}

// Every text the picture writes, frame by frame, as the generator draws it.
inline QList<NSArtGen::WrittenText> written(const QString& addOn, const QString& picture) {
    const NSArtGen::Manifest read = manifest(addOn);
    const NSArtGen::ImageRow* found = read.find(picture);
    EXPECT_NE(found, nullptr) << picture.toStdString();
    QList<NSArtGen::WrittenText> texts;
    if (found) {
        QString error;
        NSArtGen::renderImage(read, *found, 1, &error, &texts);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    return texts;
}

// Every caption of the picture in the add-on's manifest (frame coordinates).
inline QList<NSArtGen::Caption> of(const QString& addOn, const QString& picture) {
    return NSArtGen::panelCaptions(row(addOn, picture));
}

// Where a written text stands in its frame: its line as laid out in its box.
inline QRectF placeOf(const NSArtGen::WrittenText& text) {
    return QFontMetricsF(text.font).boundingRect(text.box, int(text.align | Qt::TextSingleLine), text.text);
}

// The text of the caption whose box holds the point; null when none does.
inline QString at(const QList<NSArtGen::Caption>& captions, const QPointF& point) {
    for (const NSArtGen::Caption& caption : captions)
        if (caption.box.contains(point))
            return caption.text;
    return QString();
}

} // namespace art_captions
