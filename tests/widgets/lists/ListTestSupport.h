// Library lists over real library slots: rows that do what a library window's rows do, through
// the slot objects' lib_ properties that the console link's memory API makes
// (MAPI_libraryInfo), on a memory API made offline as the host makes it.
#pragma once

#include "console/libraries/COrlanLibInfo.h"
#include "console/libraries/LibraryTypes.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/support/link/LinkMemAPI.h"
#include "widgets/controls/CListWidge_zel7a.h"
#include "tests/support/Artefacts.h"

#include <QDir>
#include <functional>
#include <QHash>
#include <QProgressDialog>
#include <QStringList>
#include <gtest/gtest.h>

namespace list_test {

using test_support::artefact;

// One library slot. Column 0 its number, column 1 its title, column 2 "PROT" when protected.
// A filler row (slot -1 above the real rows, 10000 below) shows nothing.
class SlotRow : public CListWidgeItem_zel7a {
public:
    SlotRow(CListWidge_zel7a* list, IMemAPI* api, int library, int entry)
        : CListWidgeItem_zel7a(entry, list), m_api(api), m_entry(entry) {
        COrlanLibInfoBase* info = nullptr;
        // An entry outside 0 to 9999, or a null api, leaves info null, so rows made with -1 or
        // 10000 take the filler branch below and never reach the library.
        if (api != nullptr && entry >= 0 && entry < 10000)
            api->MAPI_libraryInfo(library, entry, &info, nullptr, 0, 0);
        m_slot = info;
        if (m_slot == nullptr)
            setFiller(true);
        else {
            // As a library window's row follows its slot's undo list.
            m_undoWatch = QObject::connect(info, &COrlanLibInfoBase::undoHeldChanged, list,
                                           [this](bool held) { setUndoHeld(held); });
            // The signal reports only later changes, so the state the slot already has is read
            // once here.
            setUndoHeld(info->lib_has_undo());
        }
        // The row joins the list only after its filler flag and undo state are set.
        list->insertItem(this);
    }
    // The connection's context object is the list, not the row, so it would outlive a deleted row
    // and call the lambda with a dangling this. For a filler the handle is empty and the
    // disconnect does nothing.
    ~SlotRow() override { QObject::disconnect(m_undoWatch); }

    QObject* slot() const { return m_slot; }
    QString title() { return get("lib_title").toString().trimmed(); }

    int compare(QTreeWidgetItem* other, int, bool) const override {
        // Orders by entry number whatever the column or direction asked: entry 12 against 15 gives
        // -3. The unchecked cast requires every item compared to be a SlotRow.
        return m_entry - static_cast<SlotRow*>(other)->m_entry;
    }
    int libSlotNumber() override { return m_entry; }
    void setSecondColumnNumber(int) override {}
    QString columnText(int column, bool) override {
        if (isFiller())
            return QString();
        switch (column) {
        case 0:
            // Pads to three digits, so entry 7 shows "007"; a four-digit entry is shown whole.
            return QString::asprintf("%03d", m_entry);
        case 1:
            return isValid() ? title() : QStringLiteral("-");
        case 2:
            return isProtected() ? QStringLiteral("PROT") : QString();
        default:
            return QString();
        }
    }
    QPixmap columnPixmap(int, bool) override { return QPixmap(); }
    bool getLibBuffer(QByteArray& buffer) override {
        // The caller's buffer is overwritten even when the result is false; a filler row gives an
        // empty array and so false.
        buffer = get("lib_buffer").toByteArray();
        return !buffer.isEmpty();
    }
    void setLibBuffer(const QByteArray& buffer) override { set("lib_buffer", buffer); }
    bool getLibBufferAll(QByteArray& buffer) override {
        ++bufferReads;
        buffer = get("lib_buffer_all").toByteArray();
        return !buffer.isEmpty();
    }
    void setLibBufferAll(const QByteArray& buffer) override {
        ++bufferWrites;
        set("lib_buffer_all", buffer);
    }
    bool getLibBufferPlugin(int, QByteArray&) override { return false; }
    void setLibBufferPlugin(int, const QByteArray&) override {}
    bool columnIsText(int, bool) override { return true; }
    // Only records the call; the slot is left unchanged.
    void setColumnValue(int column, int value, int tag) override { valuesSet.append({column, value, tag}); }
    void setColumnText(int column, const QString& text) override {
        // Counts calls for any column, though only column 1 reaches the slot.
        ++textsSet;
        if (column == 1)
            set("lib_title", text);
    }
    QString store() override {
        set("lib_store", true);
        // Writing the property carries out the action, and its outcome is then read from a second
        // property, so the order matters. An empty string means success, as fill() expects; a
        // filler row also returns an empty string, although nothing was stored.
        return get("lib_recallstoreerr").toString();
    }
    QString recall() override {
        ++recalls;
        set("lib_recall_lib", true);
        return get("lib_recallstoreerr").toString();
    }
    QString clear() override {
        set("lib_clear", true);
        return get("lib_recallstoreerr").toString();
    }
    void undo() override { set("lib_undo", true); }
    // A toggle: it writes the opposite of the protection state just read, so two calls in a row
    // ask for the starting state again.
    QString protect() override {
        set("lib_protect", !isProtected());
        return get("lib_recallstoreerr").toString();
    }
    bool isReadOnly() override { return get("lib_read_only").toBool(); }
    bool isProtected() override { return get("lib_protect").toBool(); }
    bool isValid() override { return get("lib_valid").toBool(); }
    bool hasUndo() override {
        ++undoAsks;
        // Asks the slot itself, not the state passed to setUndoHeld(), and counts each ask.
        return get("lib_has_undo").toBool();
    }
    IMemAPI* memAPI() override { return m_api; }
    void clearUndo() override { set("lib_clear_undo", true); }
    QString libraryName() override { return QStringLiteral("Gate Library"); }
    // What a library window's row does on a double click: opens an editor over the cell.
    bool cellDoubleClicked(int column, const QPoint& pos) override {
        // Calling an empty std::function throws, so a row without a handler reports the click as
        // not handled.
        return onDoubleClick ? onDoubleClick(column, pos) : false;
    }
    std::function<bool(int, const QPoint&)> onDoubleClick;

    struct Value {
        int column, value, tag;
    };
    QList<Value> valuesSet;
    int textsSet = 0;
    int recalls = 0;
    int bufferReads = 0;
    int bufferWrites = 0;
    int undoAsks = 0;

private:
    // Without a slot this gives an invalid QVariant, which converts to false, an empty string or
    // an empty array. That lets the callers above skip their own null checks.
    QVariant get(const char* name) const { return m_slot != nullptr ? m_slot->property(name) : QVariant(); }
    // Names are resolved at run time: a name the slot doesn't declare becomes a new dynamic
    // property in Qt instead of an error, so a misspelling goes unnoticed.
    void set(const char* name, const QVariant& value) {
        if (m_slot != nullptr)
            m_slot->setProperty(name, value);
    }
    IMemAPI* m_api;
    int m_entry;
    // Null for filler rows. The row neither deletes the slot nor notices its deletion, so the slot
    // object has to outlive any use of the row.
    QObject* m_slot = nullptr;
    QMetaObject::Connection m_undoWatch;
};

// Preferences as the host keeps them: numbered values.
class Prefs : public IPrefsQuery {
public:
    // A key that was never set gives an invalid QVariant.
    QVariant value(int key) override { return values.value(key); }
    long setValue(int key, const QVariant& v) override {
        values.insert(key, v);
        return 0;
    }
    long save(QDataStream*, int) override { return 0; }
    long load(QDataStream*, int) override { return 0; }
    QHash<int, QVariant> values;
};

// Answers every box from a queue (No once it is empty) and keeps what was asked.
class Prompts : public NS_Utilities::IUserPrompts {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        QMessageBox::StandardButton defaultButton;
    };
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget*, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton defaultButton) override {
        // Recorded before the answer is chosen, so boxes answered by default are kept too.
        boxes.append({icon, caption, text, defaultButton});
        // With the queue empty, only a question gets No; any other icon gets Ok.
        if (answers.isEmpty())
            return icon == QMessageBox::Question ? QMessageBox::No : QMessageBox::Ok;
        // Each box uses up one answer, plain notices included, so queue answers in the order the
        // boxes appear.
        return answers.takeFirst();
    }
    // An empty path is what Qt's own file dialogs return on cancel, so all three pickers act as
    // cancelled.
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    QProgressDialog* progressDialog(const QString& cancelText, int steps) override {
        auto* dialog = IUserPrompts::progressDialog(cancelText, steps);
        // The value is in milliseconds, nearly 17 minutes, which keeps the dialog from popping up
        // by itself during a test.
        dialog->setMinimumDuration(1000000);
        lastCancelText = cancelText;
        lastSteps = steps;
        ++dialogs;
        lastDialog = dialog;
        return dialog;
    }
    QStringList texts() const {
        QStringList list;
        for (const Box& b : boxes)
            list << b.text;
        return list;
    }
    QList<QMessageBox::StandardButton> answers;
    QList<Box> boxes;
    QString lastCancelText;
    int lastSteps = 0;
    int dialogs = 0;
    // Becomes null by itself once the dialog is deleted, so it can be checked after the operation
    // ends.
    QPointer<QProgressDialog> lastDialog;
};

// A memory API made as the host makes it, with its preferences, and a gate library list over
// entries that may be written (above the library's fixed read-only presets).
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        api = link_test::makeMemAPI();
        ASSERT_NE(api, nullptr);
        api->MAPI_associate(nullptr, &prefs, 0, nullptr);
        IMemAPI::TLibraryGeometry g;
        ASSERT_EQ(api->MAPI_libraryInfo(kLibraryGate, 0, nullptr, &g, 0, 0), 0);
        // The first entry past the fixed read-only ones: a maximum of 9 would give 10.
        firstFree = g.fixedReadOnlyMax + 1;
        // Makes room for fill() with up to 40 rows, which ends at firstFree + 39; larger counts
        // are not covered by this check.
        ASSERT_LT(firstFree + 40, int(g.lastEntry));
    }
    void TearDown() override {
        // The API was given a pointer to prefs, so that is replaced with null before the API is
        // released.
        api->MAPI_associate(nullptr, nullptr, 0, nullptr);
        api.reset();
    }

    // count rows over the entries from firstFree; the first `stored` hold titles "1", "2", ...
    std::vector<SlotRow*> fill(CListWidge_zel7a& list, int count, int stored) {
        std::vector<SlotRow*> rows;
        for (int i = 0; i < count; ++i) {
            auto* r = new SlotRow(&list, api.get(), kLibraryGate, firstFree + i);
            if (i < stored) {
                // The entry is stored first and titled afterwards, so the number is the title it
                // ends up with.
                EXPECT_EQ(r->store(), QString());
                r->setColumnText(1, QString::number(i + 1));
            } else if (r->isValid()) {
                // Empties entries past the stored ones, so fill(list, 5, 3) leaves titles "1",
                // "2", "3", "-", "-".
                r->clear();
            }
            // The store, title and clear steps above are setup, so their undo history and text
            // count are dropped before the test starts.
            r->clearUndo();
            r->textsSet = 0;
            rows.push_back(r);
        }
        return rows;
    }
    static QStringList titles(const std::vector<SlotRow*>& rows) {
        QStringList list;
        for (SlotRow* r : rows)
            list << (r->isValid() ? r->title() : QStringLiteral("-"));
        return list;
    }

    link_test::MemAPIPtr api;
    Prefs prefs;
    Prompts prompts;
    // Declared after prompts so that it is destroyed first, while the object it points to still
    // exists.
    NS_Utilities::ScopedUserPrompts installed{&prompts};
    int firstFree = 0;
};

} // namespace list_test
