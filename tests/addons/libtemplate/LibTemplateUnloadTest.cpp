// The library-template add-on's pictures come and go with its library: once the add-on is made
// they are found by name, and once the library is unloaded they are gone.
#include "memapi/host/EditorPluginInterfaces.h"
#include "platform/utilities/NS_Utilities.h"

#include <QLibrary>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

const QString kPicture = QStringLiteral("scne_win_back_filesave.png");

TEST(LibTemplateUnload, ThePicturesAreGoneWithTheLibrary) {
    ASSERT_TRUE(NS_Utilities::loadPixmap(kPicture).isNull());
    QLibrary library(QStringLiteral(ZEL7A_LIBTEMPLATE_ADDON));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto factory = reinterpret_cast<zel7a_factory_fn>(library.resolve(kAddOnFactorySymbol));
    ASSERT_NE(factory, nullptr);
    IUnknown* object = factory();
    ASSERT_NE(object, nullptr);
    void* plugIn = nullptr;
    ASSERT_EQ(object->QueryInterface(kEditorPluginInterfaceID, &plugIn), 0);
    object->Release();
    auto* addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(plugIn);
    EXPECT_EQ(addOn->Initialize(nullptr, nullptr), 0);
    EXPECT_EQ(NS_Utilities::loadPixmap(kPicture).size(), QSize(182, 40));
    addOn->Release();
    ASSERT_TRUE(library.unload()) << library.errorString().toStdString();
    EXPECT_TRUE(NS_Utilities::loadPixmap(kPicture).isNull());
}

} // namespace
