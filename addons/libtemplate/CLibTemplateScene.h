// The scene list window: the scenes of a library file on the left ("FILE") and the console's
// scenes on the right ("INTERNAL DATA"). Each pane holds two paired lists, a fixed one with the
// number and title and a scrolling one with the scene's other columns; the two scroll together,
// and the fixed list hands Left and Right to the scrolling one. The scrolling lists' input,
// output and head-amplifier columns expand from a button in their header. The file pane keeps
// one library file object per list and brings their modified marks into step around every file
// operation. GUI thread only.
#pragma once

#include "addons/libtemplate/CLibTemplateFile.h"
#include "addons/libtemplate/CLibTemplateListItem.h"
#include "addons/libtemplate/LibTemplateFormParts.h"
#include "widgets/controls/CListWidge_zel7a.h"

#include <QWidget>

class CLabelDisplay_zel7a;
class COnOffButton_zel7a;
class IMemAPI;
class IMemAPIxtnd;
class QFrame;
class QGridLayout;
class QLabel;
class QSpacerItem;
class QSplitter;

// The columns the add-on gives the scene window's lists as it sets the window up.
namespace NSSceneSetup {
inline constexpr char kFixedTitles[] = "No.;TITLE";
inline constexpr char kScrollingTitles[] =
    " ; ;PROTECT;SEL.,RECALL;INPUT?INPUT PATCH LIBRARY;OUTPUT?OUTPUT PATCH LIBRARY;HA?HA LIBRARY;COMMENT;"
    "TIME STAMP;MIDI EVENT;TX;DELAY TIME;GPI OUT CONTROL,1:2:3:4:5:6:7:8:9:10:11:12;REMOTE TRANSPORT";
inline constexpr char kFixedSizes[] = "35.3;115.6";
inline constexpr char kScrollingSizes[] =
    "0;0;55.6;48.6;48.6?140.6:36.3;48.6?140.6:36.3;48.6?140.6:36.3;230.6;130.6;480.6;36.6;58.6:80.3;"
    "20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6;50.6:130.6";
} // namespace NSSceneSetup

class CLibTemplateScene : public CLibTemplateForm {
    Q_OBJECT
    // The modified mark as the main file object and the companion read it (the same mark).
    Q_PROPERTY(bool fileModified READ fileModified)
    Q_PROPERTY(bool companionModified READ companionModified)

public:
    CLibTemplateScene(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    ~CLibTemplateScene() override;

    virtual void setupFileNameFont();
    virtual void finishSetup();
    virtual COnOffButton_zel7a* createExpandButton(CListWidge_zel7a* list, int column);
    virtual void placeExpandButton(COnOffButton_zel7a* button, CListWidge_zel7a* list, int column);
    virtual IMemAPI* memAPI() { return nullptr; }

    CLibTemplateFile& mainFile() { return m_file; }
    CLibTemplateFile& companionFile() { return m_companion; }
    // The expand button of column 4, 5 or 6 of a scrolling list; null before finishSetup.
    COnOffButton_zel7a* expandButton(const CListWidge_zel7a* list, int column) const;

    bool fileModified() { return m_file.DSL_documentDirty(); }
    bool companionModified() { return m_companion.DSL_documentDirty(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

    QGridLayout* CLibTemplateSceneLayout;
    QFrame* frame8;
    CPairedListWidge_zel7a* cListFile;
    CPairedListWidge_zel7a* cListFile2;
    QFrame* frame7;
    CPairedListWidge_zel7a* cListInternal;
    CPairedListWidge_zel7a* cListInternal2;

public slots:
    virtual void goSetupWindow(IMemAPI* memAPI, const int kind, QString fixedTitles, QString scrollingTitles,
                               QString fixedSizes, QString scrollingSizes, bool flag, bool protect);
    virtual void fileInputPatchExpandToggled(bool on);
    virtual void fileOutputPatchExpandToggled(bool on);
    virtual void fileHAPatchExpandToggled(bool on);
    virtual void internalInputPatchExpandToggled(bool on);
    virtual void internalOutputPatchExpandToggled(bool on);
    virtual void internalHAPatchExpandToggled(bool on);
    void MainStoreEvent() override;
    void MainRecallEvent() override;
    void MainClearEvent() override;
    void MainUndoEvent() override;
    void MainProtectEvent() override;
    virtual void libAttrChanged(int kind, int entry, int event);
    virtual void libRecalled(int kind, int entry, int event);
    virtual void synchronized();
    virtual void languageChange();

protected:
    CListWidge_zel7a* consolePaneList() const override { return cListInternal; }
    void fileStep(FileStep step) override;

private:
    enum class Operation { Store, Recall, Protect };
    // The list with the keyboard focus, asked in the operation buttons' order; null for none.
    CListWidge_zel7a* focusedList() const;
    CLibTemplateFile* fileOf(const CListWidge_zel7a* list);
    void operate(Operation op);
    // The main file's mark after a clear or an undo: whether a scene is left in its list.
    void markWhileScenesLeft();
    void expand(CListWidge_zel7a* list, int column, bool on);
    void placeButtonsOf(CListWidge_zel7a* list, int fromColumn);

    CLibTemplateFile m_file;
    CLibTemplateFile m_companion;
    ConsoleListBinding m_console;
    ConsoleListBinding m_console2;
    QSpacerItem* m_fileSpacer = nullptr;
    QSpacerItem* m_internalSpacer = nullptr;
    // Columns 4, 5 and 6 of cListFile2, then of cListInternal2.
    COnOffButton_zel7a* m_expand[6] = {};
    IMemAPI* m_setupMemAPI = nullptr;
};
