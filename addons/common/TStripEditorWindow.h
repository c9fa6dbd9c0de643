// The editor window of a strip add-on: the channel-strip window of strips T
// (TLayerWindow) with what the host asks of every window made by an add-on.
// Its private data is the layer mask; it answers its add-on; it marks itself
// as an editor window. The add-on's window class adds SetMemAPI, which
// binds its strips.
#pragma once

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/CAddOnFrame.h"
#include "addons/common/TLayerWindow.h"

template <class T, class Cache = TCacheServer>
class TStripEditorWindow : public TLayerWindow<T, Cache>, public IEditorExtensions_zel7a {
public:
    TStripEditorWindow(IGenericEditorPluginInterface_zel7a* addOn, QWidget* parent, const char* name,
                       int flags, int count, const QString& caption, int firstChannel)
        : TLayerWindow<T, Cache>(parent, name, flags, count, caption, firstChannel), m_addOn(addOn) {
        NSAddOnFrame::markEditorWindow(this);
    }

    long GetPrivateData(QVariant* out) override { return this->layerPrivateData(out); }
    long SetPrivateData(const QVariant* in) override { return this->setLayerPrivateData(in); }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override {
        return NSAddOnFrame::answerAddOn(m_addOn, out);
    }
    IMemAPI* GetMemAPI() const { return m_memAPI; }

protected:
    // Stores api; false when it is the one held already (nothing to do).
    bool takeMemAPI(IMemAPI* api) {
        if (api == m_memAPI)
            return false;
        m_memAPI = api;
        return true;
    }
    // The strips in the order they stand, as the binding takes them.
    QObjectList stripObjects() const {
        QObjectList list;
        if (this->stripGroup())
            for (T* strip : this->stripGroup()->strips())
                list.append(strip);
        return list;
    }

private:
    IMemAPI* m_memAPI = nullptr;
    IGenericEditorPluginInterface_zel7a* m_addOn;
};
