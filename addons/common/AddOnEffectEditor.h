// The window of a dedicated effect editor: a form T that draws one effect
// type's controls, joined with what the host asks of an add-on window.
//
// The window edits one effect rack, its unit (rack index 0-7, private data
// for the host's workspace). Given the memory API it binds the whole form to
// that rack and watches the rack's effect type and utility value; as soon as
// the rack holds another type than the one its object name names, or its
// utility value is 0, the window deletes itself. A window the add-on moved to
// a rack says so in its caption, once.
//
// What T provides:
//   - a constructor (QWidget* parent, const char* name, Qt::WindowFlags) that
//     ends with T's set-up step, which sets the unit to 0;
//   - the int member m_unit and a virtual accessor unit(); the window reads
//     and writes the member;
//   - virtual IMemAPI* memAPI(), null in T; T's own slots call it before they
//     re-bind a widget and do nothing while it is null;
//   - virtual void postInitialize(IMemAPI*): T's own notifiers;
//   - a virtual slot effectChanged() doing nothing in T, and the slots
//     effectTypeChanged(int) and effectUtilityChanged(int) calling it;
//   - optionally bindingRenewed(), called after every binding of the whole
//     window (a binding shows every bound widget again).
#pragma once

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/CAddOnFrame.h"
#include "addons/common/WindowFlags.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/PendingTarget.h"

#include <QTimer>
#include <QVariant>

namespace NSEffectEditor {

inline constexpr int kRackCount = 8;
// GetEditorExtensions' status for a widget that is no editor window.
inline constexpr int kNoExtensionsStatus = int(0x8000FFFFu);

// What the family's add-on does with any of its windows, whatever the form.
class IEffectEditorWindow {
public:
    virtual IGenericEditorPluginInterface_zel7a* owningAddOn() const = 0;
    // Moves the window to rack index rack (0-7) and binds it there on the
    // memory API given (nothing is bound without one).
    virtual void moveToRack(IMemAPI* api, int rack) = 0;
    // The caption "<caption> [Unit <(n - 1) mod 8 + 1>] [Locked]", set once.
    virtual void lockCaption(int n) = 0;
    virtual int rackIndex() const = 0;

protected:
    ~IEffectEditorWindow() = default;
};

// The addresses every check reads, resolved once per library by the first
// window that is given a memory API.
inline IMemAPI::TAddressTableRow* checkAddresses() {
    static IMemAPI::TAddressTableRow table[] = {
        {"kEffect/kEffectType", -1, -1},
        {"kEffect/kEffectUtility", -1, -1},
        {nullptr, 0, 0},
    };
    return table;
}

// The locked caption of a window moved to rack number (n - 1) mod 8 + 1.
inline QString lockedCaption(const QString& caption, int n) {
    return QStringLiteral("%1 [Unit %2] [Locked]").arg(caption, QString::number((n - 1) % kRackCount + 1));
}

} // namespace NSEffectEditor

template <class T>
class AddOnEffect_IEditorExtensions : public T,
                                      public IEditorExtensions_zel7a,
                                      public NSEffectEditor::IEffectEditorWindow {
public:
    // flags: the add-on's window flags (0x10000: deleted when closed).
    AddOnEffect_IEditorExtensions(IGenericEditorPluginInterface_zel7a* owner, QWidget* parent,
                                  const char* name, int flags)
        : T(parent, name, Qt::WindowFlags()), m_owner(owner) {
        NSAddOnFrame::applyWindowFlags(this, flags);
        NSAddOnFrame::markEditorWindow(this);
    }

    IMemAPI* memAPI() override { return m_memAPI; }
    // The row of the effect-type table the object name names; -1 until the
    // memory API is given, or for a name of no row.
    int effectType() const { return m_effectType; }
    bool captionLocked() const { return m_captionLocked; }

    // The close check.
    void effectChanged() override {
        if (!m_memAPI)
            return;
        if (!NS_Utilities::mainThreadRunning()) {
            // The receiver is the window itself: a window gone meanwhile runs nothing.
            TMarshallEvent_zel7a::postTo(this, [](QObject* receiver) {
                static_cast<AddOnEffect_IEditorExtensions*>(static_cast<QWidget*>(receiver))->effectChanged();
            });
            return;
        }
        if (this->isHidden())
            return;
        const IMemAPI::TAddressTableRow* table = NSEffectEditor::checkAddresses();
        const int type = m_memAPI->MAPI_getValue(table[0].element, table[0].parameter, short(this->m_unit),
                                                 false, nullptr) &
                         0xFF;
        const int utility = m_memAPI->MAPI_getValue(table[1].element, table[1].parameter, short(this->m_unit),
                                                    false, nullptr);
        if (type != m_effectType || utility == 0)
            this->deleteLater();
    }

    // IEffectEditorWindow
    IGenericEditorPluginInterface_zel7a* owningAddOn() const override { return m_owner; }
    void moveToRack(IMemAPI* api, int rack) override {
        this->m_unit = rack;
        if (!api)
            return;
        // A dial held on the rack the window leaves lets go.
        NSControls::PendingTarget::cancelWithin(this);
        bindWindow(api);
    }
    void lockCaption(int n) override {
        if (!NS_Utilities::mainThreadRunning() || m_captionLocked)
            return;
        m_captionLocked = true;
        this->setWindowTitle(NSEffectEditor::lockedCaption(this->windowTitle(), n));
    }
    int rackIndex() const override { return this->m_unit; }

    // IEditorExtensions_zel7a
    long GetPrivateData(QVariant* out) override {
        if (out)
            *out = QVariant(int(this->m_unit));
        return kAddOnOK;
    }
    // The rack (a value that is no number reads as rack 1). A bound window
    // moves its controls there at once: left on the old rack while the check
    // and the saved rack say the new one, they would write this editor's
    // parameters into whatever effect the old rack holds. A rack outside the
    // eight is not taken, so never bound.
    long SetPrivateData(const QVariant* in) override {
        if (!in)
            return kAddOnOK;
        const int rack = in->toInt();
        if (rack >= 0 && rack < NSEffectEditor::kRackCount)
            moveToRack(m_memAPI, rack);
        return kAddOnOK;
    }
    long SetMemAPI(IMemAPI* api) override {
        if (api == static_cast<IMemAPI*>(m_memAPI))
            return kAddOnOK;
        m_memAPI = api ? api->MAPI_extension(nullptr) : nullptr;
        if (!m_memAPI)
            return kAddOnOK;
        IMemAPI::TAddressTableRow* table = NSEffectEditor::checkAddresses();
        if (table[0].element == -1)
            m_memAPI->MAPI_resolveAddressTable(table);
        long status = 0;
        m_effectType =
            m_memAPI->MAPI_effectTypeFromName(this->objectName().toLatin1().constData(), nullptr, &status);
        CSimpleNotifier_zel7a::Create(*m_memAPI, this, QStringLiteral("FEkEffect/kEffectType"), -1,
                                      SLOT(effectTypeChanged(int)));
        CSimpleNotifier_zel7a::Create(*m_memAPI, this, QStringLiteral("FEkEffect/kEffectUtility"), -1,
                                      SLOT(effectUtilityChanged(int)));
        this->postInitialize(m_memAPI);
        bindWindow(m_memAPI);
        QTimer::singleShot(NSControls::timing().effectEditorCheckMs, this, [this] { effectChanged(); });
        return kAddOnOK;
    }
    long RunModal() override { return kAddOnNotImplemented; }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override {
        return NSAddOnFrame::answerAddOn(m_owner, out);
    }

private:
    void bindWindow(IMemAPI* api) {
        api->MAPI_bindChildProxies(this, this->m_unit);
        if constexpr (requires(T & form) { form.bindingRenewed(); })
            this->bindingRenewed();
    }

    IMemAPIxtnd* m_memAPI = nullptr;
    IGenericEditorPluginInterface_zel7a* m_owner;
    int m_effectType = -1;
    bool m_captionLocked = false;
};
