// The send grid of the selected-channel window: one 41 x 84 cell per send
// (level dial over its value, send number, on and pre buttons) and a pair
// button beside the first cell of every pair. The window makes two grids, for
// sends 1 to 8 and 9 to 16, and collects the cells and pair buttons through
// the two signals in the order of the sends.
#pragma once

#include "platform/utilities/CGridLayout_zel7a.h"

class COnOffButton_zel7a;

namespace NSSelectedChannel {

class matrixLayout : public NS_Utilities::CGridLayout_zel7a {
    Q_OBJECT
public:
    // Cells first ... end - 1 at origin, columns a row, spacings between them.
    matrixLayout(QObject* parent, const QPoint* origin, int first, int end, int columns, int spacing1,
                 int spacing2);
    ~matrixLayout() override;

    // The pair button of send n, 15 x 15 at position on parent.
    COnOffButton_zel7a* createPairButton(QWidget* parent, int n, const QPoint& position);

signals:
    void pairCreated(QWidget* pairButton);
    void mixDialCreated(QWidget* cellFrame);

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int number, int index) override;
};

} // namespace NSSelectedChannel
