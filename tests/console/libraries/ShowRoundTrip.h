// Shows reached through the doors a user, the console and the library panes change a show by,
// saved and opened through the File menu's doors and the stream slot, and the memory an open leaves
// taken byte for byte.
#pragma once

#include "console/libraries/CLibAccessFile.h"
#include "console/libraries/CLibAccessMapi.h"
#include "console/libraries/CLibraryBase.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "console/link/SysexMessages.h"
#include "console/model/CElement.h"
#include "console/model/CPlugin.h"
#include "console/model/MemoryResult.h"
#include "console/model/ModuleNumbers.h"
#include "platform/utilities/TDocuSaveLoad_zel7a.h"
#include "tests/console/link/LinkTestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QMutexLocker>
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace show_round_trip {

using Document = NS_Utilities::TDocuSaveLoad_zel7a;

// The memory as a show holds it: every value of every module, every library entry with its
// validity, and every record of the plug-in card store. Each part is named, so that a difference
// says where it lies.
struct MemoryBytes {
    std::vector<std::string> names;
    std::vector<QByteArray> parts;
};

inline MemoryBytes memoryBytes(OrlanIMemAPI& api) {
    QMutexLocker lock(api.lockableMemoryMutex());
    MemoryBytes out;
    OrlanCMixerMemory& memory = *api.memoryModel();
    const auto add = [&](std::string name, QByteArray bytes) {
        out.names.push_back(std::move(name));
        out.parts.push_back(std::move(bytes));
    };
    for (std::uint32_t m = 0; m < memory.elementCount(); ++m) {
        const CElement* e = memory.element(int(m));
        for (int p = 0; e != nullptr && p < e->paramCount(); ++p) {
            const int size = e->byteSize(p);
            QByteArray values(qsizetype(qMax(size, 0)), 0);
            if (size > 0 && e->copyParamValues(p, std::uint32_t(size), values.data()) == kErrNone)
                add("module " + std::to_string(m) + " parameter " + std::to_string(p), values);
        }
    }
    for (int kind = 0; kind < kLibraryKindCount; ++kind) {
        CLibraryBase* lib = api.libraries()[kind];
        for (int entry = lib->firstEntryNumber(); entry <= lib->lastEntryNumber(); ++entry) {
            QByteArray record(qsizetype(lib->recordSize()) + 1, 0);
            record[0] = lib->isValidEntry(std::uint16_t(entry), false) ? 1 : 0;
            lib->getEntryRecord(std::uint16_t(entry), reinterpret_cast<std::uint8_t*>(record.data() + 1),
                                lib->recordSize());
            add("library " + std::to_string(kind) + " entry " + std::to_string(entry), record);
        }
    }
    CPlugin* plugin = memory.plugin();
    for (int slot = 0; slot < CPlugin::kSlots; ++slot)
        for (int scene = 0; scene < CPlugin::kScenes; ++scene) {
            QByteArray record(qsizetype(CPlugin::kRecordBytes), 0);
            plugin->getEntry(slot, scene, record.data());
            add("card slot " + std::to_string(slot) + " scene " + std::to_string(scene), record);
        }
    return out;
}

// Empty when equal; else the names of the first parts that differ.
inline std::string differences(const MemoryBytes& a, const MemoryBytes& b) {
    if (a.parts.size() != b.parts.size())
        return "a different memory layout";
    std::string out;
    int shown = 0;
    for (std::size_t i = 0; i < a.parts.size(); ++i) {
        if (a.parts[i] == b.parts[i])
            continue;
        if (shown++ < 8)
            out += a.names[i] + "; ";
        else {
            out += "...";
            break;
        }
    }
    return out;
}

inline QByteArray saveStream(OrlanIMemAPI& api, long* result) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    *result = api.MAPI_saveViaStream(stream);
    return bytes;
}

inline long loadStream(OrlanIMemAPI& api, const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    return api.MAPI_loadViaStream(stream);
}

// The file kinds as the File menu registers them, and the stream slot.
constexpr int kEditorFile = 0;
constexpr int kConsoleFile = 1;
constexpr int kStreamSlot = 2;

// Saves a show through the doors and opens it through the same doors, into a fresh editor and
// into one holding another show, in a folder of the caller's.
class RoundTrip {
public:
    explicit RoundTrip(QString folder) : folder(std::move(folder)) {}

    // What the saving editor holds, saved through each door and opened through the same door in
    // the fresh editor (after File > New) and in the other editor as it stands: every open
    // succeeds and both leave the same memory. The fresh editor's memory of each door.
    std::vector<MemoryBytes> run(OrlanIMemAPI& saving, OrlanIMemAPI& fresh, OrlanIMemAPI& other,
                                 const std::string& what) {
        std::vector<MemoryBytes> opened;
        OrlanIMemAPIQObject* document = saving.companion();
        const QString editorFile = QDir(folder).filePath(QStringLiteral("show.QNE"));
        const QString consoleFile = QDir(folder).filePath(QStringLiteral("show.ORV"));
        EXPECT_EQ(document->DSL_saveFile(nullptr, editorFile, kEditorFile), 0) << what;
        EXPECT_EQ(document->DSL_saveFile(nullptr, consoleFile, kConsoleFile), 0) << what;
        long saved = -1;
        const QByteArray stream = saveStream(saving, &saved);
        EXPECT_EQ(saved, 0) << what;
        const auto open = [&](OrlanIMemAPI& into, int door) {
            switch (door) {
            case kEditorFile:
                return into.companion()->DSL_loadFile(nullptr, editorFile, kEditorFile);
            case kConsoleFile:
                return into.companion()->DSL_loadFile(nullptr, consoleFile, kConsoleFile);
            default:
                return loadStream(into, stream);
            }
        };
        for (const int door : doors) {
            const std::string at = what + (door == kEditorFile    ? ", editor file"
                                           : door == kConsoleFile ? ", console file"
                                                                  : ", stream slot");
            if (beforeEachOpen)
                beforeEachOpen();
            fresh.companion()->DSL_clearDocument(kEditorFile);
            const long intoFresh = open(fresh, door);
            EXPECT_FALSE(Document::DSL_failed(intoFresh)) << at << ": the fresh editor answers " << intoFresh;
            // A refused open leaves the open show as it was: its values, entries and file.
            const QString otherPath = other.companion()->DSL_documentPath();
            const MemoryBytes otherBefore = keepOtherShow ? memoryBytes(other) : MemoryBytes{};
            const long intoOther = open(other, door);
            EXPECT_FALSE(Document::DSL_failed(intoOther)) << at << ": the other editor answers " << intoOther;
            if (Document::DSL_failed(intoOther) && keepOtherShow) {
                EXPECT_EQ(differences(otherBefore, memoryBytes(other)), "") << at << ": refused, yet changed";
                EXPECT_EQ(other.companion()->DSL_documentPath(), otherPath) << at;
            }
            opened.push_back(memoryBytes(fresh));
            const std::string differ = differences(opened.back(), memoryBytes(other));
            EXPECT_TRUE(differ.empty()) << at << ": over another show, unlike the fresh editor in " << differ;
            if (afterEachOpen)
                afterEachOpen(at);
        }
        return opened;
    }
    // Run around each door's opens: before the fresh editor's, after the other editor's.
    std::function<void()> beforeEachOpen;
    std::function<void(const std::string&)> afterEachOpen;
    bool keepOtherShow = false;
    // The doors a show is saved and opened through: the editor file, the console file, the stream
    // slot.
    std::vector<int> doors = {kEditorFile, kConsoleFile, kStreamSlot};

    QString folder;
};

// The doors a show changes by, each drawn at random within what it takes. Every door is one a
// user, the console or a library pane opens: the memory API's own calls, the console's messages,
// the library accessors of the panes.
class RandomShow {
public:
    explicit RandomShow(OrlanIMemAPI& api) : m_api(api) {}

    // Count steps through randomly chosen doors.
    void walk(std::mt19937& rng, int count) {
        for (int i = 0; i < count; ++i)
            step(rng);
    }

    void step(std::mt19937& rng) {
        // The panes work under the memory mutex, as the library windows' slot objects hold it.
        QMutexLocker lock(m_api.lockableMemoryMutex());
        switch (pick(rng, 0, 8)) {
        case 0:
        case 1:
            userEdit(rng);
            break;
        case 2:
        case 3:
            consoleMessage(rng);
            break;
        case 4:
        case 5:
            storeFromSelectedChannel(rng);
            break;
        case 6:
            storeAnyVariant(rng);
            break;
        case 7:
            dropFromAFile(rng);
            break;
        default:
            entryEdit(rng);
            break;
        }
    }

private:
    static int pick(std::mt19937& rng, int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    }

    CLibraryBase& lib(int kind) { return *m_api.libraries()[kind]; }
    CPlugin* plugins() { return m_api.memoryModel()->plugin(); }
    // A user entry, most often one of the first few, so that shows meet in the same entries.
    int userEntry(std::mt19937& rng, int kind) {
        CLibraryBase& l = lib(kind);
        const int first = qMax<int>(l.readOnlyMax() + 1, l.firstEntryNumber());
        return pick(rng, first,
                    pick(rng, 0, 9) == 0 ? l.lastEntryNumber() : qMin<int>(first + 5, l.lastEntryNumber()));
    }

    // A module, parameter and channel that a show holds, and a value within the range the memory
    // gives it now.
    struct Address {
        short module, parameter, channel;
        int value;
    };
    bool address(std::mt19937& rng, Address* out) {
        const int modules = int(m_api.memoryModel()->elementCount());
        for (int tries = 0; tries < 50; ++tries) {
            const auto module = short(pick(rng, 1, modules - 1));
            const CElement* e = m_api.memoryModel()->element(module);
            if (e == nullptr || e->paramCount() == 0 || e->channelCount() == 0 || e->totalValueBytes() == 0)
                continue;
            const auto parameter = short(pick(rng, 0, e->paramCount() - 1));
            const auto channel = short(pick(rng, 0, e->channelCount() - 1));
            if (e->byteSize(parameter) <= 0)
                continue;
            const int lo = m_api.MAPI_minValue(module, parameter, channel, nullptr);
            const int hi = m_api.MAPI_maxValue(module, parameter, channel, nullptr);
            if (hi < lo)
                continue;
            // The ends of the range often, as values at a limit find the most.
            const int end = pick(rng, 0, 3);
            const int value = end == 0   ? lo
                              : end == 1 ? hi
                                         : int(std::uniform_int_distribution<qint64>(lo, hi)(rng));
            *out = {module, parameter, channel, value};
            return true;
        }
        return false;
    }
    void userEdit(std::mt19937& rng) {
        Address a{};
        if (address(rng, &a))
            m_api.MAPI_setValue(a.module, a.parameter, a.channel, a.value, kClientAll, 0);
    }
    void consoleMessage(std::mt19937& rng) {
        Address a{};
        if (!address(rng, &a))
            return;
        const auto message = buildParamChange(0, a.module, a.parameter, a.channel, a.value);
        if (message.ok())
            m_api.MAPI_processMIDI(message.value.data(), int(message.value.size()), false, false);
    }
    // A store from the strip the user selected, through the console pane.
    void storeFromSelectedChannel(std::mt19937& rng) {
        const int kind = pick(rng, 0, kLibraryKindCount - 1);
        m_api.MAPI_setValue(NSModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectSelCh, 0,
                            pick(rng, 0, 99), kClientAll, 0);
        CLibAccessMapi pane(&m_api, kind, &lib(kind), plugins());
        pane.store(userEntry(rng, kind), kClientAll);
    }
    // A store of any variant of any library, from a channel that variant has.
    void storeAnyVariant(std::mt19937& rng) {
        const int kind = pick(rng, 0, kLibraryKindCount - 1);
        CLibraryBase& l = lib(kind);
        const auto variant = std::uint16_t(pick(rng, 0, l.variantCount() - 1));
        l.storeEntry(variant, std::uint16_t(pick(rng, 0, 1)), std::uint16_t(userEntry(rng, kind)), 8191);
    }
    // An entry of a library file (one this memory wrote) dropped on the console pane, or recalled
    // from the file pane into the selected strip.
    void dropFromAFile(std::mt19937& rng) {
        const int kind = pick(rng, 1, kLibraryKindCount - 1);
        CLibraryBase& l = lib(kind);
        const int from = userEntry(rng, kind);
        if (!l.isValidEntry(std::uint16_t(from), false))
            return;
        CLibAccessMapi console(&m_api, kind, &l, plugins());
        QByteArray record;
        if (console.getEntryData(from, &record) != kMAPI_OK)
            return;
        CLibAccessFile file(&m_api, kind, &l, plugins());
        if (file.setEntryData(0, reinterpret_cast<const quint8*>(record.constData()), int(record.size()),
                              kClientAll, 0) != kMAPI_OK)
            return;
        QByteArray image;
        if (pick(rng, 0, 1) == 0 && file.getEntryData(0, &image) == kMAPI_OK) {
            console.setEntryData(userEntry(rng, kind), reinterpret_cast<const quint8*>(image.constData()),
                                 int(image.size()), kClientAll, 0);
        } else {
            m_api.MAPI_setValue(NSModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectSelCh, 0,
                                pick(rng, 0, 99), kClientAll, 0);
            file.recall(0, kClientAll);
        }
    }
    // A title, a protection, a clear of an entry, through the console pane (from the selected
    // strip).
    void entryEdit(std::mt19937& rng) {
        const int kind = pick(rng, 0, kLibraryKindCount - 1);
        CLibAccessMapi pane(&m_api, kind, &lib(kind), plugins());
        const int entry = userEntry(rng, kind);
        switch (pick(rng, 0, 2)) {
        case 0: {
            const QByteArray title = QByteArray::number(pick(rng, 0, 99999)).leftJustified(16, ' ');
            pane.setTitle(entry, title.constData());
            break;
        }
        case 1:
            // Most often an entry just stored, protected at once.
            if (pick(rng, 0, 2) > 0)
                pane.store(entry, kClientAll);
            pane.setProtect(entry, pick(rng, 0, 3) > 0);
            break;
        default:
            pane.clear(entry);
            break;
        }
    }

    OrlanIMemAPI& m_api;
};

} // namespace show_round_trip
