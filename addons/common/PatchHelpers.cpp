/*
 * Helpers for showing patch data: they bind parameter ranges to a grid, choose the state of a slot
 * frame from the console setup, and colour and name labels and name editors. Channels count from 0
 * (0 to 63 inputs, 64 to 99 buses, 100 to 106 made read-only in name editors), while busName
 * counts buses from 1. No state is kept between calls, and the exported functions that take a
 * widget do nothing when it is null.
 */
#include "addons/common/PatchHelpers.h"

#include "widgets/controls/CGrid_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include "memapi/TNameObserver_zel7a.h"

#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace NSPatchCommon {

namespace {

constexpr int kChannelNamesText = 23; // value texts of channel and bus names
constexpr int kLastBus = 43;

const QColor kInputNameColour(0, 255, 0);
const QColor kOutputNameColour(255, 165, 165);

// Answers -1 for an address that does not resolve. slotFrameState needs no check for it: -1
// matches no cascade row and no port case, so the state becomes 2.
int valueOf(IMemAPI& api, const char* name) {
    IMemAPI::TAddressTableRow table[] = {{name, -1, -1}, {nullptr, -1, -1}};
    if (api.MAPI_resolveAddressTable(table) != kMAPI_OK || table[0].element < 0 || table[0].parameter < 0)
        return -1;
    return api.MAPI_getValue(table[0].element, table[0].parameter, 0, false, nullptr);
}

void colourLabel(CLabelDisplay_zel7a* label, const QColor& foreground, const QColor& background) {
    QPalette palette = label->palette();
    palette.setColor(label->backgroundRole(), background);
    palette.setColor(label->foregroundRole(), foreground);
    label->setPalette(palette);
    label->updateErasePixmap(nullptr);
}

} // namespace

// addresses and ranges run in parallel and both need count entries, with the addresses already
// resolved. Channels form the outer loop: a range of 16 parameters and 4 channels adds 64 entries,
// and the one at offset 20 is channel 1, first parameter + 4.
int appendGridAddresses(CGrid_zel7a* grid, const IMemAPI::TAddressTableRow* addresses,
                        const TGridRange* ranges, int count) {
    if (!grid || !addresses || !ranges)
        return 0;
    int added = 0;
    for (int i = 0; i < count; ++i) {
        const TGridRange& r = ranges[i];
        for (int j = 0; j < r.channelCount; ++j) {
            for (int k = 0; k < r.parameterCount; ++k) {
                grid->appendAddress(addresses[i].element, short(addresses[i].parameter + k), short(j),
                                    r.valueOffset, r.extraValue);
                ++added;
            }
        }
    }
    return added;
}

// A machine number other than 0, -1 included, is judged by the cascade table alone, and the port
// is not read. Machine 1 with type 4 gives 2 on the input side and 1 on the output side; a pair
// outside the table gives 2.
int slotFrameState(IMemAPI& api, bool outputSide) {
    const int machine = valueOf(api, "kSetupDIOCascade/kDIOMachineID");
    if (machine != 0) {
        const int type = valueOf(api, "kSetupDIOCascade/kDIOCascadeType");
        struct Row {
            int machine, type, input, output;
        };
        static constexpr Row kCascade[] = {{1, 2, 0, 0}, {1, 3, 1, 1}, {1, 4, 2, 1}, {1, 5, 2, 1},
                                           {1, 6, 2, 2}, {2, 4, 2, 2}, {2, 5, 2, 2}, {2, 6, 1, 1}};
        for (const Row& row : kCascade)
            if (row.machine == machine && row.type == type)
                return outputSide ? row.output : row.input;
        return 2;
    }
    const int port = valueOf(api, outputSide ? "kQRXSetup/kQRXOutPort" : "kQRXSetup/kQRXInPort");
    switch (port) {
    case 1:
    case 2:
    case 6:
        return 0;
    case 5:
        return 1;
    default:
        return 2;
    }
}

void showSlotFrameState(IMemAPI* api, StateDisplayWidget_zel7a* frame, bool outputSide) {
    if (api && frame)
        frame->setValue(slotFrameState(*api, outputSide));
}

void setLabelColors(QObject* object, const QColor& foreground, const QColor& background, bool allChildren) {
    if (!object)
        return;
    if (!allChildren) {
        if (auto* label = qobject_cast<CLabelDisplay_zel7a*>(object))
            colourLabel(label, foreground, background);
        return;
    }
    // findChildren searches the whole tree below object but leaves out object itself, so a label
    // passed with allChildren set keeps its own colours.
    for (CLabelDisplay_zel7a* label : object->findChildren<CLabelDisplay_zel7a*>())
        colourLabel(label, foreground, background);
}

// The number is relative to its group and written as two hexadecimal digits: channel 80 is 16 in
// the second group and gives 10kNameMixModule/kNameShort. Channels outside 0 to 99 give an empty
// string.
QString channelNameAddress(int channel) {
    struct Group {
        int first, last;
        const char* name;
    };
    static constexpr Group kGroups[] = {{0, 63, "kNameInputChannel/kNameShort"},
                                        {64, 87, "kNameMixModule/kNameShort"},
                                        {88, 95, "kNameMatrixModule/kNameShort"},
                                        {96, 99, "kNameStereoOutModule/kNameShort"}};
    for (const Group& g : kGroups)
        if (channel >= g.first && channel <= g.last)
            return QStringLiteral("%1%2")
                .arg(channel - g.first, 2, 16, QLatin1Char('0'))
                .arg(QLatin1String(g.name));
    return {};
}

void connectChannelName(QWidget* editor, int channel, IMemAPI* api) {
    if (!editor || channel < 0 || channel > 106)
        return;
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (channel >= 100) {
        if (line)
            line->setReadOnly(true);
        return;
    }
    if (line)
        line->setMaxLength(4);
    // A window that made the editor in these colours is spared the palette
    // change (each one resolves the palette again).
    QPalette palette = editor->palette();
    const QColor colour = channelNameColour(channel);
    // A colour that is only inherited does not count, because a later change of the parent's
    // palette could replace it; isBrushSet tells the two apart.
    bool held = true;
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            held = held && palette.isBrushSet(group, role) && palette.brush(group, role) == QBrush(colour);
    if (!held) {
        palette.setColor(QPalette::Text, colour);
        palette.setColor(QPalette::WindowText, colour);
        editor->setPalette(palette);
    }
    const QString address = channelNameAddress(channel);
    TNameObserver_zel7a* observer = TNameObserver_zel7a::CreateAndConnect(editor, address, false);
    observer->m_memAPI = api;
    observer->setNamedAddress(address);
}

QColor channelNameColour(int channel) {
    return channel < 64 ? kInputNameColour : kOutputNameColour;
}

// bus counts from 1 but the memory's text values from 0, hence bus - 1. Among the fixed names, bus
// 9 gives "MIX 9" and bus 10 "MIX10", both five characters wide; bus 25 is entry 0 of the table
// and bus 43 entry 18.
QString busName(IMemAPI* api, bool fromMemory, int bus) {
    QString text;
    if (fromMemory) {
        if (api)
            api->MAPI_valueText(0, kChannelNamesText, &text, nullptr, bus - 1, false, 0, 0);
        return text;
    }
    static const char* const kHigherBuses[] = {"MTRX 1",   "MTRX 2", "MTRX 3",    "MTRX 4",    "MTRX 5",
                                               "MTRX 6",   "MTRX 7", "MTRX 8",    "ST AL",     "ST AR",
                                               "ST BL",    "ST BR",  "MONITOR L", "MONITOR R", "MONITOR C",
                                               "TALKBACK", "OSC",    "CUE L",     "CUE R"};
    static_assert(std::size(kHigherBuses) == kLastBus - 24);
    if (bus <= 9)
        return QStringLiteral("MIX %1").arg(bus);
    if (bus <= 24)
        return QStringLiteral("MIX%1").arg(bus);
    // Above the last bus the name table ends: an empty text (chosen).
    if (bus <= kLastBus)
        return QString::fromLatin1(kHigherBuses[bus - 25]);
    return text;
}

// bus counts from 0 here, so 1 is added for busName. Without a memory API the name is empty and
// the labels below parent are blanked.
void setBusNameLabels(IMemAPI* api, QObject* parent, int bus) {
    if (!parent)
        return;
    const QString name = busName(api, true, bus + 1);
    for (CLabelDisplay_zel7a* label : parent->findChildren<CLabelDisplay_zel7a*>()) {
        label->setText(name);
        label->updateErasePixmap(nullptr);
    }
}

} // namespace NSPatchCommon
