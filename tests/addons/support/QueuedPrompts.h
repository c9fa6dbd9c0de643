// Answers the add-ons' boxes from a queue (then Ok, or No for a question, or
// a fallback the test sets), hands out the file names the test sets, and
// keeps what was asked as "caption|text" with the buttons offered.
#pragma once

#include "platform/utilities/UserPrompts.h"

#include <QList>
#include <QStringList>

namespace test_support {

class QueuedPrompts : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget*, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons offered,
                                        QMessageBox::StandardButton) override {
        boxes << caption + QLatin1Char('|') + text;
        buttons << offered;
        if (answers.isEmpty())
            return fallback != QMessageBox::NoButton ? fallback
                   : icon == QMessageBox::Question   ? QMessageBox::No
                                                     : QMessageBox::Ok;
        return answers.takeFirst();
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return openPath;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return savePath;
    }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }

    QStringList boxes;
    QList<QMessageBox::StandardButtons> buttons;
    QList<QMessageBox::StandardButton> answers;
    // The answer once the queue is empty (none: Ok, or No for a question).
    QMessageBox::StandardButton fallback = QMessageBox::NoButton;
    QString openPath;
    QString savePath;
};

} // namespace test_support
