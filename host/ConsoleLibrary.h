// The console library as the host loads it: libzel7a_console from the
// build's lib folder, its exported MemAPI_Factory, and the memory API the
// factory makes for the memory API's identifier. The library stays mapped
// once its code ran; the memory API's last Release stops its threads.
#pragma once

#include <QString>
#include <memory>

class IMemAPI;
class QLibrary;

class CConsoleLibrary {
public:
    // Environment variable naming another console library file.
    static constexpr const char* kLibraryVariable = "ZEL7A_CONSOLE_LIBRARY";
    static constexpr const char* kFactorySymbol = "MemAPI_Factory";

    CConsoleLibrary();
    ~CConsoleLibrary();
    CConsoleLibrary(const CConsoleLibrary&) = delete;
    CConsoleLibrary& operator=(const CConsoleLibrary&) = delete;

    // The file named by ZEL7A_CONSOLE_LIBRARY, else libzel7a_console.so in
    // the lib folder beside the executable's folder.
    static QString defaultPath();

    // The memory API (one reference, held here), or null with *error saying
    // why. A second call answers the memory API already made.
    IMemAPI* load(const QString& path, QString* error);
    IMemAPI* memAPI() const { return m_memAPI; }
    // Drops the memory API's reference; its threads end before it returns.
    void release();

private:
    std::unique_ptr<QLibrary> m_library;
    IMemAPI* m_memAPI = nullptr;
};
