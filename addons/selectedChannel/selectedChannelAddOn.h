// The selected-channel add-on: two windows that show every setting of one
// channel. "Main View" (one at a time, Ctrl+3) follows the channel selected
// on the console; each "Additional View" is locked to a channel of its own,
// which the workspace saves and restores. The channel strips open them by
// class GUID (double-click on a channel label, with Control the locked one)
// and set their "channel" property.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/selectedChannel/selectedChannel.h"

class CPopup_zel7a;

namespace NSLibraryCommon {
class libHelper;
}

namespace NSSelectedChannel {

class selectedChannelAddOn : public CAddOnFrame {
public:
    selectedChannelAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    // Registers the images and keeps the host services; the memory API is
    // not kept (each window gets its own through SetMemAPI).
    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    int GetWindowCount(int* status) override;
    // 1 the main view, 2 a locked view; null with 0x80000008 otherwise.
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

    IClientServices* hostServices() const { return m_host; }

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;

private:
    IClientServices* m_host = nullptr;
};

class selectedChannelIEditorExtensions : public selectedChannel, public IEditorExtensions_zel7a {
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setchannel)
public:
    selectedChannelIEditorExtensions(bool locked, selectedChannelAddOn* addOn, QWidget* parent,
                                     const char* name, int flags);
    ~selectedChannelIEditorExtensions() override;

    // A locked view saves its channel; the main view nothing.
    long GetPrivateData(QVariant* out) override;
    // A locked view moves to the channel 0 to 99 the value reads as; any
    // other value changes nothing. The main view ignores the call. The
    // answer is 0 either way.
    long SetPrivateData(const QVariant* in) override;
    // A memory API other than the kept one (null aside) replaces it: what
    // the window installed for the old one goes, the whole window is bound
    // to channel 0 of the new one and set up again (postInitialize). The
    // same pointer again binds nothing.
    long SetMemAPI(IMemAPI* memAPI) override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

    IMemAPI* memAPI() override { return m_memAPI; }
    bool isLocked() override { return m_locked; }

    // The window's channel (0 without a channel proxy).
    int channel() const { return currentChannel(); }

    // Keeps the library opener of the channel library (csLibraryButton) or
    // of the EQ library; showLib picks their pages.
    void setChannelLibraryOpener(NSLibraryCommon::libHelper* opener) { m_channelLibrary = opener; }
    void setEqLibraryOpener(NSLibraryCommon::libHelper* opener) { m_eqLibrary = opener; }

    // Disables the choices of effects and graphic EQs the racks in use do
    // not provide (tables of eight items, ended by -1).
    void disableUnusedRackItems(CPopup_zel7a* popup, const int* effectItems, const int* geqItems);

    // The host's pairing dialog for a channel, or for send n and n + 1 of
    // the channel's sends.
    void openPairingDialog(int channel);
    void openNumberedPairingDialog(int n);

public slots:
    void showLib(QObject* sender);
    // From pair_button and from the send grid's pair buttons.
    void invokePairingDialog();
    void invokeNumberedPairingDialog();
    // Moves the window to channel 0 to 99 (the main view also selects it on
    // the console); other values change nothing.
    void setchannel(int channel);
    void slotAboutToShowInsertInPopup();
    void slotAboutToShowInsertOutInPopup();
    void slotAboutToShowInsertOutOutPopup();

private:
    // Opens the dialog, hands it the pair's address, the channel and (0 or
    // above) the name-table offset, and runs it modally.
    void runPairingDialog(const QString& pairAddress, int channel, int nameTableOffset);

    IMemAPI* m_memAPI = nullptr;
    selectedChannelAddOn* m_addOn;
    bool m_locked;
    NSLibraryCommon::libHelper* m_channelLibrary = nullptr;
    NSLibraryCommon::libHelper* m_eqLibrary = nullptr;
};

} // namespace NSSelectedChannel
