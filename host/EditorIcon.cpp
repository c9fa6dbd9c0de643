/*
 * Builds one icon from normal and double-density pictures on first use and makes it the
 * application's window icon. install gets it through editorIcon, so both work on the same shared
 * object.
 */
#include "host/EditorIcon.h"

#include "platform/utilities/NS_Utilities.h"

#include <QApplication>
#include <QPixmap>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initHostImages() {
    Q_INIT_RESOURCE(host_images);
}

namespace NSEditorIcon {

namespace {

// The sizes the manifest draws the mark at (tools/artgen/manifest/host.txt).
constexpr int kSizes[] = {16, 32, 64};

QIcon makeIcon() {
    initHostImages();
    QIcon icon;
    for (int size : kSizes) {
        const QString name = QStringLiteral(":/MimeSourceFactory_zel7a_host/zel7a_editor_icon_%1").arg(size);
        icon.addPixmap(QPixmap::fromImage(NS_Utilities::readPicture(name + QStringLiteral(".png"))));
        QImage twice = NS_Utilities::readPicture(name + QStringLiteral("@2x.png"));
        // Marks the picture as holding two pixels per logical pixel, so the 32 mark's @2x picture
        // still counts as a 32 icon. fromImage carries the ratio into the pixmap, so it is set
        // first.
        twice.setDevicePixelRatio(2);
        icon.addPixmap(QPixmap::fromImage(twice));
    }
    return icon;
}

} // namespace

const QIcon& editorIcon() {
    static const QIcon icon = makeIcon();
    return icon;
}

void install() {
    // Copies of a QIcon share its cache key, so a second call finds the icon in place.
    if (QApplication::windowIcon().cacheKey() != editorIcon().cacheKey())
        QApplication::setWindowIcon(editorIcon());
}

} // namespace NSEditorIcon
