#include "addons/about/About.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr QSize kAboutSize(655, 250);
// The labels lie on the darkened strips of the product picture that their
// own backgrounds repeat (the same points as the picture's cut-outs).
constexpr QRect kVersionGeometry(290, 168, 355, 33);
constexpr QRect kCopyrightGeometry(290, 205, 355, 26);

void styleLabel(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(153, 153, 153));
    label->setPalette(palette);
    label->setFont(QFont(QStringLiteral("Kestrine Dot Font 1"), 8));
    // chosen: a small inset so the text does not touch the strip's edge.
    label->setContentsMargins(6, 0, 6, 0);
}

} // namespace

About::About(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QDialog>(parent, flags) {
    setObjectName(QLatin1String(name ? name : "About"));
    setModal(modal);
    setMinimumSize(kAboutSize);
    setMaximumSize(kAboutSize);

    VersionTextLabel = new QLabel(this);
    VersionTextLabel->setObjectName(QStringLiteral("VersionTextLabel"));
    VersionTextLabel->setGeometry(kVersionGeometry);
    styleLabel(VersionTextLabel);

    CopyrightTextLabel = new QLabel(this);
    CopyrightTextLabel->setObjectName(QStringLiteral("CopyrightTextLabel"));
    CopyrightTextLabel->setGeometry(kCopyrightGeometry);
    styleLabel(CopyrightTextLabel);
    CopyrightTextLabel->setTextFormat(Qt::RichText);
    CopyrightTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CopyrightTextLabel->setWordWrap(true);

    languageChange();
    resize(kAboutSize.expandedTo(minimumSizeHint()));
}

void About::languageChange() {
    setWindowTitle(tr("About %1 Editor"));
    VersionTextLabel->setText(tr("Tarsel %1 Editor V%2"));
    // chosen: the wording of the notice; %1 takes the years.
    CopyrightTextLabel->setText(tr("Copyright &copy; %1 Tarsel.<br>All rights reserved."));
}

void About::mousePressEvent(QMouseEvent*) {
    close();
}
