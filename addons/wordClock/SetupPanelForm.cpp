/*
 * Creates the labels and pop-ups of the setup panels with a common look, and reads single
 * parameters for them. The widget given as parent owns the new controls through Qt's object tree,
 * so callers keep plain pointers and do not delete them.
 */
#include "addons/wordClock/SetupPanelForm.h"

#include "addons/common/StripForm.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QFont>
#include <QLabel>

namespace NSSetupPanel {

namespace {

const QColor kPanelText(Qt::white);
const QColor kPanelBack(30, 20, 49);

} // namespace

// The result does not tell a stored 0 from a failed read, so callers have to accept 0 as their
// fallback state. The three numbers are narrowed to short and must fit that range.
int readValue(IMemAPI* api, int module, int parameter, int channel) {
    long status = 0;
    const int value =
        api ? api->MAPI_getValue(short(module), short(parameter), short(channel), false, &status) : 0;
    return status == 0 ? value : 0;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& geometry, const char* family) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    NSStripForm::setColours(label, kPanelText, kPanelBack);
    label->setFont(QFont(QString::fromLatin1(family), 8));
    return label;
}

QLabel* makeTitle(QWidget* parent) {
    // makeLabel() applies the common panel colours first, so the title's own colours have to be
    // set after it.
    QLabel* title = makeLabel(parent, QStringLiteral("slotName"), kTitle, "Kestrine Big Font");
    NSStripForm::setColours(title, QColor(204, 204, 204), QColor(31, 32, 42));
    return title;
}

CPopup_zel7a* makePopup(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* popup = new CPopup_zel7a(parent, name.toLatin1().constData());
    popup->setGeometry(geometry);
    popup->setFont(QFont(QStringLiteral("Kestrine Dot Font 1"), 8));
    NSStripForm::setColours(popup, kPanelText, kPanelBack);
    popup->setButtonTextColor(kPanelText);
    popup->setUndoEnable(false);
    popup->setColumnsCount(1);
    popup->setLabelSizeToContents(true);
    return popup;
}

void setChoices(CPopup_zel7a* popup, const QString& choices) {
    popup->setText(QString());
    popup->setLabels(choices);
    QStringList groups;
    // Counts the labels just set, so setLabels() has to come first; OFF;16bit;20bit;24bit gives
    // the override 1;1;1;1.
    for (qsizetype i = 0; i < popup->labelList().size(); ++i)
        groups.append(QStringLiteral("1"));
    popup->setGroupOverride(groups.join(u';'));
}

} // namespace NSSetupPanel
