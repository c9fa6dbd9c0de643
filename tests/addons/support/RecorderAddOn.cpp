// A test add-on that stands in for an add-on the window under test opens
// through the host by class GUID, and records how it was opened. The build
// makes one library per stand-in (zel7a_recorder_addon in CMakeLists.txt),
// each with these definitions:
//   ZEL7A_RECORDER_GUID      the class GUID as X_GUID_zel7a's arguments;
//   ZEL7A_RECORDER_WINDOWS   how many windows it offers;
//   ZEL7A_RECORDER_TITLE     the title its windows and records use;
//   ZEL7A_RECORDER_LOG_OPEN  1: every window logs "window <index>" when it
//                            is made (the library manager opened at a page);
//                            0: only the "channel" property is logged.
// Every window logs "window <index> channel <n>" each time its "channel"
// property is set, which is what a strip's channel label does after the host
// opened the window. Read and clear the log with the functions of
// OpenerRecorder.h.
#include "addons/common/CAddOnFrame.h"

#include <QDynamicPropertyChangeEvent>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace {

QStringList& records() {
    static QStringList log;
    return log;
}

X_GUID_zel7a recordedGuid() {
    return X_GUID_zel7a(ZEL7A_RECORDER_GUID);
}

QString title() {
    return QStringLiteral(ZEL7A_RECORDER_TITLE);
}

class RecorderWindow : public QWidget, public IEditorExtensions_zel7a {
public:
    RecorderWindow(IGenericEditorPluginInterface_zel7a* owner, int index) : m_owner(owner), m_index(index) {
        setObjectName(QStringLiteral("RecorderWindow%1").arg(index));
        setWindowTitle(QStringLiteral("%1 %2").arg(title()).arg(index));
        resize(160, 80);
        if (ZEL7A_RECORDER_LOG_OPEN)
            records().append(QStringLiteral("window %1").arg(index));
    }

    long GetPrivateData(QVariant* out) override { return out ? kAddOnOK : kAddOnFailed; }
    long SetPrivateData(const QVariant* in) override { return in ? kAddOnOK : kAddOnFailed; }
    long SetMemAPI(IMemAPI*) override { return kAddOnOK; }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override {
        return NSAddOnFrame::answerAddOn(m_owner, out);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "channel")
            records().append(
                QStringLiteral("window %1 channel %2").arg(m_index).arg(property("channel").toInt()));
        return QWidget::event(event);
    }

private:
    IGenericEditorPluginInterface_zel7a* m_owner;
    int m_index;
};

class RecorderAddOn : public CAddOnFrame {
public:
    RecorderAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
        : CAddOnFrame("RecorderAddOn", nullptr, outer, factoryID, registerFactory) {}

    int GetWindowCount(int* status) override {
        if (status)
            *status = kAddOnOK;
        return ZEL7A_RECORDER_WINDOWS;
    }
    QWidget* CreateWindow(int index, int* status) override {
        QWidget* window =
            index >= 1 && index <= ZEL7A_RECORDER_WINDOWS ? new RecorderWindow(this, index) : nullptr;
        if (window)
            window->setAttribute(Qt::WA_DeleteOnClose);
        if (status)
            *status = window ? kAddOnOK : kAddOnStatusFailed;
        return window;
    }
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override {
        return NSAddOnFrame::extensionsOf<RecorderWindow>(window, status);
    }

protected:
    // Windows without a menu entry: they are opened by class GUID.
    void describeWindow(int index, EditorWindowDescriptor& record) override {
        record.classGuid = guidToCFUUIDBytes(recordedGuid());
        NSAddOnFrame::setTitle(record, QStringLiteral("%1 %2").arg(title()).arg(index));
        record.order = 300;
        record.id = qint16(400 + index);
    }
};

} // namespace

extern "C" ZEL7A_ADDON_EXPORT const char* zel7a_opener_records() {
    static QByteArray text;
    text = records().join(QLatin1Char(';')).toUtf8();
    return text.constData();
}

extern "C" ZEL7A_ADDON_EXPORT void zel7a_opener_clear() {
    records().clear();
}

ZEL7A_ADDON_FACTORY(RecorderAddOn)
