// The image collection of the library-template add-on (MimeSourceFactory_zel7a_libtemplate_addon).
#pragma once

class CAddOnImages;

// Registered on first use; the add-on registers it when it is initialised.
CAddOnImages& libTemplateImages();
