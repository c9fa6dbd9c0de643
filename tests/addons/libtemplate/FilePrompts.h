// The user's answers in the library windows' host tests.
#pragma once

#include "platform/utilities/UserPrompts.h"

#include <QList>
#include <QStringList>

namespace libtemplate_test {

// Answers boxes from a queue (Ok, or No for a question, once it is empty), hands out the file
// names the test sets, and keeps what was asked.
class FilePrompts : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget*, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        boxes << caption + QLatin1Char('|') + text;
        if (answers.isEmpty())
            return fallback != QMessageBox::NoButton ? fallback
                   : icon == QMessageBox::Question   ? QMessageBox::No
                                                     : QMessageBox::Ok;
        return answers.takeFirst();
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return openPath; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return savePath; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }

    QStringList boxes;
    QList<QMessageBox::StandardButton> answers;
    // The answer once the queue is empty (none: Ok, or No for a question).
    QMessageBox::StandardButton fallback = QMessageBox::NoButton;
    QString openPath;
    QString savePath;
};

} // namespace libtemplate_test
