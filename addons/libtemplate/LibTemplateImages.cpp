#include "addons/libtemplate/LibTemplateImages.h"

#include "addons/common/AddOnImages.h"

// Q_INIT_RESOURCE must stand outside any namespace.
static void zel7a_initLibTemplateImages() {
    Q_INIT_RESOURCE(libtemplate_addon_images);
}

CAddOnImages& libTemplateImages() {
    static CAddOnImages images("libtemplate_addon", &zel7a_initLibTemplateImages);
    images.ensureRegistered();
    return images;
}
