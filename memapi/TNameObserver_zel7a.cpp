#include "memapi/TNameObserver_zel7a.h"

#include "memapi/MemAPIRef.h"
#include "memapi/MemAPITask_zel7a.h"
#include "memapi/MemberConnect.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <atomic>
#include <QLineEdit>
#include <QPointer>

namespace {

constexpr int kCharactersPerWord = 4;

// Connects a signal of the edit when it has one: a plain QLineEdit has no
// acceptEdit() or abortEdit().
void connectIfPresent(QObject* edit, const char* signal, QObject* receiver, const char* slot) {
    if (hasMember(edit, signal))
        connectMembers(edit, signal, receiver, slot);
}

} // namespace

TNameObserver_zel7a* TNameObserver_zel7a::CreateAndConnect(QObject* lineEdit, const QString& namedAddress,
                                                           bool longName) {
    if (!lineEdit)
        return nullptr;
    auto* observer = new TNameObserver_zel7a(lineEdit, namedAddress, 0, longName ? 16 : 4);
    const char* store = longName ? SLOT(setLongNameFromParent()) : SLOT(setShortNameFromParent());
    connectIfPresent(lineEdit, SIGNAL(returnPressed()), observer, store);
    connectIfPresent(lineEdit, SIGNAL(acceptEdit()), observer, store);
    connectIfPresent(lineEdit, SIGNAL(abortEdit()), observer, SLOT(reloadValues()));
    if (hasMember(lineEdit, SLOT(setText(QString))))
        connectMembers(observer, SIGNAL(nameChange(const QString&)), lineEdit, SLOT(setText(const QString&)));
    return observer;
}

TNameObserver_zel7a::TNameObserver_zel7a(QObject* parent, QString namedAddress, int, int length)
    : QObject(parent), m_words(quint8(length / kCharactersPerWord)) {
    setNamedAddress(namedAddress);
}

TNameObserver_zel7a::~TNameObserver_zel7a() {
    releaseBinding();
}

qint32 TNameObserver_zel7a::packWord(const QString& text, int firstCharacter) {
    quint32 word = 0;
    for (int i = firstCharacter; i < firstCharacter + kCharactersPerWord; ++i) {
        quint32 code = ' ';
        if (i < text.size())
            code = text.at(i).unicode() < 256 ? text.at(i).unicode() : 0;
        word = word << 8 | code;
    }
    return qint32(word);
}

QString TNameObserver_zel7a::readName() const {
    QString name;
    if (!m_memAPI || !memAPIReady())
        return name;
    for (int w = 0; w < m_words; ++w) {
        const auto word =
            quint32(m_memAPI->MAPI_getValue(element, short(parameter + w), channel, false, nullptr));
        for (int shift = 24; shift >= 0; shift -= 8) {
            const auto code = quint8(word >> shift);
            if (code == 0)
                return name;
            name.append(QChar(code));
        }
    }
    return name;
}

void TNameObserver_zel7a::requestUpdate() {
    if (InterlockedExchangeAdd(&m_pending, 1) != 0)
        return;
    // The update reads memory later: it skips a memory API that is gone by then.
    const MemAPIRef api(m_memAPI);
    const bool posted = TMarshallEvent_zel7a::postTo(this, [api](QObject* receiver) {
        auto* observer = static_cast<TNameObserver_zel7a*>(receiver);
        if (api.isNull() && observer->m_memAPI == api.raw())
            std::atomic_ref<long>(observer->m_pending).exchange(0);
        else
            observer->runUpdate();
    });
    // An update that could not be posted runs never: the next request posts again.
    if (!posted)
        std::atomic_ref<long>(m_pending).exchange(0);
}

void TNameObserver_zel7a::runUpdate() {
    if (std::atomic_ref<long>(m_pending).exchange(0) <= 0)
        return;
    m_name = readName();
    emit nameChange(m_words < 2, m_name);
    emit nameChange(m_name);
}

void TNameObserver_zel7a::process(const quint8*, int op, quint32) {
    if (op != kProcessRefresh || !memAPIReady() || !m_memAPI)
        return;
    requestUpdate();
}

void TNameObserver_zel7a::connectMemAPI() {
    if (!NS_Utilities::mainThreadRunning() || !memAPIReady() || !m_memAPI || !m_bound)
        return;
    for (int i = 0; i < m_words; ++i)
        m_memAPI->MAPI_registerObserver(this, observerKey(element, parameter + i, channel), nullptr);
    const QString name = readName();
    if (name != m_name)
        m_name = name;
    requestUpdate();
}

void TNameObserver_zel7a::disconnectMemAPI() {
    if (memAPIReady() && m_bound && m_memAPI)
        for (int i = 0; i < m_words; ++i)
            m_memAPI->MAPI_unregisterObserver(this, observerKey(element, parameter + i, channel));
    m_bound = false;
}

void TNameObserver_zel7a::applyConnection(int channel) {
    TMemProxy_zel7a::applyConnection(channel);
    const TBoundTo now = boundTo();
    // A first bind moves nothing anyone typed for.
    if (m_boundBefore.hasAddress() && now != m_boundBefore)
        dropTyping();
    m_boundBefore = now;
}

void TNameObserver_zel7a::dropTyping() {
    auto* edit = qobject_cast<QLineEdit*>(parent());
    if (!edit || !edit->hasFocus())
        return;
    // A name editor ends its edit as abandoned first, so that giving up the
    // focus does not confirm it.
    if (hasMember(edit, SLOT(forceAbort())))
        QMetaObject::invokeMethod(edit, "forceAbort", Qt::DirectConnection);
    // Straight to the edit: a bind blocks the observer's signals, and the
    // update it posts comes a turn later.
    QMetaObject::invokeMethod(edit, "setText", Qt::DirectConnection, Q_ARG(QString, m_name));
    edit->clearFocus();
    if (QWidget* parent = edit->parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}

void TNameObserver_zel7a::setLongName(const QString& text) {
    setName(false, text);
}
void TNameObserver_zel7a::setShortName(const QString& text) {
    setName(true, text);
}

void TNameObserver_zel7a::storeNameFromParent(bool isShort) {
    auto* edit = qobject_cast<QLineEdit*>(parent());
    if (!edit)
        return;
    setName(isShort, edit->text());
    edit->clearFocus();
}

void TNameObserver_zel7a::setShortNameFromParent() {
    storeNameFromParent(true);
}
void TNameObserver_zel7a::setLongNameFromParent() {
    storeNameFromParent(false);
}

void TNameObserver_zel7a::setName(bool isShort, const QString& text) {
    if (isShort && m_words != 1)
        return;
    if (text == m_name)
        return;
    m_name = text;
    if (m_memAPI && memAPIReady()) {
        m_memAPI->MAPI_lock(true);
        m_memAPI->MAPI_suspendNotifications(true);
        // A long name given to a one-word observer is cut to that word:
        // writing 16 characters there would overwrite the three parameters
        // after the name.
        const int words = isShort ? 1 : m_words;
        for (int w = 0; w < words; ++w)
            m_memAPI->MAPI_setValue(element, short(parameter + w), channel,
                                    packWord(text, w * kCharactersPerWord),
                                    m_memAPI->MAPI_dirtyMaskAll(nullptr), true);
        m_memAPI->MAPI_suspendNotifications(false);
        MemAPITask_zel7a* task = m_memAPI->MAPI_task(nullptr);
        if (task && !codeSaysYes(m_memAPI->MAPI_blocked()))
            task->alertProxy(element, parameter, channel);
        // Memory may refuse or pad what was asked: the edit shows what it holds.
        m_name = readName();
        m_memAPI->MAPI_lock(false);
    }
    emit nameChange(isShort, m_name);
    emit nameChange(m_name);
}

void TNameObserver_zel7a::reloadValues() {
    process(nullptr, kProcessRefresh, kProcessKeyObserver);
}
