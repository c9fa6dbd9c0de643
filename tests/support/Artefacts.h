// What picture tests keep for a person to look at, and the scale they take
// pictures at.
#pragma once

#include <QApplication>
#include <QDir>
#include <QString>

namespace test_support {

// Where a test keeps a picture or file it took: ZEL7A_TEST_ARTIFACTS (the
// test command sets it), else the temporary folder.
inline QString artefact(const QString& name) {
    QString folder = qEnvironmentVariable("ZEL7A_TEST_ARTIFACTS");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// The device pixel ratio of the pictures: 2 in the runs at ratio 2, else 1.
inline int pictureScale() {
    return qApp->devicePixelRatio() > 1.5 ? 2 : 1;
}

} // namespace test_support
