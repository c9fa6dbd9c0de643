// Every window of the Windows menu as the user first meets it: the host with
// every built add-on and the console library, offline on the console's
// initial memory. Each window's picture, frame and all, is kept as a test
// artefact to be looked at: name.png, and name@2x.png when the binary runs
// at twice the scale (QT_SCALE_FACTOR=2), where the windows draw their @2x
// images. Every value label and text label shows its texts whole with the
// window's dials at either end, a window that shows one channel at a time
// shows the name of a channel of every kind whole, and every control that
// shows its parameter through a value-name table shows one the memory map
// lists for that parameter (the map's tests hold each listed table to every
// value of its parameter's range).
#include "ConsoleHostSupport.h"
#include "SelectedChannelWindows.h"

#include "console/link/ValueNameTables.h"
#include "console/model/DescriptorTables.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/TMemProxy_zel7a.h"

#include "host/FontSubstitution.h"
#include "host/WindowManager.h"
#include "tests/addons/support/LabelFit.h"
#include "tests/addons/support/MeterReadings.h"

#include <QMdiSubWindow>
#include <QRegularExpression>

namespace {

using namespace console_host;

QString pictureName(const QString& path) {
    static const QRegularExpression notWord(QStringLiteral("[^a-z0-9]+"));
    QString name = QStringLiteral("windows_menu_") + path.toLower().replace(notWord, QStringLiteral("_"));
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return name + (qApp->devicePixelRatio() > 1.5 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
}

// The channels a window that shows one channel at a time is moved to: the first and the last of
// each run of channels the console names alike (CH, STIN, FXRTN, MIX, MATRIX, ST), so a channel of
// every kind.
constexpr int kChannelsOfEveryKind[] = {0, 47, 48, 55, 56, 63, 64, 87, 88, 95, 96, 99};

// The value-name table a control shows its parameter's values through; -1
// for none (its own labels, a number format, the effect display's texts, or
// no parameter on the channel the window shows).
int shownTable(const QWidget* control) {
    const auto* proxy = dynamic_cast<const TMemProxy_zel7a*>(control);
    if (!proxy || !proxy->boundTo().hasAddress() || proxy->element == NSMapModule::kEffect)
        return -1;
    const QVariant table = control->property("tableId");
    if (!table.isValid())
        return -1;
    int id = table.toInt();
    const QVariant useTable = control->property("useTableId");
    if (useTable.isValid() && !useTable.toBool())
        return -1;
    // A pop-up keeps a table it has loaded as its one's complement, and shows
    // its own labels with 0.
    if (control->inherits("CPopup_zel7a"))
        id = id < 0 ? ~id : (id == 0 ? -1 : id);
    return id >= 0 && NSValueNames::variantCount(id) > 0 ? id : -1;
}

// The controls window shows that show a table the memory map does not list for
// their parameter as it stands now.
QStringList unlistedTables(QWidget* window, IMemAPI* api) {
    QStringList found;
    QList<QWidget*> controls = window->findChildren<QWidget*>();
    controls.prepend(window);
    for (QWidget* control : controls) {
        if (control != window && !control->isVisibleTo(window))
            continue;
        const int table = shownTable(control);
        if (table < 0)
            continue;
        const auto* proxy = dynamic_cast<const TMemProxy_zel7a*>(control);
        bool listed = false;
        for (unsigned i = 0; i < gMapDisplayCount && !listed; i++) {
            const TMapDisplay& d = gMapDisplays[i];
            if (d.module != proxy->element || d.param != proxy->parameter || d.display != table)
                continue;
            const int governing = d.whenParam < 0 ? 0
                                                  : api->MAPI_getValue(short(d.module), short(d.whenParam),
                                                                       proxy->channel, false, nullptr);
            listed = d.whenParam < 0 || (governing >= d.whenFirst && governing <= d.whenLast);
        }
        if (!listed)
            found << QStringLiteral("%1 (%2): module %3 parameter %4 channel %5 through table %6")
                         .arg(control->objectName(), QString::fromLatin1(control->metaObject()->className()))
                         .arg(proxy->element)
                         .arg(proxy->parameter)
                         .arg(proxy->channel)
                         .arg(table);
    }
    return found;
}

class WindowsTour : public ConsoleHostFixture {};

TEST_F(WindowsTour, EveryEntryOfTheWindowsMenuOpensItsWindowsAndTheirPicturesAreKept) {
    NSHostFonts::installFontSubstitutions();
    const std::unique_ptr<CEditorHost> editor = makeHost(false, QStringLiteral(ZEL7A_ADDON_DIR));
    CEditorHost& host = *editor;
    // chosen: a workspace that holds the largest window whole.
    host.mainWindow()->resize(1600, 1200);
    host.mainWindow()->show();

    const QList<MenuEntry> entries = windowsMenuEntries(host);
    // The strip windows, the selected channel, the group, monitor and patch
    // windows and the library lists at the least.
    EXPECT_GE(entries.size(), 20);

    for (const MenuEntry& entry : entries) {
        SCOPED_TRACE(entry.path.toStdString());
        QList<QWidget*> before;
        for (const CWindowManager::OpenWindow& w : host.windows()->openWindows())
            before << w.widget.data();
        entry.action->trigger();
        // Windows finish some of their building on timers (the effect rack
        // rebuilds for its rack); the picture waits for them, nothing else does.
        runFor(300);

        QList<CWindowManager::OpenWindow> opened;
        for (const CWindowManager::OpenWindow& w : host.windows()->openWindows())
            if (w.widget && !before.contains(w.widget.data()))
                opened << w;
        ASSERT_FALSE(opened.isEmpty());
        for (const CWindowManager::OpenWindow& w : opened) {
            QWidget* shown = w.holder ? static_cast<QWidget*>(w.holder.data()) : w.widget.data();
            EXPECT_TRUE(shown->isVisible());
            // Every value label reads whole, each dial of the window at either end.
            const QStringList cut = label_fit::cutAtTheEnds(w.widget);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
            const QStringList unlisted = unlistedTables(w.widget, host.memAPI());
            EXPECT_TRUE(unlisted.isEmpty()) << unlisted.join(QLatin1Char('\n')).toStdString();
            const QPixmap picture = shown->grab();
            EXPECT_FALSE(picture.isNull());
            EXPECT_TRUE(picture.save(artefact(pictureName(entry.path))));
            // Every meter rests dark and reads full lit; every key whose images are swapped is
            // dark at rest.
            const QStringList meters = meter_readings::meterFaults(w.widget);
            EXPECT_TRUE(meters.isEmpty()) << meters.join(QLatin1Char('\n')).toStdString();
            const QStringList keys = meter_readings::swappedKeyFaults(w.widget);
            EXPECT_TRUE(keys.isEmpty()) << keys.join(QLatin1Char('\n')).toStdString();
            // A window the strips move from channel to channel (its "channel" property), on a
            // channel of every kind.
            if (w.widget->property("channel").isValid()) {
                for (int channel : kChannelsOfEveryKind) {
                    w.widget->setProperty("channel", channel);
                    ASSERT_TRUE(showsChannel(w.widget, channel)) << channel;
                    const QStringList named = label_fit::cutLabels(w.widget);
                    EXPECT_TRUE(named.isEmpty())
                        << channel << ": " << named.join(QLatin1Char('\n')).toStdString();
                }
            }
        }
        for (const CWindowManager::OpenWindow& w : opened)
            if (w.widget) {
                EXPECT_TRUE(host.windows()->closeWindow(w.widget));
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(host.shutdown());
}

} // namespace
