// What the window tests of the single-window add-ons check alike: the one
// descriptor and the indices refused, and the steps of binding memory APIs.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "memapi/IMemAPI.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace monitor_test {

// One window described with order, id and flags; other indices have no
// descriptor and, unless anyIndex, no window either.
inline void expectOneWindow(IGenericEditorPluginInterface_zel7a* addOn, int order, int id, int flags,
                            bool anyIndex = false) {
    int status = -1;
    EXPECT_EQ(addOn->GetWindowCount(&status), 1);
    EditorWindowDescriptor* d = addOn->GetWindowDescriptor(1, &status);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(d->order, order);
    EXPECT_EQ(d->id, id);
    EXPECT_EQ(d->flags, flags);
    EXPECT_EQ(addOn->FreeWindowDescriptor(d), kAddOnOK);
    for (int index : {0, 2, 7, -1}) {
        status = 0;
        EXPECT_EQ(addOn->GetWindowDescriptor(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
        status = -1;
        QWidget* window = addOn->CreateWindow(index, &status);
        EXPECT_EQ(window != nullptr, anyIndex) << index;
        EXPECT_EQ(status, anyIndex ? kAddOnOK : kAddOnStatusFailed) << index;
        delete window;
    }
}

struct BindingStep {
    const char* step;
    IMemAPI* given;
    long answer;
    IMemAPI* bound;
};

// The same API twice binds once, a null one after a valid one is refused
// and another one takes over.
inline std::vector<BindingStep> bindingSteps(IMemAPI* api, IMemAPI* other) {
    return {
        {"first", api, kAddOnOK, api},
        {"same again", api, kAddOnOK, api},
        {"null after a valid one", nullptr, kAddOnFailed, api},
        {"another", other, kAddOnOK, other},
        {"the first again", api, kAddOnOK, api},
    };
}

} // namespace monitor_test
