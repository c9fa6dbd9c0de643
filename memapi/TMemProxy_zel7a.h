// The binding of one object (a widget, a notifier, a name observer) to one
// parameter of the console memory.
//
// Every bound object is a QObject that also derives from TMemProxy_zel7a and
// declares the slot
//     process(const quint8*,int,quint32)
// which the parameter's observer calls (directly, on the thread that alerts
// it). process must not touch widgets off the GUI thread: there it hands the
// refresh to MAPI_postObserverEvent and returns.
//
// A window gives each proxy a named address and binds the whole tree with
// IMemAPI::MAPI_bindChildProxies; the memory API resolves the text once,
// picks the range that holds the channel, fills the address and calls
// applyConnection, which shows the widget and lets the proxy register its
// observer keys (connectMemAPI).
#pragma once

#include "memapi/IMemAPI.h"
#include "memapi/MemAPIRef.h"
#include "memapi/memapi_export.h"

#include <QString>

class QDataStream;
class QMouseEvent;
class QWidget;

class ZEL7A_MEMAPI_EXPORT TMemProxyBasic_zel7a {
public:
    TMemProxyBasic_zel7a();
    virtual ~TMemProxyBasic_zel7a();

    // op: TProcessOp; data: null, an observer's data, or a QDataStream* for
    // copy and paste; key: see kProcessKeyObserver / kProcessKeyBind, or the
    // caller's dirty mask for copy, paste and reset.
    virtual void process(const quint8* data, int op, quint32 key) = 0;
    virtual bool autoUndoDisabled() const;

    // The object as a QObject, null when it is none. The cross-cast is made
    // once: every bind registers the object with its observer.
    QObject* asQObject();
    // Told by a walk of an object tree that reached the proxy through its
    // object: the cross cast, which costs more than the rest of a bind, is
    // then never made.
    void knowAsQObject(QObject* object) { m_asQObject = object; }

    // Bookkeeping the memory API reads and writes while binding.
    IMemAPI* m_memAPI = nullptr;
    // Refreshes queued for the GUI thread and not yet delivered; changed only
    // with InterlockedExchangeAdd.
    long m_pendingUpdates = 0;
    // Set when the last bind found a range for its channel.
    bool m_bound = false;
    // Set once the memory API's event filter sits on the proxy's widget.
    bool m_filterInstalled = false;

private:
    QObject* m_asQObject = nullptr;
};

class ZEL7A_MEMAPI_EXPORT TMemProxy_zel7a : public TMemProxyBasic_zel7a, public IMemAPI::TSingleAddress {
public:
    TMemProxy_zel7a();
    // Frees the address list; does not unregister (the observer's
    // connection ends with the QObject).
    ~TMemProxy_zel7a() override;

    // The proxy that holds the binding for a mouse event: this one, or for
    // a composite widget the part under the mouse (null for none).
    virtual TMemProxy_zel7a* realMemoryProxy(QMouseEvent* event);
    // Registers the observer keys the object needs.
    virtual void connectMemAPI() = 0;
    // Unregisters this proxy's key when bound; clears the bound flag.
    virtual void disconnectMemAPI();
    virtual void copyParameters(QDataStream& stream, quint32 mask);
    virtual void pasteParameters(const QDataStream& stream, quint32 mask);
    virtual void reset2defaults(quint32 mask);
    virtual void reset2AltDefaults(quint32 mask);
    // Range and value of the bound parameter; false (outputs untouched)
    // while the address is not ready or no memory API is known.
    virtual bool getInformation(double& value, double& minimum, double& maximum, bool& valid);
    // Writes the value truncated toward zero, all dirty sets, sent.
    virtual bool setInformation(const double& value);
    // Called by the memory API at the end of every bind.
    virtual void applyConnection(int channel);
    // True for a widget that a bind must neither show nor hide.
    virtual bool disableAutoHide() const;
    // The named address; "VOID" once a bind has resolved it.
    virtual QString namedAddress() const;
    virtual void setNamedAddress(const QString& text);
    virtual bool isUndoEnable() const;
    virtual void setUndoEnable(bool enable);
    virtual int numDefaultKind() const;
    virtual void setNumDefaultKind(int kind);
    virtual bool disabledUI() const;
    virtual void setDisabledUI(bool disabled);

    // Disconnects, then sets element and parameter, and the channel unless it
    // is -1. The caller binds afterwards.
    void setMemAPIaddress(short element, short parameter, short channel);
    // Element, parameter and channel are all 0 or above.
    bool memAPIReady() const;
    // Where the proxy writes: its memory API and, while it is bound, its
    // address (-1 for each part while it is not).
    struct TBoundTo {
        IMemAPI* api = nullptr;
        short element = -1;
        short parameter = -1;
        short channel = -1;
        bool hasAddress() const { return api && element >= 0 && parameter >= 0 && channel >= 0; }
        bool operator==(const TBoundTo& other) const = default;
    };
    TBoundTo boundTo() const;
    // Where a user's edit of the proxy lands: its bound address, unless the
    // proxy writes elsewhere (a converter input found through the channel's
    // patch, the notifier a key writes through). Such a proxy answers that
    // target, and tells NSHeldGesture::retargeted when it moves without a
    // bind.
    virtual TBoundTo writesTo() const;
    // Lets go of the memory API the object is bound to, before another one
    // binds it (without that one's mutex held): unregisters the object
    // (releaseBinding). An object that keeps helpers bound to that memory API
    // lets them go as well, so that binding it reads nothing of the old one.
    virtual void leaveMemAPI();
    // The observer key of the bound address.
    quint32 memAPIKey() const { return observerKey(element, parameter, channel); }
    // Applies the memory API's edit state to a widget (only when it answers 0).
    void setWidgetShowState(QWidget* widget);
    // Drops the resolved ranges.
    void freeAddressList();
    // The first thing every bound object's destructor does (each class of the hierarchy calls
    // it; only the first call has work): under the memory mutex, so that no thread is inside the
    // object's process at that moment or enters it afterwards, it unregisters the object's keys.
    // Nothing when the memory API is gone.
    void releaseBinding();

    // The resolved ranges of the named address (empty until resolved).
    IMemAPI::TAddressList m_addressList;
    QString m_namedAddress;
    bool m_disabledUI = false;
    bool m_undoEnabled = true;
    // Above 0 while the memory side drives the object: it must not write
    // its value back then.
    unsigned char m_silent = 0;
    int m_defaultKind = 1;
    // The memory API that bound the object, as its destructor may find it.
    MemAPIRef m_bindingAPI;

    TMemProxy_zel7a(const TMemProxy_zel7a&) = delete;
    TMemProxy_zel7a& operator=(const TMemProxy_zel7a&) = delete;
};
