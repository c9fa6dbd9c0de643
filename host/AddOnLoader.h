// Finds the add-on libraries (every lib*_addon.so in the add-on folder),
// runs each through the add-on interface and keeps the windows it offers.
// A library that cannot be loaded or answers wrongly is skipped with a
// message naming it; the others load all the same. Libraries stay loaded
// until the process ends: their objects and images may outlive a Release.
#pragma once

#include "memapi/host/EditorPluginInterfaces.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <vector>

class IClientServices;
class QLibrary;
struct LoadedAddOn;

// One window an add-on offers, copied from its descriptor.
struct WindowEntry {
    LoadedAddOn* addOn = nullptr;
    // The add-on that creates the window: the record's plug-in when the
    // add-on took the entry over, else the add-on itself.
    IGenericEditorPluginInterface_zel7a* servedBy = nullptr;
    int index = 0;
    CFUUIDBytes classGuid = {};
    QString title;
    QKeySequence shortcut;
    QString menuPath; // empty: no menu entry
    qint16 order = 0;
    qint16 id = 0;
    quint16 flags = 0;
    QString tag;
    qint32 unit = 0;
    // False for a host editor without a menu path, and for an untitled
    // window without one: it is opened only by class GUID, never offered in
    // a menu.
    bool offered = true;
};

struct LoadedAddOn {
    QString fileName;
    std::unique_ptr<QLibrary> library;
    IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
    QList<WindowEntry> windows;
    // The class GUIDs of the windows it serves itself.
    QList<QUuid> classGuids;

    LoadedAddOn();
    ~LoadedAddOn();
};

namespace NSHostIds {
QUuid toUuid(const CFUUIDBytes& bytes);
CFUUIDBytes toBytes(const QUuid& uuid);
} // namespace NSHostIds

class CAddOnLoader {
public:
    // Environment variable naming another add-on folder.
    static constexpr const char* kFolderVariable = "ZEL7A_ADDON_PATH";
    // chosen: more windows than any add-on offers; a larger count is a fault.
    static constexpr int kMaxWindows = 256;

    CAddOnLoader();
    ~CAddOnLoader();

    // The folder named by ZEL7A_ADDON_PATH, else "addons" beside the
    // executable's folder.
    static QString defaultFolder();

    // Loads every add-on of folder in name order; Initialize gets memAPI
    // (null while there is none) and host.
    void loadFolder(const QString& folder, IMemAPI* memAPI, IClientServices* host);
    // false (with a message) when the library was skipped.
    bool loadLibrary(const QString& path, IMemAPI* memAPI, IClientServices* host);
    // An add-on object of the host's own, kept (and released) like a loaded
    // one; its window indices may leave gaps. It yields, released and with a
    // message, to a loaded library that serves one of its classes.
    bool addBuiltIn(const QString& name, IGenericEditorPluginInterface_zel7a* plugIn, IMemAPI* memAPI,
                    IClientServices* host);

    const std::vector<std::unique_ptr<LoadedAddOn>>& addOns() const { return m_addOns; }
    QStringList messages() const { return m_messages; }
    // "<file> skipped: <why>" of every library or add-on that was skipped.
    QStringList skipReasons() const { return m_skipReasons; }
    LoadedAddOn* findByClass(const QUuid& classGuid) const;
    // The entry of window index (without its flag bits) of that class.
    const WindowEntry* findEntry(const QUuid& classGuid, int index) const;

    void hookHostMenus(int phase);
    // Releases every add-on object; the libraries stay loaded.
    void releaseAll();

private:
    bool skip(const QString& fileName, const QString& why);
    // Initialises the add-on and reads its windows; why it cannot be kept,
    // or empty.
    QString admit(LoadedAddOn& addOn, IMemAPI* memAPI, IClientServices* host, bool builtIn);
    bool readWindows(LoadedAddOn& addOn, bool builtIn, QString* why);

    std::vector<std::unique_ptr<LoadedAddOn>> m_addOns;
    // Libraries that were skipped after their code ran stay loaded too.
    std::vector<std::unique_ptr<QLibrary>> m_skipped;
    QStringList m_messages;
    QStringList m_skipReasons;
};
