// The one place where the editor's libraries ask the user something: message
// boxes, questions and file dialogs. The Qt dialogs answer by default; a test
// installs its own answers with setUserPrompts or ScopedUserPrompts.
// GUI thread only.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QMessageBox>
#include <QString>

class QDialog;
class QProgressDialog;
class QWidget;

namespace NS_Utilities {

class ZEL7A_UTILITIES_EXPORT IUserPrompts {
public:
    virtual ~IUserPrompts();

    // A message box or question; answers the button chosen (the escape
    // button when the box is closed).
    virtual QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent,
                                                const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    // File to open or to save to, empty when the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                                 const QString& filter) = 0;
    // Existing folder, empty when the user cancelled.
    virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& folder) = 0;
    // A modal progress dialog without parent and label text, with the cancel text given and
    // steps steps; the caller deletes it. Tests answer a dialog of their own to stop a walk.
    virtual QProgressDialog* progressDialog(const QString& cancelText, int steps);
    // Runs a window's own modal dialog and answers its result (exec by
    // default); tests answer it by clicking its keys.
    virtual int runDialog(QDialog& dialog);
};

// The prompts in force: the installed ones, else the Qt dialogs.
ZEL7A_UTILITIES_EXPORT IUserPrompts& userPrompts();
// Installs prompts (null restores the Qt dialogs); answers the ones replaced.
ZEL7A_UTILITIES_EXPORT IUserPrompts* setUserPrompts(IUserPrompts* prompts);

class ScopedUserPrompts {
public:
    explicit ScopedUserPrompts(IUserPrompts* prompts) : m_previous(setUserPrompts(prompts)) {}
    ~ScopedUserPrompts() { setUserPrompts(m_previous); }
    ScopedUserPrompts(const ScopedUserPrompts&) = delete;
    ScopedUserPrompts& operator=(const ScopedUserPrompts&) = delete;

private:
    IUserPrompts* m_previous;
};

} // namespace NS_Utilities
