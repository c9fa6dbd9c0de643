// Where a drawing left ink, for the tests that check that a text reads whole in its box.
#pragma once

#include <QImage>
#include <QRect>

namespace test_support {

// The bounding rectangle of the pixels at least half covered, in the image's own pixels; empty
// when there are none. The image is premultiplied ARGB32, as the tests draw their texts.
inline QRect inkBounds(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) >= 128)
                ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

} // namespace test_support
