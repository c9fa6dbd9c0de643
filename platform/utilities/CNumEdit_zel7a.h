// The in-place number editor: a line edit laid over its parent that takes a
// typed number. Return confirms (numberProposed, then inputAccepted), Escape
// or leaving the field aborts (inputAborted with the number shown at the
// start).
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QLineEdit>

namespace NS_Utilities {

class ZEL7A_UTILITIES_EXPORT CNumEdit_zel7a : public QLineEdit {
    Q_OBJECT
public:
    CNumEdit_zel7a(QWidget* parent, const char* name);
    ~CNumEdit_zel7a() override;

    // Opens the editor over the parent with the number found in text,
    // written with format (a printf conversion of one floating-point number,
    // such as "%.1f"; any other format is replaced by "%.1f"). Answers the
    // edit widget.
    QWidget* doEdit(const QString& text, const char* format);
    // The number at the start of text ("-12.5dB" gives -12.5); 0 when none.
    static double numberIn(const QString& text);
    // format when it is one plain floating-point conversion, else "%.1f".
    static QString safeFormat(const char* format);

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
    double m_start = 0;
    bool m_open = false;
};

} // namespace NS_Utilities
