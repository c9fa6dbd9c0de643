#include "platform/utilities/CLayerHandler.h"

#include "platform/utilities/layerBase_zel7a.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

CLayerHandler::CLayerHandler(QObject* window) : QObject(window) {}

int CLayerHandler::fillLayerMenu(layerBase_zel7a* window, QMenu& menu) {
    if (!window)
        return 0;
    int layer = 0;
    // Sections are numbered to 31 at most: the mask has 32 bits.
    for (unsigned index = 0; index < 32; ++index, ++layer) {
        const char* name = window->layerName(&index);
        if (!name || index >= 32)
            break;
        // A layer without a name keeps its bit but has no entry to show.
        if (!*name)
            continue;
        QAction* action = menu.addAction(QString::fromUtf8(name));
        action->setCheckable(true);
        action->setChecked(!window->isLayerCollapsed(layer));
        action->setData(layer);
    }
    return layer;
}

void CLayerHandler::applyChoice(layerBase_zel7a* window, const QAction* chosen) {
    if (!window || !chosen || !chosen->data().isValid())
        return;
    // A checkable entry has already toggled: checked now means show.
    window->setLayerCollapsed(chosen->data().toInt(), !chosen->isChecked());
}

void CLayerHandler::executeLayerMenu(CLayerHandler* handler, layerBase_zel7a* window,
                                     const QPoint& position) {
    if (!handler || !window)
        return;
    QMenu menu;
    menu.setTitle(tr("Layers"));
    if (fillLayerMenu(window, menu) == 0 || menu.isEmpty())
        return;
    applyChoice(window, menu.exec(position));
}
