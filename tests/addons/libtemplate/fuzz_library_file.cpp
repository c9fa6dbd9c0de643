// The library file's reader on arbitrary bytes, for every library kind: the check read and the
// staged read of a file, over the console link's memory API made offline.

#include "addons/libtemplate/CLibTemplateFile.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/support/link/LinkMemAPI.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

namespace {

// Every box is answered at once.
class QuietPrompts : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon, QWidget*, const QString&, const QString&,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        return QMessageBox::Ok;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
};

struct Setting {
    Setting() : app(argc, argv), api(link_test::makeMemAPI()) { NS_Utilities::setUserPrompts(&prompts); }
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app;
    QuietPrompts prompts;
    link_test::MemAPIPtr api;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setting setting;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int kind = 0; kind < 12; ++kind) {
        CLibTemplateFile file;
        file.setMemAPI(setting.api.get());
        file.setLibraryKind(kind);
        file.readBytes(bytes, false);
        file.readBytes(bytes, true);
    }
    return 0;
}
