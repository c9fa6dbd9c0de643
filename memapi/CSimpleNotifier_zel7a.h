// Value notifiers: parameter bindings without a widget. A notifier holds one
// parameter's value, follows it when memory changes, writes it when the
// program sets it, and tells its receiver with a signal:
//     valueChanged(int)
//     valueChangedObj(int,CSimpleNotifier*)   (value, the notifier itself)
// A receiver's slot for the second takes (int, CSimpleNotifier*), spelled
// with that name.
#pragma once

#include "memapi/TMemProxy_zel7a.h"
#include "memapi/memapi_export.h"

#include <QObject>

class CSimpleNotifier_zel7a;
using CSimpleNotifier = CSimpleNotifier_zel7a;

class ZEL7A_MEMAPI_EXPORT CSimpleNotifier_zel7a : public QObject, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool alwaysUpdate READ alwaysUpdate WRITE setAlwaysUpdate)
public:
    CSimpleNotifier_zel7a(QObject* parent, const char* name);
    ~CSimpleNotifier_zel7a() override;

    // Makes (or, with reuse, re-addresses) a notifier, connects it to the
    // receiver's slot once (the two-argument signal when the slot text holds
    // "CSimpleNotifier") and, for a channel of 0 or above, binds it, which
    // emits its first value. A null receiver means the notifier's parent.
    static CSimpleNotifier_zel7a* Create(IMemAPI& api, QObject* receiver, const QString& namedAddress,
                                         int channel, const char* slot,
                                         CSimpleNotifier_zel7a* reuse = nullptr, void* user = nullptr);
    static CSimpleNotifier_zel7a* Create(IMemAPI& api, QObject* receiver,
                                         const IMemAPI::TSingleAddress* address, int channel,
                                         const char* slot, CSimpleNotifier_zel7a* reuse = nullptr,
                                         void* user = nullptr);

    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;
    // In active mode re-reads the value from memory first.
    virtual int getValue() const;
    // Emits valueChanged and valueChangedObj with the stored value.
    virtual void triggerValueChanged();
    virtual int clipWithinRange(int value) const;
    virtual bool inActiveMode() const;

    bool alwaysUpdate() const { return m_alwaysUpdate; }
    void setForceSetValue(bool force) { m_forceSet = force; }
    bool forceSetValue() const { return m_forceSet; }
    void* userData() const { return m_user; }
    void setUserData(void* user) { m_user = user; }

public slots:
    // Off the GUI thread only queues a refresh.
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setAlwaysUpdate(bool always) { m_alwaysUpdate = always; }
    // On the GUI thread only: stores, writes (active, bound, not silenced:
    // all dirty sets, sent) and emits when the value changed.
    virtual void setValue(int value);

signals:
    void valueChanged(int value);
    void valueChangedObj(int value, CSimpleNotifier* notifier);

protected:
    // Starts as 0xDEADBEEF so that the first real value counts as a change.
    mutable int m_value;
    void* m_user = nullptr;
    bool m_shown = true;
    bool m_enabled = true;
    bool m_alwaysUpdate = false;
    bool m_forceSet = false;

private:
    // Whether the memory API reports a changed edit state (and stores it).
    bool editStateChanged();
    void attachReceiver(QObject* receiver, const char* slot, void* user);
};

// A notifier registered on a run of consecutive channels.
class ZEL7A_MEMAPI_EXPORT CSimpleNotifierRange_zel7a : public CSimpleNotifier_zel7a {
    Q_OBJECT
public:
    CSimpleNotifierRange_zel7a(QObject* parent, const char* name, int channelCount);
    ~CSimpleNotifierRange_zel7a() override;

    // Registers every channel from channel + count - 1 down to channel.
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    int channelCount() const { return m_channelCount; }

public slots:
    void setChannelCount(int count) { m_channelCount = count; }

private:
    // Runs apply on the key of every channel, last channel first, with the
    // silent counter raised.
    template <typename Apply> void forEachKey(const Apply& apply);

    int m_channelCount;
};

// A range notifier under a class name of its own.
class ZEL7A_MEMAPI_EXPORT CProxyNotifier : public CSimpleNotifierRange_zel7a {
    Q_OBJECT
public:
    CProxyNotifier(QObject* parent, const char* name, int channelCount);
    ~CProxyNotifier() override;
};

// A notifier with a value range of its own that it can step through, and a
// passive mode in which it neither reads nor writes memory.
class ZEL7A_MEMAPI_EXPORT CValueRangeProxy_zel7a : public CSimpleNotifier_zel7a {
    Q_OBJECT
public:
    CValueRangeProxy_zel7a(QObject* parent, const char* name);
    ~CValueRangeProxy_zel7a() override;

    // Takes the parameter's limits (channel 0) unless the program set a range.
    void connectMemAPI() override;
    int clipWithinRange(int value) const override;
    bool inActiveMode() const override;
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

public slots:
    void enableActiveMode() { m_active = true; }
    void disableActiveMode() { m_active = false; }
    void incValue();
    void decValue();
    // end is one past the largest value (0, 8 gives 0 to 7).
    void setRange(int minimum, int end);
    void setLoop(bool loop) { m_loop = loop; }

private:
    int m_minimum = 0;
    int m_maximum = 0;
    bool m_active = true;
    bool m_rangeSet = false;
    bool m_loop = false;
};
