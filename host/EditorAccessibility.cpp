#include "host/EditorAccessibility.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QRect>

namespace NSEditorAccessibility {

namespace {

// A widget's interface while nobody listens: never valid, so Qt tells nothing of it. The
// stand-ins alive are linked, so that they can be dropped once someone listens.
class CUnheard final : public QAccessibleInterface {
public:
    explicit CUnheard(QObject* object) : m_object(object), m_next(s_first) {
        if (m_next)
            m_next->m_previous = this;
        s_first = this;
    }
    ~CUnheard() override {
        if (m_previous)
            m_previous->m_next = m_next;
        else
            s_first = m_next;
        if (m_next)
            m_next->m_previous = m_previous;
    }
    CUnheard(const CUnheard&) = delete;
    CUnheard& operator=(const CUnheard&) = delete;

    // Every stand-in out of Qt's cache (which deletes it), so that the next ask makes the real one.
    static void dropAll() {
        while (CUnheard* first = s_first) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(first));
            if (s_first == first)
                break; // not deleted: nothing more can be done for the rest
        }
    }

    bool isValid() const override { return false; }
    QObject* object() const override { return m_object; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override { return {}; }

private:
    QObject* m_object;
    CUnheard* m_next;
    CUnheard* m_previous = nullptr;
    static inline CUnheard* s_first = nullptr;
};

// What the platform last said through QAccessible::setActive: an assistive technology came or
// went.
class CListenerWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        m_active = active;
        if (active)
            CUnheard::dropAll();
    }
    bool active() const { return m_active; }

private:
    bool m_active = false;
};

CListenerWatch& listenerWatch() {
    static CListenerWatch watch;
    return watch;
}

// Qt tells an event to the platform, and to a handler installed for updates, only while the
// platform's accessibility is active, and it says when that turns on.
bool someoneListens() {
    return listenerWatch().active() || QAccessible::isActive();
}

QAccessibleInterface* unheardWhileNobodyListens(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || someoneListens())
        return nullptr;
    return new CUnheard(object);
}

} // namespace

void install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installActivationObserver(&listenerWatch());
    // The last factory installed is asked first, before Qt's own.
    QAccessible::installFactory(unheardWhileNobodyListens);
}

} // namespace NSEditorAccessibility
