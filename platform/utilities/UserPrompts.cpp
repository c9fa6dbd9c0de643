/*
 * Answers prompts with Qt's modal dialogs unless another implementation is installed. A caller
 * gets the implementation in force from userPrompts() and calls it through the interface, so both
 * kinds are used alike. The installed pointer is shared by the whole process, and no code here
 * deletes what it points to: an implementation must outlive its installation.
 */
#include "platform/utilities/UserPrompts.h"

#include <QFileDialog>
#include <QDialog>
#include <QProgressDialog>
#include <atomic>

namespace NS_Utilities {

namespace {

class QtPrompts final : public IUserPrompts {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override {
        QMessageBox box(icon, caption, text, buttons, parent);
        // NoButton leaves the choice of default button to QMessageBox.
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        const int answer = box.exec();
        // For a standard button, exec() returns the button's own enum value, so the cast recovers
        // it.
        return static_cast<QMessageBox::StandardButton>(answer);
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
    }

    QString existingDirectory(QWidget* parent, const QString& caption, const QString& folder) override {
        return QFileDialog::getExistingDirectory(parent, caption, folder);
    }
};

std::atomic<IUserPrompts*> s_installed{nullptr};

} // namespace

IUserPrompts::~IUserPrompts() = default;

int IUserPrompts::runDialog(QDialog& dialog) {
    return dialog.exec();
}

QProgressDialog* IUserPrompts::progressDialog(const QString& cancelText, int steps) {
    auto* dialog = new QProgressDialog(QString(), cancelText, 0, steps, nullptr,
                                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // With no parent to block, application modality is what keeps input from the other windows
    // while the steps run.
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

IUserPrompts& userPrompts() {
    static QtPrompts qtPrompts;
    IUserPrompts* installed = s_installed.load();
    return installed ? *installed : qtPrompts;
}

IUserPrompts* setUserPrompts(IUserPrompts* prompts) {
    // The swap is one atomic step; a null result means the Qt dialogs were in force, and passing
    // it back later restores them.
    return s_installed.exchange(prompts);
}

} // namespace NS_Utilities
