#include "platform/utilities/NS_Utilities.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

long InterlockedExchangeAdd(long* target, long delta) {
    return std::atomic_ref<long>(*target).fetch_add(delta, std::memory_order_acq_rel);
}

namespace NS_Utilities {

bool mainThreadRunning() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool liesWithin(const QObject* object, const QObject* root) {
    for (const QObject* o = object; o; o = o->parent())
        if (o == root)
            return true;
    return false;
}

void milisecondDelay(long ms) {
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

QString withIndefiniteArticle(const QString& noun) {
    const QString word = noun.section(QLatin1Char(' '), 0, 0);
    if (word.isEmpty())
        return noun;
    // A short word in capitals is spoken letter by letter ("HA"): the name of its first letter
    // decides; any other word by its first letter ("Input", "COMP").
    const bool spelt = word.size() <= 3 && word == word.toUpper() && word != word.toLower();
    const QString vowelSounds = spelt ? QStringLiteral("AEFHILMNORSX") : QStringLiteral("AEIOU");
    const bool an = vowelSounds.contains(word.at(0).toUpper());
    return (an ? QStringLiteral("an ") : QStringLiteral("a ")) + noun;
}

bool aborted(long code) {
    // The code may arrive as the unsigned 32-bit value or sign-extended from
    // a 32-bit result.
    constexpr long refused = 0x80000007L;
    constexpr long refusedSigned = static_cast<qint32>(0x80000007u);
    constexpr long userCancelled = 1223;
    return code == refused || code == refusedSigned || code == userCancelled;
}

bool cancelPopupWidgets() {
    if (!mainThreadRunning())
        return false;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    // Each close takes the top pop-up away; one that refuses to close ends
    // the loop instead of spinning on it.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            return false;
        if (QApplication::activePopupWidget() == popup)
            return false;
    }
    return true;
}

QImage applyGreyTransformation(const QPixmap& pixmap) {
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // chosen: half the pixel's grey: a disabled control reads darker
            // than at rest, on light and dark faces alike, and its legend
            // keeps its contrast to the face.
            const int grey = qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

int adjustFontSizeForMac(int pointSize) {
    // chosen: the forms' point sizes are used as they stand on this platform.
    return pointSize;
}

int modifierState() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    int bits = 0;
    if (held & Qt::ShiftModifier)
        bits |= ShiftButton;
    if (held & Qt::ControlModifier)
        bits |= ControlButton;
    if (held & Qt::AltModifier)
        bits |= AltButton;
    if (held & Qt::MetaModifier)
        bits |= MetaButton;
    return bits;
}

IConfirmUserAction::~IConfirmUserAction() = default;

} // namespace NS_Utilities
