// Opening the library manager at its first tab (Input CH Library) as the host
// does: the window made and bound, its first tab filled with the library list
// window the host opens from the library-template add-on, and painted once;
// beside its plain reference in the same run (bench/WindowBench.h), in which
// each of the list window's two lists is a plain tree of the same texts.
// Goal: within 2x its reference and under 50 ms.
#include "bench/AddOnBench.h"
#include "bench/addons/PlainLists.h"
#include "bench/WindowBench.h"
#include "memapi/host/IClientServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

const QString kAddOnDir = QStringLiteral(ZEL7A_ADDON_DIR "/");

// The host's services as far as the manager uses them: opening the library
// list windows it embeds.
class TemplateHost : public IClientServices {
public:
    long GetMainWindow(QObject** out) override { return none(out); }
    long GetPlugIn(const QUuid&, IGenericEditorPluginInterface_zel7a** out) override { return none(out); }
    long EmbedEditor(QWidget*, QWidget*, const QPoint&, bool) override { return kAddOnNotImplemented; }
    long OpenEditor(const CFUUIDBytes*, int windowIndex, QWidget** out, int, int) override {
        if (!out)
            return kAddOnFailed;
        *out = m_templates->open(windowIndex).release();
        return kAddOnOK;
    }
    long CloseEditorWindow(QWidget*) override { return kAddOnNotImplemented; }
    long MemoryRebuilt(QWidget*) override { return kAddOnNotImplemented; }
    long FindMenu(const QString&, QMenu** out) override { return none(out); }
    long GetActiveEditorWindow(QWidget** out) override { return none(out); }
    long SaveState(QDataStream*) override { return kAddOnNotImplemented; }
    long LoadState(QDataStream*) override { return kAddOnNotImplemented; }
    IUnknown* ProgressContext() override { return nullptr; }
    IHostCodec* GetCodec(const CFUUIDBytes*) override { return nullptr; }

private:
    template <class T> static long none(T** out) {
        if (out)
            *out = nullptr;
        return kAddOnNotImplemented;
    }
    std::unique_ptr<window_bench::AddOn> m_templates =
        std::make_unique<window_bench::AddOn>(kAddOnDir + QStringLiteral("libzel7a_libtemplate_addon.so"));
};

struct Manager : window_bench::AppServer {
    TemplateHost host;
    window_bench::AddOn addOn{kAddOnDir + QStringLiteral("libzel7a_library_addon.so"), &host};
    window_bench::EveryOtherAddOn others;
};

bool holdsLibraryList(QWidget& window) {
    for (QWidget* child : window.findChildren<QWidget*>())
        if (child->inherits("CLibTemplate"))
            return true;
    return false;
}

// What the host does, and the first tab the window fills on the next turn.
std::unique_ptr<QWidget> openManager() {
    std::unique_ptr<QWidget> window = guiBenchFixture<Manager>().addOn.open(1);
    const QDeadlineTimer patience(10000);
    while (!holdsLibraryList(*window)) {
        if (patience.hasExpired())
            qFatal("the library manager filled no tab");
        QCoreApplication::processEvents();
    }
    return window;
}

const window_bench::Registration manager("LibraryManager", window_bench::single(openManager),
                                         window_bench::plainTreeFor, [] { guiBenchFixture<Manager>(); });

} // namespace
