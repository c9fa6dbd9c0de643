// The nine CSV files of names and patch lists the patch list imports and
// exports, and the question before an export replaces a file.
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace NSPatchList {

struct NameFile {
    const char* name;
    short section;    // the memory API's section kind
    unsigned maxSize; // bytes; an exported file has exactly this size
    bool names;       // its entries are names (the others patch lists)
};
// In the order both commands handle them.
inline constexpr NameFile kNameFiles[] = {
    {"InName.csv", 0, 489, true},    {"StName.csv", 1, 89, true},      {"FxName.csv", 2, 89, true},
    {"InPatch.csv", 4, 2591, false}, {"OutPatch.csv", 5, 1877, false}, {"MixName.csv", 18, 250, true},
    {"MtxName.csv", 19, 93, true},   {"StMName.csv", 20, 53, true},    {"DCAName.csv", 3, 90, true},
};
// The characters of a name the console stores.
inline constexpr int kNameWidth = 4;
inline constexpr int kNameFileCount = int(std::size(kNameFiles));

// The answers of the overwrite question.
enum OverwriteAnswer { kCancel = 0, kYes = 1, kYesToAll = 2, kNo = 3 };

class export_confirm : public QDialog {
    Q_OBJECT
public:
    export_confirm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    QLabel* pixmapLabel;
    QLabel* warning_text;
    QWidget* buttonFrame;
    QButtonGroup* buttonGroup;
    QPushButton* y_button;
    QPushButton* y2a_button;
    QPushButton* n_button;
    QPushButton* c_button;

public slots:
    virtual void languageChange();

protected:
    virtual void init();
};

} // namespace NSPatchList
