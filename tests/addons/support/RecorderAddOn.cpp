// A test add-on that stands in for the selected-channel add-on (its class
// GUID, windows 1 and 2) and records how the strips open it: every window it
// creates logs "window <index> channel <n>" each time its "channel" property
// is set, which is what a strip's channel label does after the host opened
// the window. Read and clear the log with the functions of
// OpenerRecorder.h; built as a library of its own for the host's tests.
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

// 95304B36-33F5-4803-B8D7-8DFFC9E2C22B: the selected-channel add-on.
X_GUID_zel7a selectedChannelGuid() {
    return X_GUID_zel7a(0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B);
}

class RecorderWindow : public QWidget, public IEditorExtensions_zel7a {
public:
    RecorderWindow(IGenericEditorPluginInterface_zel7a* owner, int index) : m_owner(owner), m_index(index) {
        setObjectName(QStringLiteral("OpenerRecorderWindow%1").arg(index));
        setWindowTitle(QStringLiteral("Selected channel %1").arg(index));
        resize(160, 80);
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

class OpenerRecorderAddOn : public CAddOnFrame {
public:
    OpenerRecorderAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
        : CAddOnFrame("OpenerRecorderAddOn", nullptr, outer, factoryID, registerFactory) {}

    int GetWindowCount(long* status) override {
        if (status)
            *status = kAddOnOK;
        return 2;
    }
    QWidget* CreateWindow(int index, long* status) override {
        QWidget* window = index == 1 || index == 2 ? new RecorderWindow(this, index) : nullptr;
        if (window)
            window->setAttribute(Qt::WA_DeleteOnClose);
        if (status)
            *status = window ? kAddOnOK : kAddOnFailed;
        return window;
    }
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, long* status) override {
        return NSAddOnFrame::extensionsOf<RecorderWindow>(window, status);
    }

protected:
    // Windows without a menu entry: the strips open them by class GUID.
    void describeWindow(int index, EditorWindowDescriptor& record) override {
        record.classGuid = guidToCFUUIDBytes(selectedChannelGuid());
        NSAddOnFrame::setTitle(record, QStringLiteral("Selected channel %1").arg(index));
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

ZEL7A_ADDON_FACTORY(OpenerRecorderAddOn)
