#include "addons/common/EmbeddedPages.h"

#include "addons/common/CAddOnFrame.h"
#include "memapi/host/IClientServices.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPoint>
#include <QWidget>

namespace NSTabCommon {

namespace {

// Codes cross the interfaces as 32-bit words: failures are negative there,
// whatever the width of long.
bool notNegative(long code) {
    return qint32(quint32(code)) >= 0;
}

// Puts editor, already a child of page, into the page's one grid cell.
void layOut(QWidget* page, QWidget* editor) {
    // A layout is made once: a second one on the same page is refused by Qt.
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    if (!grid) {
        grid = new QGridLayout(page);
        grid->setContentsMargins(0, 0, 0, 0);
    }
    grid->addWidget(editor, 0, 0);
    // The editor takes the page's size now, and its scroll areas show or hide their bars for
    // it now: a page filled by a posted event would otherwise lay it out, and decide the bars,
    // on a later turn, after the window's next frame showed it at its own size and without them.
    grid->activate();
    for (QAbstractScrollArea* area : editor->findChildren<QAbstractScrollArea*>())
        QCoreApplication::sendPostedEvents(area, QEvent::MetaCall);
}

// The opener's window for the page, or null with its code in *code.
QWidget* openFor(QWidget* page, const X_GUID_zel7a& editorClass, int windowIndex, const EditorOpener& open,
                 long* code) {
    *code = kAddOnFailed;
    QWidget* editor = nullptr;
    if (page && open) {
        const CFUUIDBytes classGuid = guidToCFUUIDBytes(editorClass);
        *code = open(&classGuid, windowIndex, &editor);
    }
    return editor;
}

} // namespace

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
    QWidget* editor = openFor(page, editorClass, windowIndex, open, &code);
    if (result)
        *result = code;
    if (code != kAddOnOK || !editor)
        return nullptr;
    editor->setParent(page);
    editor->move(0, 0);
    editor->show();
    layOut(page, editor);
    return editor;
}

QWidget* fillPageThroughHost(QWidget* page, const X_GUID_zel7a& editorClass, int windowIndex,
                             IClientServices* host, long* result) {
    long code = kAddOnFailed;
    QWidget* editor = openFor(page, editorClass, windowIndex, hostOpener(host), &code);
    if (notNegative(code) && editor)
        code = host->EmbedEditor(editor, page, QPoint(0, 0), true);
    if (result)
        *result = code;
    if (!notNegative(code) || !editor)
        return nullptr;
    layOut(page, editor);
    return editor;
}

} // namespace NSTabCommon
