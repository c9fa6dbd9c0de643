// Test support for the accessors and slot objects: a memory API made offline on the real memory
// map as the host makes it, holding the memory mutex for the test so the worker touches nothing a
// test reads.
#pragma once

#include "console/libraries/CLibAccessFile.h"
#include "console/libraries/CLibAccessMapi.h"
#include "console/libraries/CLibraryBase.h"
#include "console/libraries/COrlanLibInfo.h"
#include "console/libraries/LibraryModules.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanMemAPIFactory_zel7a.h"
#include "console/model/CElement.h"
#include "console/model/CPlugin.h"
#include "tests/console/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace NSLibraryAccessTest {

class MemAPIFixture : public ::testing::Test {
protected:
    // The memory API the test runs on; a fixture may make it another way.
    virtual link_test::MemAPIPtr makeAPI() { return link_test::makeMemAPI(link_test::idleWorkerTiming()); }

    void SetUp() override {
        api = makeAPI();
        ASSERT_NE(api, nullptr);
        ASSERT_NE(api->memoryModel(), nullptr);
        held = std::make_unique<link_test::HeldMemory>(*api);
    }
    void TearDown() override {
        held.reset();
        api.reset();
    }

    CMixerMemory& memory() { return *api->memoryModel(); }
    CElement& e(int module) { return *memory().element(module); }
    CLibraryBase& lib(int kind) { return *api->libraries()[kind]; }
    CPlugin& plugins() { return *api->memoryModel()->plugin(); }
    void select(int element, int value) { e(NSLibModule::kBackupKeySelect).writeRaw(0, element, value, 0); }
    void setTitle(int kind, const std::string& text) {
        std::string t = text;
        t.resize(16, ' ');
        lib(kind).writeCurrentTitle(t.c_str(), 0);
    }
    int store(int kind, int entry, const std::string& title = "", int channel = 0) {
        if (!title.empty())
            setTitle(kind, title);
        return lib(kind).storeEntry(0, std::uint16_t(channel), std::uint16_t(entry), 8191);
    }
    QByteArray record(int kind, int entry) {
        QByteArray r(qsizetype(lib(kind).recordSize()), 0);
        lib(kind).getEntryRecord(std::uint16_t(entry), reinterpret_cast<std::uint8_t*>(r.data()),
                                 std::uint32_t(r.size()));
        return r;
    }
    std::unique_ptr<CLibAccessMapi> live(int kind) {
        return std::make_unique<CLibAccessMapi>(api.get(), kind, &lib(kind), &plugins());
    }
    std::unique_ptr<CLibAccessFile> file(int kind) {
        return std::make_unique<CLibAccessFile>(api.get(), kind, &lib(kind), &plugins());
    }
    COrlanLibInfoBase* info(int kind, int entry, unsigned accessorKind = 0) {
        COrlanLibInfoBase* object = nullptr;
        api->MAPI_libraryInfo(kind, entry, &object, nullptr, accessorKind, 0);
        return object;
    }
    static const quint8* bytes(const QByteArray& a) { return reinterpret_cast<const quint8*>(a.constData()); }

    link_test::MemAPIPtr api;
    std::unique_ptr<link_test::HeldMemory> held;
};

// A memory API made through the console library's factory, as the host makes it.
inline link_test::MemAPIPtr hostMadeMemAPI() {
    OrlanMemAPIFactory_zel7a* factory = MemAPI_Factory();
    void* out = nullptr;
    const long code = factory->QueryInterface(kIMemAPIInterfaceID, &out);
    factory->Release();
    if (code != 0)
        return nullptr;
    return link_test::MemAPIPtr(static_cast<OrlanIMemAPI*>(static_cast<IMemAPI*>(out)));
}

// The memory API made through the console library's factory, as the host makes it.
class HostMadeMemAPIFixture : public MemAPIFixture {
protected:
    link_test::MemAPIPtr makeAPI() override { return hostMadeMemAPI(); }
};

} // namespace NSLibraryAccessTest
