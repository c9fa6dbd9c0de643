// Host services for tests that need a host and only a little of it: each
// service answers as a host that has none of it. A test overrides what it
// needs.
#pragma once

#include "memapi/MemAPITypes.h"
#include "memapi/host/IClientServices.h"

class HostServicesStub : public IClientServices {
public:
    long GetMainWindow(QObject**) override { return kMAPI_NotImplemented; }
    long GetPlugIn(const QUuid&, IGenericEditorPluginInterface_zel7a**) override { return kMAPI_Failed; }
    long EmbedEditor(QWidget*, QWidget*, const QPoint&, bool) override { return kMAPI_NotImplemented; }
    long OpenEditor(const CFUUIDBytes*, int, QWidget**, int, int) override { return kMAPI_Failed; }
    long CloseEditorWindow(QWidget*) override { return kMAPI_OK; }
    long MemoryRebuilt(QWidget*) override { return kMAPI_OK; }
    long FindMenu(const QString&, QMenu**) override { return kMAPI_Failed; }
    long GetActiveEditorWindow(QWidget**) override { return kMAPI_Failed; }
    long SaveState(QDataStream*) override { return kMAPI_OK; }
    long LoadState(QDataStream*) override { return kMAPI_OK; }
    IUnknown* ProgressContext() override { return nullptr; }
    IHostCodec* GetCodec(const CFUUIDBytes*) override { return nullptr; }
};
