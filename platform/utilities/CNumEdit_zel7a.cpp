#include "platform/utilities/CNumEdit_zel7a.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace NS_Utilities {

CNumEdit_zel7a::CNumEdit_zel7a(QWidget* parent, const char* name) : QLineEdit(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    hide();
}

CNumEdit_zel7a::~CNumEdit_zel7a() = default;

double CNumEdit_zel7a::numberIn(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

QString CNumEdit_zel7a::safeFormat(const char* format) {
    // The format comes from a form or an add-on's hook and is handed to
    // printf with one double: only one floating-point conversion may stand in
    // it, so that no other argument is ever read.
    static const QRegularExpression one(QStringLiteral("^[^%]*%[-+ 0#]*\\d{0,2}(\\.\\d{1,2})?[fFeEgG][^%]*$"));
    const QString text = format ? QString::fromLatin1(format) : QString();
    QString withoutPercents = text;
    withoutPercents.remove(QStringLiteral("%%"));
    if (!text.isEmpty() && one.match(withoutPercents).hasMatch())
        return text;
    return QStringLiteral("%.1f");
}

QWidget* CNumEdit_zel7a::doEdit(const QString& text, const char* format) {
    m_start = numberIn(text);
    const QByteArray checked = safeFormat(format).toLatin1();
    setText(QString::asprintf(checked.constData(), m_start).trimmed());
    if (QWidget* over = parentWidget())
        setGeometry(over->rect());
    m_open = true;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return this;
}

void CNumEdit_zel7a::acceptInput() {
    if (!m_open)
        return;
    m_open = false;
    bool ok = false;
    double number = text().trimmed().toDouble(&ok);
    if (!ok)
        number = numberIn(text());
    hide();
    emit numberProposed(number);
    emit inputAccepted(number);
}

void CNumEdit_zel7a::abortInput() {
    if (!m_open)
        return;
    m_open = false;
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
