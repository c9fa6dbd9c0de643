// The dedicated effect editors in the host, as their tests share it: the
// console library, the built editor add-ons and a rack add-on (the host
// test's stand-in, or the built effect rack add-on), with the console peer as
// the console on the MIDI service's loopback.
#pragma once

#include "ConsoleHostSupport.h"

#include "addons/common/AddOnEffectEditor.h"
#include "console/model/map/MapNumbers.h"
#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/WindowManager.h"
#include "memapi/MemAPITypes.h"
#include "platform/utilities/X_GUID_zel7a.h"
#include "widgets/controls/CAnimMenu_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPullDownMenu_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CReverbGraph_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <thread>

namespace effect_editors_host {

using namespace console_host;

namespace P = NSMapParam;
constexpr int kEffectModule = 118;
constexpr int kActiveFxModule = 117;
constexpr int kMeterModule = 391;
constexpr int kQ5MRow = 52;
constexpr int kQ5MSRow = 53;
constexpr int kT4XRow = 54;
constexpr int kT4XSRow = 55;
constexpr int kHallRow = 58;
constexpr int kRoomRow = 59;
constexpr int kPlateRow = 60;

inline QUuid uuidOf(const X_GUID_zel7a& g) {
    return QUuid(g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                 g.Data4[5], g.Data4[6], g.Data4[7]);
}
const QUuid kReverbClass =
    uuidOf(X_GUID_zel7a(0x967E18FB, 0x4872, 0x4886, 0xB4, 0x46, 0x9C, 0x72, 0x60, 0x46, 0xDE, 0xF0));
const QUuid kT4XClass =
    uuidOf(X_GUID_zel7a(0xA040C228, 0x39E2, 0x4DD5, 0xA6, 0xDD, 0xB5, 0x78, 0xAE, 0xA2, 0xD7, 0x3B));
const QUuid kT4XSClass =
    uuidOf(X_GUID_zel7a(0xB69B8F74, 0x7784, 0x47C6, 0x9E, 0x27, 0x27, 0x15, 0x6E, 0x0D, 0x2B, 0x32));
const QUuid kQ5MClass =
    uuidOf(X_GUID_zel7a(0xD1EC11EA, 0x5481, 0x48AE, 0x80, 0x09, 0x32, 0x85, 0x59, 0xDD, 0xFE, 0x8F));

// The entry of a menu by its text; a rack's entry also as the rack add-on
// labels it, "n - <title>".
inline QAction* entry(QMenu* menu, const QString& text) {
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text || a->text().startsWith(text + QStringLiteral(" - ")))
            return a;
    return nullptr;
}

class EffectEditorsHost : public ConsoleHostFixture {
protected:
    // The rack add-on the host loads beside the editors: the built effect
    // rack add-on, or the host test's stand-in.
    explicit EffectEditorsHost(bool realRack = false) : m_realRack(realRack) {}

    void SetUp() override {
        ConsoleHostFixture::SetUp();
        TimingPolicy quick = NSControls::timing();
        quick.animMenuStepMs = 1;
        NSControls::setTiming(quick);
        peer = makePeer(0, true, dims);
        if (m_realRack) {
            ASSERT_FALSE(m_folder.addBuilt(QStringLiteral("zel7a_effect_addon")).isEmpty());
        } else {
            m_folder.addStub(QStringLiteral("rack"));
        }
        for (const char* addOn :
             {"zel7a_q5mcomp_addon", "zel7a_reverb_addon", "zel7a_t4x_addon", "zel7a_t4xs_addon"})
            ASSERT_FALSE(m_folder.addBuilt(QLatin1String(addOn)).isEmpty()) << addOn;
        host = makeHost(true);
        ASSERT_NE(host->memAPI(), nullptr);
        // The peer checks the editor's addresses against the real map.
        dims->api = host->memAPI();
        host->mainWindow()->resize(1200, 900);
        host->mainWindow()->show();
        ASSERT_TRUE(takePeerPorts(*host, *peer));
        consoleSets(kActiveFxModule, 0, 0, 8);
        for (int rack = 0; rack < 8; ++rack)
            consoleSets(kEffectModule, P::kEffect::kEffectUtility, rack, 1);
    }
    void TearDown() override {
        if (host) {
            EXPECT_TRUE(host->shutdown());
        }
        dims->api = nullptr;
        host.reset();
        peer.reset();
        NSControls::setTiming(TimingPolicy());
    }

    void consoleSets(int module, int parameter, int channel, int value) {
        ASSERT_TRUE(peer->sendParamChange(module, parameter, channel, value));
        ASSERT_TRUE(waitUntil([&] {
            return host->memAPI()->MAPI_getValue(short(module), short(parameter), short(channel), false,
                                                 nullptr) == value;
        })) << module
            << "/" << parameter << "/" << channel << " = " << value;
    }
    void loadEffect(int rack, int row) { consoleSets(kEffectModule, P::kEffect::kEffectType, rack, row); }

    IGenericEditorPluginInterface_zel7a* plugIn(const QUuid& guid) {
        IGenericEditorPluginInterface_zel7a* p = nullptr;
        host->services()->GetPlugIn(guid, &p);
        return p;
    }
    // Opens "Effect Editor > n" as the user does and answers the window it shows.
    QWidget* openRackEntry(int n) {
        QMenu* effects = host->menus()->findMenu(QStringLiteral("Effect Editor"));
        QAction* rack = entry(effects, QString::number(n));
        EXPECT_NE(rack, nullptr);
        if (!rack)
            return nullptr;
        QList<QWidget*> before;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            before.append(w.widget);
        rack->trigger();
        QCoreApplication::processEvents();
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (!before.contains(w.widget))
                return w.widget;
        return nullptr;
    }
    const CWindowManager::OpenWindow* recordOf(QWidget* window) {
        m_records = host->windows()->openWindows();
        for (const CWindowManager::OpenWindow& w : m_records)
            if (w.widget == window)
                return &w;
        return nullptr;
    }
    int shownFrames() const {
        int n = 0;
        for (QMdiSubWindow* f : host->mainWindow()->workspace()->subWindowList())
            n += f->isHidden() ? 0 : 1;
        return n;
    }
    // Lets the first check and deferred deletions run.
    void settle() {
        runFor(30);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runFor(10);
    }
    // Clicks on one place closer together than a double click would be taken for one.
    void clickAlone(QWidget* widget) {
        runFor(QApplication::doubleClickInterval() + 20);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    std::vector<console_peer::ParamWrite> writesSince(std::size_t from, int parameter) const {
        std::vector<console_peer::ParamWrite> out;
        const std::vector<console_peer::ParamWrite> all = peer->changesFromEditor();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].module == kEffectModule && all[i].parameter == parameter)
                out.push_back(all[i]);
        return out;
    }

    std::shared_ptr<console_peer::LateDimensions> dims = std::make_shared<console_peer::LateDimensions>();
    std::unique_ptr<console_peer::ConsolePeer> peer;
    std::unique_ptr<CEditorHost> host;
    QList<CWindowManager::OpenWindow> m_records;
    const bool m_realRack;
};

} // namespace effect_editors_host
