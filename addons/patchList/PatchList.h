// The patch list: the 64 input channels with their sources and the 43 output
// buses with the port each feeds, with the short names of all of them, on
// one fixed panel. Rows 0-63 are inputs, 64-106 outputs.
#pragma once

#include "platform/utilities/CGridLayout_zel7a.h"
#include "platform/utilities/WindowScreen.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
class COnOffButton_zel7a;
class CSearchablePopupWatch;
class IMemAPI;
class QFrame;
class QGridLayout;
class QIODevice;
class StateDisplayWidget_zel7a;

namespace NSPatchList {

// The bus code an output row writes into a port's source: 1-36 for the mix,
// matrix and stereo rows 64-99, 188-194 for rows 100-106 (TALKBACK 192, OSC
// 191); 0 outside.
int busCode(int row);
// The source number a searchable pop-up stands for on output row r: r, with
// rows 103 and 104 exchanged.
int outputSource(int row);

class RowPalettes;

// Builds the rows of one list frame, one column of 24 after the other.
class patchLayout : public NS_Utilities::CGridLayout_zel7a {
    Q_OBJECT
public:
    patchLayout(QObject* parent, int first, int end);
    ~patchLayout() override;

signals:
    void inPatchCreated(QWidget* frame);
    void outPatchCreated(QWidget* frame);

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int number, int index) override;

private:
    std::unique_ptr<RowPalettes> m_palettes;
};

class PatchList : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT
public:
    PatchList(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    ~PatchList() override;

    virtual IMemAPI* memAPI() { return nullptr; }
    // The overwrite question: an OverwriteAnswer.
    virtual int confirmOverwrite(const QString& folder, int fileIndex);
    // The export text of one file into device: 0, or -1 when the memory API
    // refuses the section or the device takes not all of it.
    virtual int writeNameFile(int fileIndex, QIODevice* device);

    // 0 when the memory API accepted or produced the text, else -1.
    int importNameFile(int fileIndex, short tableIndex, const char* text, int length);
    int exportNameFile(int fileIndex, short tableIndex, char* buffer, unsigned* length);

    const QList<QWidget*>& inputRowFrames() const { return inputRows; }
    const QList<QWidget*>& outputRowFrames() const { return outputRows; }

public slots:
    void inWidgetCreated(QWidget* frame);
    void outWidgetCreated(QWidget* frame);
    // Trims the input pop-ups; with a memory API gives every output row its
    // ports, its confirmation and its selection.
    void postInitialize();
    // Relabels the input rows from memory (the pair mode decides the order).
    // Ask for a folder, then read or write the nine files.
    void importEvent();
    void exportEvent();
    // The header at dataBuffer's write position, then CR LF; the position
    // moves past them.
    void WriteNameHeader(const char* hesderPtr, const quint8 length, quint32* writePtr, char* dataBuffer);
    void handle_VerticalChange(int value);
    void languageChange();

protected:
    QList<QWidget*> inputRows;
    QList<QWidget*> outputRows;
    QString importFolder;
    QString exportFolder;

    QGridLayout* PatchListLayout = nullptr;
    QFrame* Base = nullptr;
    QFrame* btnFrame = nullptr;
    COnOffButton_zel7a* importButton = nullptr;
    COnOffButton_zel7a* exportButton = nullptr;
    QFrame* inputFrame = nullptr;
    QFrame* outputFrame = nullptr;
    StateDisplayWidget_zel7a* dispVsc = nullptr;

private:
    void buildForm();
    // The command's folder, remembered; null when the user cancelled.
    QString chooseFolder(bool import);
    void createRowGrids();

    // Watches the port sources the output rows search, for all of them.
    CSearchablePopupWatch* m_outputWatch = nullptr;
};

} // namespace NSPatchList
