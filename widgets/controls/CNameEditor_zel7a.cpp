#include "widgets/controls/CNameEditor_zel7a.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

CNameEditor_zel7a::CNameEditor_zel7a(QWidget* parent, const char* name) : QLineEdit(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    m_validator = new QRegularExpressionValidator(QRegularExpression(allowedPattern()), this);
    setValidator(m_validator);
    connect(this, &QLineEdit::textChanged, this, &CNameEditor_zel7a::centreOnCharacters);
}

void CNameEditor_zel7a::centreOnCharacters() {
    // Names are padded with spaces to their full length. A centred name is
    // centred on its characters: the text area reaches past the right edge
    // by half the padding's width and starts inside the left edge by the
    // other half, so the padding ends outside the widget.
    int padding = 0;
    if (alignment() & Qt::AlignHCenter) {
        const QString shown = QLineEdit::text();
        qsizetype end = shown.size();
        while (end > 0 && shown.at(end - 1) == QLatin1Char(' '))
            --end;
        if (end > 0)
            padding = fontMetrics().horizontalAdvance(shown.mid(end));
    }
    if (padding == m_padding)
        return;
    m_padding = padding;
    setTextMargins(padding / 2, 0, -(padding - padding / 2), 0);
}

void CNameEditor_zel7a::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        centreOnCharacters();
}

CNameEditor_zel7a::~CNameEditor_zel7a() {
    setValidator(nullptr);
    delete m_validator;
}

QString CNameEditor_zel7a::allowedPattern() {
    // Letters, digits, the space and the punctuation the console's font
    // has; "+" to "." is a range (+ , - .). The double quote, the number sign
    // and the backslash are written as octal escapes. The space is the only
    // white space: a tab or a line break pasted or dropped into a name is
    // refused like any other character the console cannot show.
    return QStringLiteral("[A-Za-z0-9 /!$%&*+-.:;<=>?^_'`@()\\[\\]\\042\\043\\134]*");
}

QString CNameEditor_zel7a::trimmed(const QString& text, TrancateMode mode) {
    int first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    switch (mode) {
    case trancateLeft:
        return first < text.size() ? text.mid(first) : text;
    case trancateRight:
        return end > 0 ? text.left(end) : text;
    case trancateBoth:
        return text.trimmed();
    case trancateNone:
        break;
    }
    return text;
}

void CNameEditor_zel7a::setText(const QString& text) {
    QLineEdit::setText(trimmed(text, m_mode));
}

void CNameEditor_zel7a::setTrancateMode(int mode) {
    if (mode >= trancateNone && mode <= trancateBoth)
        m_mode = TrancateMode(mode);
}

void CNameEditor_zel7a::finishEditing() {
    m_editing = false;
    emit acceptEdit();
}

void CNameEditor_zel7a::forceAbort() {
    m_editing = false;
    emit abortEdit();
}

void CNameEditor_zel7a::endEdit(bool accepted) {
    m_editing = false;
    if (accepted)
        emit acceptEdit();
    else
        emit abortEdit();
    clearFocus();
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}

void CNameEditor_zel7a::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_editing)
            endEdit(false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_editing)
            endEdit(true);
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void CNameEditor_zel7a::focusInEvent(QFocusEvent* event) {
    m_editing = true;
    QLineEdit::focusInEvent(event);
}

void CNameEditor_zel7a::focusOutEvent(QFocusEvent* event) {
    const bool toOwnMenu =
        keepEditingDuringMenu && m_lastMenu &&
        (QApplication::focusWidget() == m_lastMenu || event->reason() == Qt::PopupFocusReason);
    if (!toOwnMenu && m_editing) {
        m_editing = false;
        emit acceptEdit();
    }
    QLineEdit::focusOutEvent(event);
}

QMenu* CNameEditor_zel7a::createPopupMenu() {
    m_lastMenu = createStandardContextMenu();
    return m_lastMenu;
}

void CNameEditor_zel7a::dropEvent(QDropEvent* event) {
    const QString dropped = event->mimeData() ? event->mimeData()->text() : QString();
    if (isReadOnly() || dropped.isNull()) {
        event->ignore();
        return;
    }
    // A name dropped on the field replaces the name, through the same checks
    // as typing and pasting (the validator and the length limit), and is an
    // edit confirmed as Return confirms it; a drop the checks refuse changes
    // nothing.
    event->acceptProposedAction();
    const QString before = text();
    selectAll();
    insert(dropped);
    if (text() == before)
        return;
    m_editing = false;
    emit acceptEdit();
}

void CNameEditor_zel7a::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createPopupMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
