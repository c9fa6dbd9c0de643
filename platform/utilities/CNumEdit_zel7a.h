// The in-place number editor: a line edit laid over its parent that takes a
// typed number. Return confirms (numberProposed, then inputAccepted), Escape
// or leaving the field aborts (inputAborted with the number shown at the
// start). It is the one road of typed numbers into the controls: Return on a
// text that holds no finite number, or on the text the editor opened with,
// proposes nothing and closes as an abort.
//
// What is typed belongs to the target the editor was opened for: when that
// target goes (the window re-targets itself, the control's binding moves),
// abortWithin closes the editor and drops its text.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QLineEdit>

namespace NS_Utilities {

class ZEL7A_UTILITIES_EXPORT CNumEdit_zel7a : public QLineEdit {
    Q_OBJECT
public:
    CNumEdit_zel7a(QWidget* parent, const char* name);
    ~CNumEdit_zel7a() override;

    // Opens the editor over the parent with the number found at the start
    // of text, written with format (a printf conversion of one
    // floating-point number, such as "%.1f"; any other format is replaced by
    // "%.1f"). A text without a number there (such as "-∞dB" or "OFF") is
    // shown as it stands. Answers the edit widget.
    QWidget* doEdit(const QString& text, const char* format);
    // The finite number at the start of text ("-12.5dB" gives -12.5), in
    // number; false (number untouched) when text starts with none.
    static bool numberIn(const QString& text, double* number);
    // A typed number: the whole text is one finite number with a point as
    // decimal sign, optionally followed by a unit of letters ("-6.5",
    // "12 ms", "1e3Hz"). False for anything else: no digits, "nan", "inf",
    // numbers beyond the double range, a comma ("1,5"), further digits or
    // signs after the number.
    static bool typedNumber(const QString& text, double* number);
    // format when it is one plain floating-point conversion, else "%.1f".
    static QString safeFormat(const char* format);
    // Whether the editor is open now.
    bool isOpen() const { return m_open; }
    // GUI thread: whether any editor is open, and closing every open one
    // that is root or lies inside it as an abort, its text dropped.
    static bool anyOpen();
    static void abortWithin(const QObject* root);

public slots:
    void acceptInput();

signals:
    void numberProposed(double number);
    void inputAccepted(double number);
    void inputAborted(double number);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void abortInput();
    void setOpen(bool open);
    double m_start = 0;
    QString m_opened;
    bool m_open = false;
};

} // namespace NS_Utilities
