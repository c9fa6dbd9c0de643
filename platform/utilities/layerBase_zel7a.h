// How the layer menu sees a channel-strip window: the strips' sections that
// form layers, by name, and which of them are shown. The window implements
// it; the layer menu (CLayerHandler) works through it alone.
#pragma once

#include <QString>

class CLayerHandler;

class layerBase_zel7a {
public:
    explicit layerBase_zel7a(const QString& name = QString()) : m_layerName(name) {}
    virtual ~layerBase_zel7a() = default;

    // The name of the first layer section at or after *index (which moves
    // there); null when there is none.
    virtual const char* layerName(unsigned* index) = 0;
    // Whether layer (the layer's ordinal among the layer sections) is hidden.
    virtual bool isLayerCollapsed(int layer) = 0;
    // Whether section is a layer the menu lists.
    virtual bool isLayerValid(int section) = 0;
    virtual void setLayerCollapsed(int layer, bool collapse) = 0;
    virtual int stripCount() = 0;
    // Bit k set: the k-th layer is shown.
    virtual void setLayerMask(unsigned mask) = 0;
    virtual unsigned layerMask() = 0;
    virtual CLayerHandler* layerHandler() = 0;

    const QString& windowLayerName() const { return m_layerName; }

protected:
    QString m_layerName;
};
