/*
 * Loads the shared library, resolves its factory symbol and asks the factory for one memory API
 * reference, held until release() or destruction. load() works on locals and sets m_memAPI only on
 * success, so after a failure it can be called again. The error pointer is written on failure only
 * and must not be null.
 */
#include "host/ConsoleLibrary.h"
#include "host/ResultCode.h"

#include "console/link/OrlanMemAPIFactory_zel7a.h"
#include "memapi/IMemAPI.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

// The library's entry, as its header declares it.
using FactoryFunction = decltype(&MemAPI_Factory);

} // namespace

CConsoleLibrary::CConsoleLibrary() = default;

CConsoleLibrary::~CConsoleLibrary() {
    // QLibrary does not unload its file when the object is destroyed, so only the memory API is
    // let go here.
    release();
}

QString CConsoleLibrary::defaultPath() {
    const QString named = qEnvironmentVariable(kLibraryVariable);
    if (!named.isEmpty())
        return named;
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/libzel7a_console.so"))
        .absolutePath();
}

IMemAPI* CConsoleLibrary::load(const QString& path, QString* error) {
    if (m_memAPI)
        return m_memAPI;
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        *error = QStringLiteral("The console library cannot be loaded (%1).").arg(library->errorString());
        return nullptr;
    }
    const auto factoryFunction = reinterpret_cast<FactoryFunction>(library->resolve(kFactorySymbol));
    // From here on the library's code may have run: it stays mapped.
    m_library = std::move(library);
    // A symbol that was not found and a factory that makes nothing both end as null, so one
    // message covers both.
    IUnknown* factory = factoryFunction ? factoryFunction() : nullptr;
    if (!factory) {
        *error = QStringLiteral("The console library %1 has no memory API factory.").arg(path);
        return nullptr;
    }
    void* made = nullptr;
    const long code = factory->QueryInterface(kIMemAPIInterfaceID, &made);
    // The memory API does not need its factory once made.
    factory->Release();
    if (code != kMAPI_OK || !made) {
        *error = QStringLiteral("The console library refuses the memory API (%1).").arg(hexCode(code));
        return nullptr;
    }
    m_memAPI = static_cast<IMemAPI*>(made);
    return m_memAPI;
}

void CConsoleLibrary::release() {
    // The member is cleared before Release, so a second call finds null and does nothing.
    if (IMemAPI* api = std::exchange(m_memAPI, nullptr))
        api->Release();
}
