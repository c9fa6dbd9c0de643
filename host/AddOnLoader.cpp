/*
 * Turns shared libraries and built-in objects into a list of add-ons with the windows they
 * describe. loadFolder passes each matching file to loadLibrary, which calls the library's
 * factory, asks the object for the add-on interface and hands it to admit; addBuiltIn joins at
 * that step. admit initialises the object, has readWindows copy its descriptors, and compares its
 * classes with those already kept. Accepted add-ons go to m_addOns, which findByClass searches in
 * load order, so the first to claim a class keeps it. Rejected ones are reported through skip.
 */
#include "host/AddOnLoader.h"
#include "host/ResultCode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>
#include <cstring>

namespace NSHostIds {

// The struct's bytes are taken in memory order as the RFC 4122 byte order, so no field is swapped;
// toBytes copies them back the same way and a GUID survives the round trip.
QUuid toUuid(const CFUUIDBytes& bytes) {
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(&bytes), sizeof bytes));
}

CFUUIDBytes toBytes(const QUuid& uuid) {
    const QByteArray raw = uuid.toRfc4122();
    CFUUIDBytes bytes;
    std::memcpy(&bytes, raw.constData(), sizeof bytes);
    return bytes;
}

} // namespace NSHostIds

namespace {

bool isZero(const CFUUIDBytes& bytes) {
    return bytes == CFUUIDBytes{};
}

// What the host can make of a record; empty when it is sound.
QString checkDescriptor(const EditorWindowDescriptor& d) {
    if (isZero(d.classGuid))
        return QStringLiteral("no class GUID");
    // readWindows passes the tag to fromLatin1 without a length, so a zero in the last byte
    // guarantees that the scan ends inside the array.
    if (d.tag[sizeof d.tag - 1] != '\0')
        return QStringLiteral("an unterminated window-control tag");
    if (d.menuPath && !d.menuPath->isEmpty()) {
        const QStringList levels = d.menuPath->split(QStringLiteral("[/]"));
        // "Edit[/]Levels" gives two levels and passes; "Levels" gives one and is refused;
        // "Edit[/][/]Levels" has an empty middle level, which the loop refuses.
        if (levels.size() < 2)
            return QStringLiteral("a menu path without a menu (\"%1\")").arg(*d.menuPath);
        for (const QString& level : levels) {
            if (level.trimmed().isEmpty())
                return QStringLiteral("an empty level in the menu path \"%1\"").arg(*d.menuPath);
        }
    }
    return QString();
}

} // namespace

// Defined here because the header merely forward-declares QLibrary, and unique_ptr needs the
// complete type to delete it.
LoadedAddOn::LoadedAddOn() = default;
LoadedAddOn::~LoadedAddOn() = default;

CAddOnLoader::CAddOnLoader() = default;

CAddOnLoader::~CAddOnLoader() {
    releaseAll();
}

QString CAddOnLoader::defaultFolder() {
    const QString named = qEnvironmentVariable(kFolderVariable);
    if (!named.isEmpty())
        return named;
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../addons")).absolutePath();
}

// Returns false so that callers can report and fail in one statement. Both texts go into one arg
// call, so a "%1" inside the reason is not taken for a placeholder.
bool CAddOnLoader::skip(const QString& fileName, const QString& why) {
    const QString message = QStringLiteral("%1 skipped: %2").arg(fileName, why);
    m_messages.append(message);
    m_skipReasons.append(message);
    qWarning().noquote() << message;
    return false;
}

// A missing folder adds to m_messages but not to m_skipReasons, since no library was skipped.
void CAddOnLoader::loadFolder(const QString& folder, IMemAPI* memAPI, IClientServices* host) {
    const QDir dir(folder);
    if (!dir.exists()) {
        const QString message = QStringLiteral("No add-on folder %1").arg(folder);
        m_messages.append(message);
        qWarning().noquote() << message;
        return;
    }
    // The name order also decides conflicts: of two libraries serving the same class, the one
    // sorted first gets it.
    const QStringList files =
        dir.entryList({QStringLiteral("lib*_addon.so")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& file : files)
        loadLibrary(dir.filePath(file), memAPI, host);
}

bool CAddOnLoader::loadLibrary(const QString& path, IMemAPI* memAPI, IClientServices* host) {
    const QString fileName = QFileInfo(path).fileName();
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
        return skip(fileName, QStringLiteral("cannot be loaded (%1)").arg(library->errorString()));
    const auto factory = reinterpret_cast<zel7a_factory_fn>(library->resolve(kAddOnFactorySymbol));
    if (!factory) {
        // Destroying a QLibrary does not unload it, so this takes an explicit call. The factory
        // has not been called yet, so none of its objects can be left without code.
        library->unload();
        return skip(fileName, QStringLiteral("has no %1").arg(QLatin1String(kAddOnFactorySymbol)));
    }
    // From here on the library's code has run: it stays loaded whatever happens.
    IUnknown* object = factory();
    if (!object) {
        m_skipped.push_back(std::move(library));
        return skip(fileName, QStringLiteral("its factory made no object"));
    }
    void* asked = nullptr;
    const long code = object->QueryInterface(kEditorPluginInterfaceID, &asked);
    // As in COM, the interface obtained above carries its own reference, so the factory's one is
    // given back on success and failure alike.
    object->Release();
    if (code != kAddOnOK || !asked) {
        m_skipped.push_back(std::move(library));
        return skip(fileName, QStringLiteral("refuses the add-on interface (%1)").arg(hexCode(code)));
    }
    auto addOn = std::make_unique<LoadedAddOn>();
    addOn->fileName = fileName;
    addOn->plugIn = static_cast<IGenericEditorPluginInterface_zel7a*>(asked);
    addOn->library = std::move(library);
    const QString why = admit(*addOn, memAPI, host, false);
    if (!why.isEmpty()) {
        // The object is released while its library is still held; the library then has to leave
        // the record, which is destroyed on return.
        addOn->plugIn->Release();
        m_skipped.push_back(std::move(addOn->library));
        return skip(fileName, why);
    }
    // The record stays at its heap address when the pointer moves or the vector grows, so the
    // addOn pointers that readWindows stored in the entries remain valid.
    m_addOns.push_back(std::move(addOn));
    return true;
}

// Neither stores nor releases the add-on: on a non-empty answer the caller releases the object and
// drops the record, which may already hold some windows.
QString CAddOnLoader::admit(LoadedAddOn& addOn, IMemAPI* memAPI, IClientServices* host, bool builtIn) {
    const long init = addOn.plugIn->Initialize(memAPI, host);
    if (init != kAddOnOK)
        return QStringLiteral("Initialize answered %1").arg(hexCode(init));
    QString why;
    if (!readWindows(addOn, builtIn, &why))
        return why;
    // The add-on is not in m_addOns yet, so it cannot collide with itself. One class already taken
    // refuses the whole add-on.
    for (const QUuid& guid : addOn.classGuids) {
        if (LoadedAddOn* other = findByClass(guid))
            return QStringLiteral("its class %1 is already served by %2")
                .arg(guid.toString(QUuid::WithoutBraces).toUpper(), other->fileName);
    }
    return QString();
}

// Takes over the caller's reference: it is released here on refusal, otherwise by releaseAll. Call
// this after loadFolder, because a built-in yields just to add-ons that are already kept.
bool CAddOnLoader::addBuiltIn(const QString& name, IGenericEditorPluginInterface_zel7a* plugIn,
                              IMemAPI* memAPI, IClientServices* host) {
    auto addOn = std::make_unique<LoadedAddOn>();
    addOn->fileName = name;
    addOn->plugIn = plugIn;
    const QString why = admit(*addOn, memAPI, host, true);
    if (!why.isEmpty()) {
        plugIn->Release();
        return skip(name, why);
    }
    m_addOns.push_back(std::move(addOn));
    return true;
}

bool CAddOnLoader::readWindows(LoadedAddOn& addOn, bool builtIn, QString* why) {
    int status = 0;
    const int count = addOn.plugIn->GetWindowCount(&status);
    if (status != kAddOnOK || count < 0 || count > kMaxWindows) {
        *why = QStringLiteral("GetWindowCount answered %1 with status %2").arg(count).arg(hexCode(status));
        return false;
    }
    for (int index = 1; index <= count; ++index) {
        // Reset on each pass, so that a status left behind by a gap in a built-in's numbering is
        // not charged to the next window.
        status = kAddOnOK;
        // The add-on's own entries: a record taken over from another add-on
        // is asked for when the entry opens (WindowManager).
        EditorWindowDescriptor* d = addOn.plugIn->GetPlainWindowDescriptor(index, &status);
        // The host's own editors number their windows as their callers do.
        if (builtIn && !d)
            continue;
        // The null test comes first because checkDescriptor dereferences the record.
        const QString problem = !d ? QStringLiteral("no record (status %1)").arg(hexCode(status))
                                : status != kAddOnOK ? QStringLiteral("status %1").arg(hexCode(status))
                                                     : checkDescriptor(*d);
        if (!problem.isEmpty()) {
            if (d)
                addOn.plugIn->FreeWindowDescriptor(d);
            *why = QStringLiteral("window %1 has a bad descriptor: %2").arg(index).arg(problem);
            return false;
        }
        WindowEntry entry;
        entry.addOn = &addOn;
        entry.servedBy = d->plugIn ? d->plugIn : addOn.plugIn;
        entry.index = index;
        entry.classGuid = d->classGuid;
        // Texts are copied by value because d goes back to the add-on below. A blank title becomes
        // empty, which the offered test relies on.
        entry.title = d->title && !d->title->trimmed().isEmpty() ? *d->title : QString();
        entry.shortcut = d->shortcut ? *d->shortcut : QKeySequence();
        entry.menuPath = d->menuPath ? *d->menuPath : QString();
        entry.order = d->order;
        entry.id = d->id;
        entry.flags = d->flags;
        entry.tag = QString::fromLatin1(d->tag);
        entry.unit = d->unit;
        // chosen: an untitled window without a menu path is opened by class GUID only.
        entry.offered = !entry.menuPath.isEmpty() || (!builtIn && !entry.title.isEmpty());
        // A window served by another plug-in claims no class for this add-on. Several windows may
        // share a class, which is listed once.
        if (!d->plugIn) {
            const QUuid guid = NSHostIds::toUuid(d->classGuid);
            if (!addOn.classGuids.contains(guid))
                addOn.classGuids.append(guid);
        }
        addOn.windows.append(entry);
        addOn.plugIn->FreeWindowDescriptor(d);
    }
    return true;
}

LoadedAddOn* CAddOnLoader::findByClass(const QUuid& classGuid) const {
    for (const auto& addOn : m_addOns) {
        if (addOn->classGuids.contains(classGuid))
            return addOn.get();
    }
    return nullptr;
}

const WindowEntry* CAddOnLoader::findEntry(const QUuid& classGuid, int index) const {
    const LoadedAddOn* addOn = findByClass(classGuid);
    if (!addOn)
        return nullptr;
    for (const WindowEntry& entry : addOn->windows) {
        if (entry.index == index && NSHostIds::toUuid(entry.classGuid) == classGuid)
            return &entry;
    }
    return nullptr;
}

void CAddOnLoader::hookHostMenus(int phase) {
    for (const auto& addOn : m_addOns)
        addOn->plugIn->HookHostMenus(phase);
}

void CAddOnLoader::releaseAll() {
    for (const auto& addOn : m_addOns) {
        if (addOn->plugIn)
            addOn->plugIn->Release();
        addOn->plugIn = nullptr;
        // Their code may still be referenced from Qt's tables; keep them mapped.
        m_skipped.push_back(std::move(addOn->library));
    }
    // Destroys the records and their window entries, so pointers from findByClass and findEntry
    // end here. A second call, such as the destructor's, finds an empty list.
    m_addOns.clear();
}
