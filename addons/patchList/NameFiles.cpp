#include "addons/patchList/NameFiles.h"
#include "addons/patchList/PatchList.h"

#include "addons/common/StripForm.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/TDocuSaveLoad_zel7a.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/CNameEditor_zel7a.h"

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
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace NSPatchList {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool usableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && !info.isRelative() && info.exists();
}

// Opens path for reading when it is a regular file. A named pipe would hold
// the window until something writes into it, and a device or a folder holds
// no list: each is opened without waiting and refused.
bool openRegularFile(QFile& file, const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
#endif
}

// The entry lines of a name file as the console stores names: one byte a
// character, of those a typed name may hold. The file is read as UTF-8 when
// it is valid UTF-8 (as spreadsheet programs write it), else a byte is a
// character. A name holding any other character is refused as a typed one is:
// its line is left out, so that its entry keeps the name it has, and the
// other lines go on.
QByteArray consoleNames(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    static const QRegularExpression typeable(
        QRegularExpression::anchoredPattern(CNameEditor_zel7a::allowedPattern()));
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = newline < 0 ? text.size() : newline + 1;
        const QStringView line = QStringView(text).mid(start, end - start);
        start = end;
        // An entry line: "_nn," and the name, after blanks the list may have.
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma > 0 && line.trimmed().startsWith(QLatin1Char('_'))) {
            QStringView name = line.mid(comma + 1);
            const qsizetype lineEnd = name.indexOf(QLatin1Char('\r'));
            name = name.left(lineEnd < 0 ? name.size() : lineEnd);
            if (name.endsWith(QLatin1Char('\n')))
                name.chop(1);
            if (!typeable.match(name.left(kNameWidth)).hasMatch())
                continue;
        }
        out += line.toLatin1();
    }
    return out;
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
    const QString start = usableFolder(own) ? own
                          : usableFolder(other)
                              ? other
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
        QFile file;
        if (!openRegularFile(file, path))
            continue;
        // A byte-order mark is not part of the text.
        QByteArray text = file.read(3);
        if (text != QByteArray(kByteOrderMark))
            text += file.read(qint64(f.maxSize) - text.size());
        else
            text = file.read(f.maxSize);
        if (!file.atEnd())
            qWarning().noquote() << "PatchList: only the first" << f.maxSize << "bytes of" << path
                                 << "are read";
        if (f.names)
            text = consoleNames(text);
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

void PatchList::WriteNameHeader(const char* hesderPtr, const quint8 length, quint32* writePtr,
                                char* dataBuffer) {
    // The header is copied from its start to the write position.
    const quint32 p = *writePtr;
    for (quint32 i = 0; i < length; ++i)
        dataBuffer[p + i] = hesderPtr[i];
    dataBuffer[p + length] = '\r';
    dataBuffer[p + length + 1] = '\n';
    *writePtr = p + length + 2;
}

} // namespace NSPatchList
