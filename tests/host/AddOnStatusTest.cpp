// The status words of the add-on interface are ints: every built add-on and
// every editor of the host's own, loaded as the host loads them, writes no
// more than the int it is given.
#include "HostTestSupport.h"

#include "host/AddOnLoader.h"

#include <QPointer>

namespace {

constexpr int kGuard = 0x5A5A5A5A;

// A status word with a guard word right behind it, on an 8-byte boundary so
// that a wider write lands in the guard rather than off its alignment.
struct alignas(8) GuardedStatus {
    int status = 12345;
    int guard = kGuard;
};

const char* const kBuiltAddOns[] = {"zel7a_about_addon",  "zel7a_editor_mainLayer_addon",
                                    "zel7a_mixer_addon",  "zel7a_editor_MainStereo_addon",
                                    "zel7a_matrix_addon", "zel7a_masterDCA_addon",
                                    "zel7a_dcaMute_addon"};

TEST(AddOnStatus, EveryAddOnWritesItsStatusAsOneIntAndNothingBehindIt) {
    AddOnFolder folder;
    for (const char* target : kBuiltAddOns)
        folder.addBuilt(QLatin1String(target));
    CEditorHost host(folder.options(false));
    host.start();
    ASSERT_GE(host.loader()->addOns().size(), std::size(kBuiltAddOns))
        << host.loader()->messages().join(QLatin1Char('\n')).toStdString();

    int checked = 0;
    for (const std::unique_ptr<LoadedAddOn>& addOn : host.loader()->addOns()) {
        SCOPED_TRACE(addOn->fileName.toStdString());
        IGenericEditorPluginInterface_zel7a* plugIn = addOn->plugIn;
        ASSERT_NE(plugIn, nullptr);
        GuardedStatus count;
        const int windows = plugIn->GetWindowCount(&count.status);
        EXPECT_EQ(count.status, kAddOnOK);
        EXPECT_EQ(count.guard, kGuard);

        // Described windows answer 0, the index behind the last one a failure
        // (or, where an add-on lists every index alike, 0): either way one int.
        for (int index = 1; index <= windows + 1; ++index) {
            SCOPED_TRACE(index);
            for (bool plain : {false, true}) {
                GuardedStatus described;
                EditorWindowDescriptor* record =
                    plain ? plugIn->GetPlainWindowDescriptor(index, &described.status)
                          : plugIn->GetWindowDescriptor(index, &described.status);
                EXPECT_EQ(described.status, record ? kAddOnOK : kAddOnStatusFailed);
                EXPECT_EQ(described.guard, kGuard);
                if (record)
                    plugIn->FreeWindowDescriptor(record);
            }
        }
        for (int index = 1; index <= windows; ++index) {
            SCOPED_TRACE(index);
            GuardedStatus created;
            QPointer<QWidget> window = plugIn->CreateWindow(index, &created.status);
            EXPECT_EQ(created.guard, kGuard);
            EXPECT_EQ(created.status, window ? kAddOnOK : kAddOnStatusFailed);
            if (!window)
                continue;
            GuardedStatus extensions;
            EXPECT_NE(plugIn->GetEditorExtensions(window, &extensions.status), nullptr);
            EXPECT_EQ(extensions.status, kAddOnOK);
            EXPECT_EQ(extensions.guard, kGuard);
            delete window.data();
            ++checked;
        }
        // A widget of nobody's: no interface, a code of one int.
        QWidget stranger;
        GuardedStatus foreign;
        EXPECT_EQ(plugIn->GetEditorExtensions(&stranger, &foreign.status), nullptr);
        EXPECT_TRUE(foreign.status == kAddOnOK || foreign.status == kAddOnStatusFailed) << foreign.status;
        EXPECT_EQ(foreign.guard, kGuard);
    }
    EXPECT_GT(checked, int(std::size(kBuiltAddOns)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
