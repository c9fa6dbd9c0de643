// The MIX window add-on: one window of the 24 mix bus strips side by side.
// Beyond the strips the window keeps every strip's bus type label up to
// date: a bus that carries a channel of the current surround format shows
// that channel's name in orange, every other bus "VARI" or "FIXED" in white
// after its mix type. A burst of changes of the surround format, the
// surround bus group, the mix types and the surround assignments relabels
// the strips once, a short while after the first change of the burst.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/common/StripParts.h"
#include "addons/common/TLayerWindow.h"
#include "addons/mixer/MixerChannelStrip.h"

#include <QList>
#include <QPointer>

class CSimpleNotifier_zel7a;

namespace NSMixerAddOn {

// Made when the library loads: 625E5D9D-92B3-403F-95A6-B115EEE0C540.
const X_GUID_zel7a& mixerAddOnGuid();

// The name of the surround channel that assignment value carries under a
// surround format (1 3.1, 2 5.1, 3 6.1); null for a value without a name or
// another format.
const char* surroundChannelName(int format, int assignment);

using NSStripParts::surroundBusCount;

class MixerAddOn : public CAddOnFrame {
public:
    MixerAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    int GetWindowCount(int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

class MixerIEditorExtensions : public TLayerWindow<MixerChannelStrip>, public IEditorExtensions_zel7a {
    Q_OBJECT
    // How often the strips were relabelled, and the changes waiting for the
    // next relabelling.
    Q_PROPERTY(int relabelCount READ relabelCount)
    Q_PROPERTY(int pending READ pending)

public:
    static constexpr int kStrips = 24;

    MixerIEditorExtensions(MixerAddOn* addOn, QWidget* parent, const char* name, int flags, int count,
                           const QString& caption, int firstChannel);
    ~MixerIEditorExtensions() override;

    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long SetMemAPI(IMemAPI* api) override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;
    IMemAPI* GetMemAPI() const { return m_memAPI; }

    int relabelCount() const { return m_relabels; }
    int pending() const { return m_pending; }
    int notifierCount() const;

public slots:
    void surrModeChanged(int value);
    void handle_surrModeChanged();

private:
    // Writes every strip's bus type label from the memory.
    void relabel();
    void createNotifiers(IMemAPI& api);
    void deleteNotifiers();
    int readValue(int module, int element, int channel) const;

    IMemAPI* m_memAPI = nullptr;
    MixerAddOn* m_addOn;
    int m_pending = 0;
    int m_relabels = 0;
    // The notifiers bound to the memory API in use: another memory API
    // replaces them.
    QList<QPointer<CSimpleNotifier_zel7a>> m_notifiers;
};

} // namespace NSMixerAddOn
