// An add-on's embedded image collection. The build draws the add-on's images
// from its manifest into Qt resources under ":/MimeSourceFactory_zel7a_<name>";
// the collection is registered with NS_Utilities under that name when the
// library loads and removed when it unloads, and widgets find the images by
// file name with NS_Utilities::loadPixmap.
//
// An add-on declares its collection once, at file scope of one source:
//     ZEL7A_ADDON_IMAGES(s_images, about_addon)
// and hands &s_images to CAddOnFrame.
#pragma once

#include "platform/utilities/PictureIndex.h"

#include <QString>

class CAddOnImages {
public:
    using Index = const NS_Utilities::PictureIndex& (*)();

    // initResources makes the add-on's compiled resources known to Qt; index
    // answers the index the build wrote of their names (without one, the
    // folder is listed when first asked).
    CAddOnImages(const char* addOnName, void (*initResources)(), Index index = nullptr);
    ~CAddOnImages();
    CAddOnImages(const CAddOnImages&) = delete;
    CAddOnImages& operator=(const CAddOnImages&) = delete;

    // Registers the collection unless it is registered now.
    void ensureRegistered();
    void unregister();
    bool isRegistered() const { return m_registered; }

    // "MimeSourceFactory_zel7a_" followed by the add-on's name.
    QString collectionName() const;
    // The resource folder that holds the images.
    QString resourceFolder() const;

private:
    const char* m_addOnName;
    Index m_index;
    bool m_registered = false;
};

// Resources are named "<name>_images" by the build (zel7a_addon_images), their
// index zel7a_pictureIndex_<name>. Q_INIT_RESOURCE must stand outside any
// namespace, hence the function.
#define ZEL7A_ADDON_IMAGES(variable, addOnName)                                                              \
    const NS_Utilities::PictureIndex& zel7a_pictureIndex_##addOnName();                                      \
    static void zel7a_initImages_##addOnName() {                                                             \
        Q_INIT_RESOURCE(addOnName##_images);                                                                 \
    }                                                                                                        \
    static CAddOnImages variable(#addOnName, &zel7a_initImages_##addOnName, &zel7a_pictureIndex_##addOnName);
