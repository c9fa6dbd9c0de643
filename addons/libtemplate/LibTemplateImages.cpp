/*
 * Hands out one shared image collection, built on the first call from the resource initialiser and
 * the picture index, and checks its registration at each later call too.
 */
#include "addons/libtemplate/LibTemplateImages.h"

#include "addons/common/AddOnImages.h"

const NS_Utilities::PictureIndex& zel7a_pictureIndex_libtemplate_addon();

// Q_INIT_RESOURCE must stand outside any namespace.
static void zel7a_initLibTemplateImages() {
    Q_INIT_RESOURCE(libtemplate_addon_images);
}

CAddOnImages& libTemplateImages() {
    static CAddOnImages images("libtemplate_addon", &zel7a_initLibTemplateImages,
                               &zel7a_pictureIndex_libtemplate_addon);
    images.ensureRegistered();
    return images;
}
