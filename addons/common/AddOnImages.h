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

#include <QString>

class CAddOnImages {
public:
    // initResources makes the add-on's compiled resources known to Qt.
    CAddOnImages(const char* addOnName, void (*initResources)());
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
    bool m_registered = false;
};

// Resources are named "<name>_images" by the build (zel7a_addon_images).
// Q_INIT_RESOURCE must stand outside any namespace, hence the function.
#define ZEL7A_ADDON_IMAGES(variable, addOnName)                                                              \
    static void zel7a_initImages_##addOnName() {                                                             \
        Q_INIT_RESOURCE(addOnName##_images);                                                                 \
    }                                                                                                        \
    static CAddOnImages variable(#addOnName, &zel7a_initImages_##addOnName);
