#include "platform/utilities/CNumEdit_zel7a.h"

#include "platform/utilities/NS_Utilities.h"

#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace NS_Utilities {

namespace {

// The editors open now, GUI thread only: seldom more than one.
std::vector<CNumEdit_zel7a*>& openEditors() {
    static std::vector<CNumEdit_zel7a*> open;
    return open;
}

} // namespace

CNumEdit_zel7a::CNumEdit_zel7a(QWidget* parent, const char* name) : QLineEdit(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    hide();
}

CNumEdit_zel7a::~CNumEdit_zel7a() {
    setOpen(false);
}

void CNumEdit_zel7a::setOpen(bool open) {
    if (open == m_open)
        return;
    m_open = open;
    std::vector<CNumEdit_zel7a*>& editors = openEditors();
    if (open)
        editors.push_back(this);
    else
        std::erase(editors, this);
}

bool CNumEdit_zel7a::anyOpen() {
    return !openEditors().empty();
}

void CNumEdit_zel7a::abortWithin(const QObject* root) {
    if (!root)
        return;
    // Aborting runs the editors' signals: the list is read again each time.
    for (bool found = true; found;) {
        found = false;
        for (CNumEdit_zel7a* editor : openEditors()) {
            if (!liesWithin(editor, root))
                continue;
            editor->abortInput();
            editor->clear();
            found = true;
            break;
        }
    }
}

namespace {

// A decimal number with a point as decimal sign and an optional exponent. A
// comma is no decimal sign: "1,5" could as well be a thousands group, so it
// is refused rather than guessed.
const QString kNumber = QStringLiteral("[-+]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][-+]?\\d+)?");

bool finiteNumber(const QString& digits, double* number) {
    bool ok = false;
    const double x = QLocale::c().toDouble(digits, &ok);
    if (!ok || !std::isfinite(x))
        return false;
    *number = x;
    return true;
}

} // namespace

bool CNumEdit_zel7a::numberIn(const QString& text, double* number) {
    static const QRegularExpression leading(QStringLiteral("^\\s*(") + kNumber + QLatin1Char(')'));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() && finiteNumber(match.captured(1), number);
}

bool CNumEdit_zel7a::typedNumber(const QString& text, double* number) {
    static const QRegularExpression whole(QStringLiteral("^\\s*(") + kNumber +
                                          QStringLiteral(")\\s*[A-Za-z%]*\\s*$"));
    const QRegularExpressionMatch match = whole.match(text);
    return match.hasMatch() && finiteNumber(match.captured(1), number);
}

QString CNumEdit_zel7a::safeFormat(const char* format) {
    // The format comes from a form or an add-on's hook and is handed to
    // printf with one double: only one floating-point conversion may stand in
    // it, so that no other argument is ever read.
    static const QRegularExpression one(
        QStringLiteral("^[^%]*%[-+ 0#]*\\d{0,2}(\\.\\d{1,2})?[fFeEgG][^%]*$"));
    const QString text = format ? QString::fromLatin1(format) : QString();
    QString withoutPercents = text;
    withoutPercents.remove(QStringLiteral("%%"));
    if (!text.isEmpty() && one.match(withoutPercents).hasMatch())
        return text;
    return QStringLiteral("%.1f");
}

QWidget* CNumEdit_zel7a::doEdit(const QString& text, const char* format) {
    m_start = 0;
    if (numberIn(text, &m_start)) {
        const QByteArray checked = safeFormat(format).toLatin1();
        m_opened = QString::asprintf(checked.constData(), m_start).trimmed();
    } else {
        m_opened = text.trimmed();
    }
    setText(m_opened);
    if (QWidget* over = parentWidget())
        setGeometry(over->rect());
    setOpen(true);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return this;
}

void CNumEdit_zel7a::acceptInput() {
    if (!m_open)
        return;
    // Nothing is proposed for the text the editor opened with (the
    // control keeps its exact value) nor for a text that is no finite
    // number: the edit ends as an abort.
    double number = 0;
    if (text() == m_opened || !typedNumber(text(), &number)) {
        abortInput();
        return;
    }
    setOpen(false);
    hide();
    emit numberProposed(number);
    emit inputAccepted(number);
}

void CNumEdit_zel7a::abortInput() {
    if (!m_open)
        return;
    setOpen(false);
    hide();
    emit inputAborted(m_start);
}

void CNumEdit_zel7a::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        acceptInput();
        return;
    case Qt::Key_Escape:
        abortInput();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void CNumEdit_zel7a::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    abortInput();
}

} // namespace NS_Utilities
