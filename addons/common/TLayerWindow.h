// The channel-strip window: a scrolling row of identical strips of class T,
// numbered, each bound to its own console channel, whose horizontal layers
// (source, +48V, gain, EQ, send blocks ...) the user shows or hides in every
// strip at once through the layer menu. The window also keeps its layer mask
// as private data for the host's workspace, and is the cache server of the
// images its strips' controls share (unless Cache is TNoCacheServer: then
// every control keeps its images to itself).
//
// What a strip class T provides:
//   - a constructor T(QWidget* parent, const char* name);
//   - CLayerData_zel7a* layerData(): its sections top to bottom, their names
//     and which of them are layers;
//   - bool modifyOverride(int section, bool visible, unsigned layerMask):
//     the last word on whether a section is shown;
//   - void setLayerNumber(int n): the strip shows its number;
//   - a QFrame among its descendants whose size is the strip's size.
#pragma once

#include "addons/common/WindowFlags.h"
#include "memapi/IMemAPI.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/CLayerData_zel7a.h"
#include "platform/utilities/CLayerHandler.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/TouchPan.h"
#include "platform/utilities/WindowScreen.h"
#include "platform/utilities/layerBase_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/TCacheServer.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>
#include <memory>

namespace NSLayerWindow {

inline unsigned layerBit(int n) {
    return 1u << (unsigned(n) % 32u);
}

} // namespace NSLayerWindow

// The row of strips inside the window's scroll area. Strips stand side by
// side from the left, each at its own width. The strips are built before the
// scroll area takes the row, on the editor's screen as the window is.
template <class T> class TStripGroup : public NS_Utilities::OnEditorScreen<QWidget> {
public:
    explicit TStripGroup(QWidget* parent = nullptr) : NS_Utilities::OnEditorScreen<QWidget>(parent) {}

    int count = 0;
    int stripHeight = 0;
    int stripWidth = 0;
    // Bit k set: the k-th layer section is shown.
    unsigned layerMask = 0xffffffffu;
    // Bit i set: section i is a layer.
    unsigned validMask = 0;
    T* firstStrip = nullptr;
    // Strips placed in the row so far.
    int placedStrips = 0;

    // The strips in child order (a type test that needs no meta-object of T).
    // A strip holds no strip: the walk stops at each one found rather than
    // testing every control of every strip, about a thousand per window,
    // each time the window binds or re-targets its strips.
    QList<T*> strips() const {
        QList<T*> out;
        collectStrips(*this, out);
        return out;
    }

    // Places the shown sections of every strip one under the other from the
    // top and hides the others; the group's maximum height becomes the
    // height of the last strip's shown sections.
    void relayout() {
        int y = 0;
        for (T* strip : strips()) {
            y = 0;
            int k = 0;
            bool compositePlaced = false;
            CLayerData_zel7a* data = strip->layerData();
            const int sections = data ? data->sectionCount() : 0;
            for (int i = 0; i < sections; ++i) {
                const bool valid = (validMask & NSLayerWindow::layerBit(i)) != 0;
                const bool wanted = valid ? (layerMask & NSLayerWindow::layerBit(k)) != 0 : true;
                const bool show = strip->modifyOverride(i, wanted, layerMask);
                QWidget* section = data->section(i);
                auto* composite = qobject_cast<CCompositeAux_zel7a*>(section);
                if (composite && composite->hasLayering()) {
                    // One composite holds several layers and is listed once
                    // per layer: it is placed at its first listing only.
                    if (!compositePlaced) {
                        composite->setLayerCollapsed(quint8((layerMask >> (unsigned(k) % 32u)) & 0xFFu));
                        composite->setLayerMoved(y);
                        y += composite->height();
                        compositePlaced = true;
                    }
                } else if (section) {
                    if (show) {
                        if (section->y() != y)
                            section->move(section->x(), y);
                        y += section->height();
                        section->show();
                    } else {
                        section->hide();
                    }
                }
                if (valid)
                    ++k;
            }
        }
        setMaximumHeight(y);
        resize(width(), y);
    }

private:
    // Only widgets hold widgets.
    static void collectStrips(const QObject& parent, QList<T*>& out) {
        for (QObject* child : parent.children()) {
            if (!child->isWidgetType())
                continue;
            if (T* strip = dynamic_cast<T*>(static_cast<QWidget*>(child)))
                out.append(strip);
            else
                collectStrips(*child, out);
        }
    }
};

// The cache base of a window whose controls share nothing.
struct TNoCacheServer {};

template <class T, class Cache = TCacheServer>
class TLayerWindow : public NS_Utilities::OnEditorScreen<QScrollArea>, public layerBase_zel7a, public Cache {
public:
    // flags: NSAddOnFrame::kDestructiveClose deletes the window as it closes.
    // The strips are numbered firstChannel, firstChannel + 1 ...
    TLayerWindow(QWidget* parent, const char* name, int flags, int count, const QString& caption,
                 int firstChannel)
        : NS_Utilities::OnEditorScreen<QScrollArea>(parent),
          layerBase_zel7a(name ? QString::fromUtf8(name) : QString()), m_firstChannel(firstChannel) {
        NSAddOnFrame::applyWindowFlags(this, flags);
        setWindowTitle(caption);
        setFrameStyle(QFrame::NoFrame);
        setWidgetResizable(false);
        m_group = new TStripGroup<T>;
        m_group->count = count;
        for (int i = 0; i < count; ++i)
            createStrip(m_group, nullptr, firstChannel + i);
        m_group->resize(m_group->stripWidth * count, m_group->stripHeight);
        setMaximumSize(m_group->stripWidth * count + 2, m_group->stripHeight + 2);
        resize(maximumSize());
        // The viewport takes the window's own size before the strips go in:
        // otherwise the scroll bars are worked out against Qt's default size
        // and a window painted before it is shown draws a scroll bar it does
        // not need.
        setViewportMargins(0, 0, 0, 0);
        setWidget(m_group);
        NS_Utilities::panFromViewportOnly(this);
        m_handler = new CLayerHandler(this);
    }

    // The strips go before the cache their controls share and the handler.
    ~TLayerWindow() override {
        delete takeWidget();
        m_group = nullptr;
        delete m_handler;
        m_handler = nullptr;
    }

    // A window opens showing all its strips, as far as its place allows.
    QSize sizeHint() const override { return maximumSize(); }

    // Lower than its strips, the window shows its vertical bar beside them: it may then be wider
    // by the bar, so that the bar takes no strip's room where its frame has room to give.
    void resizeEvent(QResizeEvent* event) override {
        NS_Utilities::OnEditorScreen<QScrollArea>::resizeEvent(event);
        if (!m_group)
            return;
        const bool barShown = verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                              m_group->height() > maximumViewportSize().height();
        setMaximumWidth(m_group->stripWidth * m_group->count + 2 +
                        (barShown ? verticalScrollBar()->sizeHint().width() : 0));
    }

    TStripGroup<T>* stripGroup() const { return m_group; }
    int firstChannel() const { return m_firstChannel; }

    void createStrip(TStripGroup<T>* group, QWidget* parentOverride, int n) {
        const QByteArray name = QByteArray("ChannelStrip") + QByteArray::number(n);
        T* strip = new T(parentOverride ? parentOverride : group, name.constData());
        if (group->stripHeight == 0 || group->stripWidth == 0) {
            if (QFrame* frame = strip->template findChild<QFrame*>()) {
                group->stripHeight = frame->geometry().height();
                group->stripWidth = frame->geometry().width();
            }
            group->firstStrip = strip;
            if (CLayerData_zel7a* data = strip->layerData())
                group->validMask = data->validMask();
        }
        if (!parentOverride)
            strip->move(group->placedStrips++ * group->stripWidth, 0);
        strip->setLayerNumber(n);
    }

    // Binds every strip-group descendant inheriting className (or those of
    // list) to its channel: firstChannel, then step further for each one.
    void attachStripsToMemAPI(IMemAPI* api, const char* className, int firstChannel, int step,
                              QObjectList* list = nullptr) {
        if (!api)
            return;
        QObjectList found;
        if (!list) {
            if (!m_group)
                return;
            for (QObject* object : m_group->template findChildren<QObject*>())
                if (object->inherits(className))
                    found.append(object);
            list = &found;
        }
        int channel = firstChannel;
        for (QObject* object : *list) {
            api->MAPI_bindChildProxies(object, short(channel));
            channel += step;
        }
    }

    // ---- layerBase_zel7a

    const char* layerName(unsigned* index) override {
        if (!m_group)
            return "";
        if (!m_group->firstStrip || !index)
            return nullptr;
        CLayerData_zel7a* data = m_group->firstStrip->layerData();
        if (!data)
            return nullptr;
        const unsigned sections = unsigned(data->sectionCount());
        if (m_group->validMask != 0)
            while (*index < sections && !(m_group->validMask & NSLayerWindow::layerBit(int(*index))))
                ++*index;
        if (*index >= sections)
            return nullptr;
        const char* name = data->name(int(*index));
        return name ? name : "";
    }
    bool isLayerCollapsed(int layer) override {
        return m_group && !(m_group->layerMask & NSLayerWindow::layerBit(layer));
    }
    bool isLayerValid(int section) override {
        return m_group && (m_group->validMask & NSLayerWindow::layerBit(section));
    }
    void setLayerCollapsed(int layer, bool collapse) override {
        if (!m_group)
            return;
        if (collapse)
            m_group->layerMask &= ~NSLayerWindow::layerBit(layer);
        else
            m_group->layerMask |= NSLayerWindow::layerBit(layer);
        m_group->relayout();
        fitHeight();
    }
    int stripCount() override { return m_group ? m_group->count : 0; }
    void setLayerMask(unsigned mask) override {
        // Strips without layer sections keep their whole height whatever
        // mask a saved workspace brings.
        if (!m_group || mask == m_group->layerMask || m_group->validMask == 0)
            return;
        m_group->layerMask = mask;
        m_group->relayout();
        setUpdatesEnabled(false);
        fitHeight();
        setUpdatesEnabled(true);
    }
    unsigned layerMask() override { return m_group ? m_group->layerMask : 0; }
    CLayerHandler* layerHandler() override { return m_handler; }

    // setLayerMask from any thread: off the GUI thread it is carried there.
    void setLayerMaskMarshalled(unsigned mask) {
        if (NS_Utilities::mainThreadRunning()) {
            setLayerMask(mask);
            return;
        }
        TMarshallEvent_zel7a::postTo(this, [mask](QObject* receiver) {
            if (auto* window = dynamic_cast<TLayerWindow<T, Cache>*>(receiver))
                window->setLayerMaskMarshalled(mask);
        });
    }

    // The window's private data is its layer mask; the windows forward
    // IPersistPrivateData_zel7a's two calls here.
    long layerPrivateData(QVariant* out) {
        if (!out)
            return 0x80000008L;
        *out = QVariant(uint(layerMask()));
        return 0;
    }
    long setLayerPrivateData(const QVariant* in) {
        if (!in)
            return 0x80000008L;
        setLayerMaskMarshalled(in->toUInt());
        return 0;
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!m_handler)
            return;
        setFocus();
        CLayerHandler::executeLayerMenu(m_handler, this, event->globalPos());
    }

private:
    void fitHeight() {
        setMaximumHeight(m_group->maximumHeight() + 2);
        resize(width(), maximumHeight());
    }

    TStripGroup<T>* m_group = nullptr;
    CLayerHandler* m_handler = nullptr;
    int m_firstChannel = 0;
};
