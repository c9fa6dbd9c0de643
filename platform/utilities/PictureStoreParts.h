// What the image collections (ImageCollections.cpp) and the picture store (PictureStore.cpp) ask
// of each other; nothing else includes it. GUI thread, but where said.
#pragma once

#include <QPixmap>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <optional>

namespace NS_Utilities::picture_store {

// Of the store: the picture read from path under the folders of generation, if it holds one (one
// read under other folders goes).
std::optional<QPixmap> find(const QString& path, quint64 generation);
// Keeps the picture read from path under the folders of generation; block: the bytes of the heap
// block its resource was uncompressed into (0: none).
void keep(const QString& path, const QPixmap& pixmap, quint64 generation, std::size_t block);
// The folders changed: every picture read goes, and what was let go is not told any more.
void forgetAll();

// Of the collections: how often their folders changed (any thread), the places found forgotten,
// and how many resources are kept to read pictures again from.
quint64 collectionsGeneration();
void forgetFoundPlaces();
int keptResourceCount();

} // namespace NS_Utilities::picture_store
