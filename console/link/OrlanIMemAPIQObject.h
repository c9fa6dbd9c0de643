// The memory API's companion QObject: it carries the memory API's Qt signals
// and slots, watches mouse presses on bound widgets (undo snapshots,
// Control-click resets), runs the console-alive timer and is the editor
// document. It lives on the GUI thread; once detached from its memory API
// every slot does nothing.
#pragma once

#include "platform/utilities/TDocuSaveLoad_zel7a.h"

#include <QMap>
#include <QObject>
#include <QString>

class OrlanIMemAPI;
class QTimer;

class OrlanIMemAPIQObject : public QObject, public NS_Utilities::TDocuSaveLoad_zel7a {
    Q_OBJECT
public:
    explicit OrlanIMemAPIQObject(OrlanIMemAPI* api);
    ~OrlanIMemAPIQObject() override;

    OrlanIMemAPI* memAPI() const { return m_api; }
    bool detached() const { return m_detached; }
    // GUI thread only: cuts the link to the memory API and ends the timer.
    void detach();

    // (Re)starts the console-alive timer.
    void restartAliveTimer(int intervalMs);
    bool aliveTimerActive() const;

    // The console's names of its 12 libraries ("--------" until it tells).
    QString libraryName(int index) const { return m_libraryNames.value(index); }
    void setLibraryName(int index, const QString& name) { m_libraryNames[index] = name; }

    // The document.
    QString DSL_documentTitle() override;
    QString DSL_applicationName() override;
    long DSL_load(QWidget* parent, int kind) override;
    long DSL_loadFile(QWidget* parent, const QString& path, int kind) override;
    long DSL_closeDocument() override;
    void DSL_clearDocument(int kind) override;
    // The memory of a cleared document in place of the open one (the first step of a load): the
    // windows closed and refreshed, the worker and any synchronisation ended, a fresh memory
    // model. With documentToo the document's own state (path, name, modified mark) goes as well.
    // Not under the memory mutex.
    void clearMemory(int kind, bool documentToo);
    // The library files' question (as before a new or opened document).
    bool DSL_sessionCloseQuery(QWidget* parent) override;
    // Kinds 0 editor file, 1 console file, 2 editor stream (the stream slots); others 0x80000008.
    // A read checks the whole file before it changes anything; a console file's records the
    // memory refuses give the first refusal's code, and the rest is still loaded.
    long DSL_writeDocument(QDataStream& stream, int kind) override;
    long DSL_readDocument(QDataStream& stream, int kind) override;
    long DSL_loadTest(QDataStream& stream, int kind) override;

    // The console memory as an exchange stream; 0x80000008 when an entry could not be had.
    long writeConsoleMemory(QByteArray* out);
    // Loads a console memory stream checked whole first (0x80000008 when it is none). On trial
    // every record is written as the load writes it into a memory built fresh (makeFreshMemory),
    // nothing of the open show is touched, and the first refusal is the result.
    long readConsoleMemory(const QByteArray& bytes, bool onTrial = false);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void effectChanged();
    void onlineChanged(bool online);
    void frequentServiceEvent();
    void synchronized();
    void libAttrChanged(int library, int entry, int kind);
    void softVersionChanged();
    void editMenuChanged();

public slots:
    void toggleBlinkOnOffState();
    void consoleNotResponding();
    void doKillUndo(int);
    void doFrequencyChangedNotifications(int);
    void doReleaseSelf();
    void startSelectiveBulkReception();
    void confirmSync();
    // Asks the console for one parameter's value (a global module of the memory); the answer
    // comes in as any console message does. Nothing is asked while the link is not fully
    // online, or for an address outside the memory. GUI thread, without the memory mutex.
    void requestParam(int element, int parameter, int channel);

private:
    QWidget* workspaceParent() const;
    // The items of an editor file after its console memory, read as the load reads them and
    // checked by the host, nothing taken: 0 when the load would take them all.
    long checkEditorRest(QDataStream& stream, int kind);
    // Runs close once the library files' question allows it; the marks it let go come back when
    // close did not rebuild the memory after all.
    template <class Close> long closingSession(Close close);

    OrlanIMemAPI* m_api;
    QTimer* m_aliveTimer = nullptr;
    bool m_detached = false;
    QMap<int, QString> m_libraryNames;
};
