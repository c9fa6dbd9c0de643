/*
 * Paints a test image whose cells differ in grey and reads the grey at the middle of a grabbed
 * widget, which shows a test the cell a control drew.
 */
#include "tests/widgets/controls/ControlsTestSupport.h"

#include <QPainter>

namespace controls_test {

QPixmap gridImage(QSize cell, int columns, int rows, qreal ratio) {
    QPixmap image(QSize(cell.width() * columns, cell.height() * rows) * ratio);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Greys stay distinct up to four columns: row 0 ends at 32, row 1 starts at 36.
            const int grey = r * 16 + c * 4 + 20;
            painter.fillRect(QRect(QPoint(c * cell.width(), r * cell.height()), cell),
                             QColor(grey, grey, grey));
        }
    }
    return image;
}

int centreGrey(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return qGray(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace controls_test
