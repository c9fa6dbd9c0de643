// Answers every question of the add-ons with one button and keeps what was
// asked: captions, texts, the buttons offered and the default.
#pragma once

#include "platform/utilities/UserPrompts.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace test_support {

class PromptAnswers : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList questions;
    QStringList captions;
    std::vector<QMessageBox::StandardButtons> buttons;
    std::vector<QMessageBox::StandardButton> defaults;
    std::vector<QWidget*> parents;

    QMessageBox::StandardButton message(QMessageBox::Icon, QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons offered,
                                        QMessageBox::StandardButton defaultButton) override {
        captions << caption;
        questions << text;
        buttons.push_back(offered);
        defaults.push_back(defaultButton);
        parents.push_back(parent);
        return answer;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
};

// The same, running what the test gives it (the console moves the window,
// the window closes) while the question is open, before it answers.
class AnswerAfter : public PromptAnswers {
public:
    std::function<void()> during;
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons offered,
                                        QMessageBox::StandardButton defaultButton) override {
        const auto answer = PromptAnswers::message(icon, parent, caption, text, offered, defaultButton);
        if (during)
            during();
        return answer;
    }
};

} // namespace test_support
