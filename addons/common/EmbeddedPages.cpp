#include "addons/common/EmbeddedPages.h"

#include "addons/common/CAddOnFrame.h"
#include "memapi/host/IClientServices.h"

#include <QGridLayout>
#include <QWidget>

namespace NSTabCommon {

EditorOpener hostOpener(IClientServices* host) {
    return [host](const CFUUIDBytes* classGuid, int windowIndex, QWidget** out) -> long {
        if (out)
            *out = nullptr;
        if (!host)
            return kAddOnFailed;
        return host->OpenEditor(classGuid, windowIndex, out, 0, 0);
    };
}

QWidget* fillPage(QWidget* page, const X_GUID_zel7a& editorClass, int windowIndex, const EditorOpener& open,
                  long* result) {
    long code = kAddOnFailed;
    QWidget* editor = nullptr;
    if (page && open) {
        const CFUUIDBytes classGuid = guidToCFUUIDBytes(editorClass);
        code = open(&classGuid, windowIndex, &editor);
    }
    if (result)
        *result = code;
    if (code != kAddOnOK || !editor)
        return nullptr;
    editor->setParent(page);
    editor->move(0, 0);
    editor->show();
    // A layout is made once: a second one on the same page is refused by Qt.
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    if (!grid) {
        grid = new QGridLayout(page);
        grid->setContentsMargins(0, 0, 0, 0);
    }
    grid->addWidget(editor, 0, 0);
    return editor;
}

} // namespace NSTabCommon
