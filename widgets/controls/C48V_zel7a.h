// The phantom-power switch (C48V_zel7a) and the gain dial (C48VDial_zel7a)
// of an input channel patched to a port of an external converter unit.
// Their own bound address is the channel's patch module; the parameter they
// show and write (the target) is found through the memory API from the
// patch value, and looked up again whenever the channel's patch, a
// converter port assignment or the converter host changes. Without a
// patched converter port they are disabled and write nothing.
#pragma once

#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QList>
#include <memory>

namespace NS48V {
class CConverterPorts;
}

// What both widgets share: the notifiers that trigger a new lookup and the
// target found.
class ZEL7A_WIDGETS_EXPORT T48VTarget_zel7a {
public:
    ~T48VTarget_zel7a();

    QString m_xtraInfo;
    qint16 m_baseElement = -1;
    qint16 m_baseIndex = -1;
    IMemAPI::TSingleBaseAddress m_target;
    bool m_noTarget = true;
    CSimpleNotifier_zel7a* m_patch = nullptr;
    // The channel m_patch watches the patch of: the proxy's.
    qint16 m_patchChannel = -1;
    // The converter ports and host, watched once for every control bound to
    // the same memory API.
    std::shared_ptr<NS48V::CConverterPorts> m_ports;

    // Resolves xtraInfo into base element and index once.
    void parse(IMemAPI* api);
    // Creates the notifiers the first time (later, moves the patch's to the
    // proxy's channel), then looks the target up and registers the proxy for
    // it. receiver's handle_patchInChange(int) runs on every change.
    void connect(TMemProxy_zel7a& proxy, QObject* receiver);
    void disconnect(TMemProxy_zel7a& proxy);
    // Lets go of the notifiers and the converter ports of the memory API the
    // proxy leaves (receiver stops hearing them); the next connect makes
    // them anew on the memory API it has then.
    void leave(QObject* receiver);
    quint32 targetKey() const { return observerKey(m_target.element, m_target.parameter, m_target.channel); }
    int patchValue() const;
    // Where proxy writes: the converter input found, or nowhere.
    TMemProxy_zel7a::TBoundTo writesTo(const TMemProxy_zel7a& proxy) const;
    // Looks the target up again for proxy (a patch, port or host changed).
    // A gesture held on it, or a number typed for it, ends when the target
    // moved: what the user began on one microphone input must not reach
    // another.
    void follow(TMemProxy_zel7a& proxy);
};

class ZEL7A_WIDGETS_EXPORT C48V_zel7a : public COnOffButton_zel7a {
    Q_OBJECT
    Q_PROPERTY(QString xtraInfo READ xtraInfo WRITE setXtraInfo)
public:
    C48V_zel7a(QWidget* parent, const char* name);
    ~C48V_zel7a() override;

    QString xtraInfo() const { return m_hx.m_xtraInfo; }
    void parseXtraInfo() const;
    short baseElement() const { return m_hx.m_baseElement; }
    short baseIndex() const { return m_hx.m_baseIndex; }
    bool hasTarget() const { return !m_hx.m_noTarget; }
    IMemAPI::TSingleBaseAddress target() const { return m_hx.m_target; }

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    void leaveMemAPI() override;
    TBoundTo writesTo() const override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setXtraInfo(const QString& text);
    void handleStateChanged(int state) override;
    void handle_patchInChange(int);

private:
    mutable T48VTarget_zel7a m_hx;
};

class ZEL7A_WIDGETS_EXPORT C48VDial_zel7a : public CDial_zel7a {
    Q_OBJECT
    Q_PROPERTY(QString xtraInfo READ xtraInfo WRITE setXtraInfo)
public:
    C48VDial_zel7a(QWidget* parent, const char* name);
    ~C48VDial_zel7a() override;

    QString xtraInfo() const { return m_hx.m_xtraInfo; }
    void parseXtraInfo() const;
    short baseElement() const { return m_hx.m_baseElement; }
    short baseIndex() const { return m_hx.m_baseIndex; }
    bool hasTarget() const { return !m_hx.m_noTarget; }

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    void leaveMemAPI() override;
    TBoundTo writesTo() const override;
    int changeMemApiValue() override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setXtraInfo(const QString& text);
    void handle_patchInChange(int);

signals:
    void enabledUpdate(bool);

protected:
    void polish() override;
    void changeEvent(QEvent* event) override;

private:
    mutable T48VTarget_zel7a m_hx;
};
