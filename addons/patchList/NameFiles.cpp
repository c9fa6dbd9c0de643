#include "addons/patchList/NameFiles.h"
#include "addons/patchList/PatchList.h"

#include "addons/common/StripForm.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/TDocuSaveLoad_zel7a.h"
#include "platform/utilities/UserPrompts.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>

#include <vector>

namespace NSPatchList {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool usableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && !info.isRelative() && info.exists();
}

} // namespace

// ---- the overwrite question

export_confirm::export_confirm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("export_confirm"));
    setModal(modal);
    auto* layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("export_confirmLayout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);

    pixmapLabel = new QLabel(this);
    pixmapLabel->setObjectName(QStringLiteral("pixmapLabel"));
    pixmapLabel->setPixmap(NSStripForm::image("orv3_ptch_warn.png"));
    pixmapLabel->setFixedSize(40, 39);
    pixmapLabel->setScaledContents(true);
    layout->addWidget(pixmapLabel, 0, 0);
    warning_text = new QLabel(this);
    warning_text->setObjectName(QStringLiteral("warning_text"));
    warning_text->setScaledContents(true);
    warning_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(warning_text, 0, 1);

    // A frame holds the keys; the group hands the clicked key's id to done.
    buttonFrame = new QWidget(this);
    buttonFrame->setObjectName(QStringLiteral("buttonFrame"));
    auto* row = new QHBoxLayout(buttonFrame);
    row->setContentsMargins(0, 0, 0, 0);
    buttonGroup = new QButtonGroup(this);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    auto key = [&](const char* objectName, int id) {
        auto* button = new QPushButton(buttonFrame);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setFixedSize(100, 20);
        button->setAutoDefault(true);
        button->setDefault(false);
        row->addWidget(button);
        buttonGroup->addButton(button, id);
        return button;
    };
    y_button = key("y_button", kYes);
    y2a_button = key("y2a_button", kYesToAll);
    n_button = key("n_button", kNo);
    c_button = key("c_button", kCancel);
    layout->addWidget(buttonFrame, 1, 0, 1, 2);
    connect(buttonGroup, &QButtonGroup::idClicked, this, &QDialog::done);

    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(534, 99)));
    init();
}

void export_confirm::languageChange() {
    setWindowTitle(tr("File already exists"));
    y_button->setText(tr("Yes"));
    y2a_button->setText(tr("Yes to All"));
    n_button->setText(tr("No"));
    c_button->setText(tr("Cancel"));
}

void export_confirm::init() {
    setFixedSize(size());
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// ---- the commands

QString PatchList::chooseFolder(bool import) {
    QString& own = import ? importFolder : exportFolder;
    const QString& other = import ? exportFolder : importFolder;
    const QString start = usableFolder(own)     ? own
                          : usableFolder(other) ? other
                                                : NS_Utilities::TDocuSaveLoad_zel7a::DSL_defaultWorkingDirectory();
    const QString caption = import ? tr("Choose a folder where CSV files are located.")
                                   : tr("Choose a folder where CSV files are saved.");
    const QString folder = NS_Utilities::userPrompts().existingDirectory(this, caption, start);
    if (folder.isNull())
        return folder;
    own = folder;
    return folder;
}

int PatchList::importNameFile(int, short tableIndex, const char* text, int length) {
    IMemAPI* api = memAPI();
    IMemAPIxtnd* extension = api ? api->MAPI_extension(nullptr) : nullptr;
    if (!extension || tableIndex < 0 || tableIndex >= kNameFileCount)
        return -1;
    return extension->MAPI_importNameList(kNameFiles[tableIndex].section, text, length) == 0 ? 0 : -1;
}

int PatchList::exportNameFile(int, short tableIndex, char* buffer, unsigned* length) {
    IMemAPI* api = memAPI();
    IMemAPIxtnd* extension = api ? api->MAPI_extension(nullptr) : nullptr;
    if (!extension || tableIndex < 0 || tableIndex >= kNameFileCount)
        return -1;
    return extension->MAPI_exportNameList(kNameFiles[tableIndex].section, buffer, length) == 0 ? 0 : -1;
}

void PatchList::importEvent() {
    const QString folder = chooseFolder(true);
    if (folder.isNull())
        return;
    for (int i = 0; i < kNameFileCount; ++i) {
        const NameFile& f = kNameFiles[i];
        const QString path = folder + QLatin1Char('/') + QLatin1String(f.name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A byte-order mark is not part of the text.
        QByteArray text = file.read(3);
        if (text != QByteArray(kByteOrderMark))
            text += file.read(qint64(f.maxSize) - text.size());
        else
            text = file.read(f.maxSize);
        if (!file.atEnd())
            qWarning().noquote() << "PatchList: only the first" << f.maxSize << "bytes of" << path << "are read";
        if (importNameFile(i, short(i), text.constData(), int(text.size())) != 0)
            qWarning().noquote() << "PatchList:" << path << "was refused";
    }
}

int PatchList::confirmOverwrite(const QString& folder, int fileIndex) {
    QPointer<export_confirm> dialog = new export_confirm(nullptr, nullptr, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Both place markers in one pass: a folder holding "%2" stays as it is.
    dialog->warning_text->setText(tr("The file %1/%2 already exists.\nDo you want to overwrite it?")
                                      .arg(folder, QLatin1String(kNameFiles[fileIndex].name)));
    const int result = NS_Utilities::userPrompts().runDialog(*dialog);
    if (dialog)
        dialog->deleteLater();
    return result;
}

int PatchList::writeNameFile(int fileIndex, QIODevice* device) {
    const NameFile& f = kNameFiles[fileIndex];
    std::vector<char> buffer(f.maxSize);
    unsigned length = f.maxSize;
    // A section the memory API refuses writes nothing.
    if (exportNameFile(fileIndex, short(fileIndex), buffer.data(), &length) != 0 || length > f.maxSize)
        return -1;
    return device->write(buffer.data(), qint64(length)) == qint64(length) ? 0 : -1;
}

void PatchList::exportEvent() {
    const QString folder = chooseFolder(false);
    if (folder.isNull())
        return;
    bool yesToAll = false;
    for (int i = 0; i < kNameFileCount; ++i) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(kNameFiles[i].name);
        if (QFileInfo::exists(path) && !yesToAll) {
            const int answer = confirmOverwrite(folder, i);
            if (answer == kCancel)
                return;
            if (answer == kNo)
                continue;
            yesToAll = answer == kYesToAll;
        }
        // The old file stays whole until the new one is complete.
        QSaveFile file(path);
        const bool saved = file.open(QIODevice::WriteOnly) && writeNameFile(i, &file) == 0 && file.commit();
        if (!saved) {
            file.cancelWriting();
            NS_Utilities::userPrompts().message(QMessageBox::Critical, this, tr("Patch List"),
                                                tr("Document \"%1\" not saved.").arg(path), QMessageBox::Ok,
                                                QMessageBox::Ok);
        }
    }
}

void PatchList::WriteNameHeader(const char* hesderPtr, const quint8 length, quint32* writePtr, char* dataBuffer) {
    // The header is copied from its start to the write position.
    const quint32 p = *writePtr;
    for (quint32 i = 0; i < length; ++i)
        dataBuffer[p + i] = hesderPtr[i];
    dataBuffer[p + length] = '\r';
    dataBuffer[p + length + 1] = '\n';
    *writePtr = p + length + 2;
}

} // namespace NSPatchList
