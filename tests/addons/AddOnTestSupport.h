// What add-on tests share: the add-on object made as the host makes it.
#pragma once

#include "memapi/host/EditorPluginInterfaces.h"

#include <gtest/gtest.h>

// The add-on the library's factory makes, through its plug-in interface and
// initialised without memory API or host (one reference, the caller's);
// null with a test failure when the factory's object lacks the interface.
template <class AddOn> AddOn* addOnFromFactory(IUnknown* (*factory)()) {
    IUnknown* object = factory();
    void* plugIn = nullptr;
    const long found = object->QueryInterface(kEditorPluginInterfaceID, &plugIn);
    object->Release();
    EXPECT_EQ(found, 0);
    if (found != 0)
        return nullptr;
    auto* addOn = static_cast<AddOn*>(static_cast<IGenericEditorPluginInterface_zel7a*>(plugIn));
    EXPECT_EQ(addOn->Initialize(nullptr, nullptr), 0);
    return addOn;
}
