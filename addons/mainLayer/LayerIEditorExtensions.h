// An input channel window: 24 input channel strips in the layer window,
// bound to the console's input channels through the memory API.
//
// The window follows three console settings. The channel pairing mode
// decides the channels its strips show: in pairing mode 1 the console
// orders its inputs in pairs (CH 1, CH25, CH 2, CH26 ...), so window 1
// binds its strips to channels 0, 2 ... 46 and window 2 to 1, 3 ... 47,
// and both still show CH 1-24 and CH25-48; any other mode gives the plain
// order. The surround mode and the surround bus group fix the sends of the
// surround buses in every strip (4, 6 or 7 of them, from MIX 1 or MIX 9).
// Every strip's input-patch pop-up asks the input-patch confirmation before
// a patch changes.
#pragma once

#include "memapi/host/EditorPluginInterfaces.h"
#include "addons/common/PatchConfirmations.h"
#include "addons/common/TLayerWindow.h"
#include "addons/mainLayer/CLayerChannel.h"

#include <QList>

class CSimpleNotifier_zel7a;

namespace mainlayer {

class LayerIEditorExtensions : public TLayerWindow<CLayerChannel>, public IEditorExtensions_zel7a {
    Q_OBJECT

public:
    // flags NSAddOnFrame::kDestructiveClose: deleted when closed. Strips are numbered from
    // firstChannel; the first is bound to channel firstChannel - 1.
    LayerIEditorExtensions(IGenericEditorPluginInterface_zel7a* addOn, QWidget* parent, const char* name,
                           int flags, int count, const QString& caption, int firstChannel);
    ~LayerIEditorExtensions() override;

    // ---- IEditorExtensions_zel7a: the private data is the layer mask.
    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    // Binds the strips, installs the input-patch confirmations and watches
    // pairing and surround; a memory API other than the bound one replaces
    // all of these. Always 0.
    long SetMemAPI(IMemAPI* memAPI) override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

    IMemAPI* GetMemAPI() const { return m_memAPI; }
    // The pairing mode the strips' binding follows.
    int pairingMode() const { return m_pairingMode; }
    // The strips, left to right.
    QList<CLayerChannel*> channelStrips() const;
    // What SetMemAPI installed: the confirmations (one per strip) and the
    // three setting notifiers (each null before SetMemAPI).
    const QList<NSPatchCommon::InPatchIConfirmUserAction*>& patchConfirmations() const {
        return m_confirmations;
    }
    CSimpleNotifier_zel7a* pairingNotifier() const { return m_pairingNotifier; }
    CSimpleNotifier_zel7a* surroundModeNotifier() const { return m_surroundModeNotifier; }
    CSimpleNotifier_zel7a* surroundGroupNotifier() const { return m_surroundGroupNotifier; }

public slots:
    void handle_pairingModeChange(int mode);
    void handle_surrModeChange(int mode);
    void handle_surrBusAllocChange(int group);

private:
    // Removes the confirmations and notifiers of the memory API bound so far.
    void releaseBindings();
    // Fixes the surround sends of every strip for that mode and bus group.
    void fixSurroundSends(int mode, int group);

    IMemAPI* m_memAPI = nullptr;
    IGenericEditorPluginInterface_zel7a* m_addOn;
    CSimpleNotifier_zel7a* m_pairingNotifier = nullptr;
    CSimpleNotifier_zel7a* m_surroundModeNotifier = nullptr;
    CSimpleNotifier_zel7a* m_surroundGroupNotifier = nullptr;
    int m_pairingMode = 0;
    QList<NSPatchCommon::InPatchIConfirmUserAction*> m_confirmations;
};

} // namespace mainlayer
