// The library operations of a list: Store, Recall, Clear, Protect, Undo and ClearAll, their
// buttons, guards and confirmations. Every step is a call of the row.
#include "widgets/controls/CListWidge_zel7a.h"

#include "memapi/IMemAPI.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QProgressDialog>
#include <algorithm>

namespace {

// The progress of a walk over the selected rows: watched like the list, so the walk ends before
// the next row once the list or the dialog is gone or the dialog was stopped. The dialog is made
// as the first row's operation runs, never before a question: being modal, it shows by itself a
// while after it is made, and over a question it would leave the question's buttons dead.
class Progress {
public:
    Progress(CListWidge_zel7a* list, int rows, bool shown) : m_list(list), m_rows(rows), m_shown(shown) {}
    // The dialog may have been deleted elsewhere already; the QPointer is null then, and deleting
    // null does nothing.
    ~Progress() { delete m_dialog.data(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool mayGoOn() const {
        if (m_list.isNull())
            return false;
        // A dialog not yet made lets the walk go on, while one that was made and has vanished ends
        // it. The pointer is null in both cases, so m_made tells them apart.
        return !m_shown || !m_made || (!m_dialog.isNull() && !m_dialog->wasCanceled());
    }
    // Before a question between two rows: the dialog shows now, beneath the question, rather
    // than by itself on top of it.
    void beforeQuestion() {
        if (!m_dialog.isNull() && !m_dialog->isVisible())
            m_dialog->show();
    }
    void step(const QString& label, int n) {
        if (m_shown && !m_made) {
            m_made = true;
            // The count is one more than the rows, so the steps stay below the end: 3 rows give 1,
            // 2 and 3, and only complete() goes to the maximum. By default a QProgressDialog
            // resets itself there, which must not happen while a row is still at work.
            m_dialog = NS_Utilities::userPrompts().progressDialog(QStringLiteral("Stop"), m_rows + 1);
        }
        if (m_dialog.isNull())
            return;
        m_dialog->setLabelText(label);
        // For a modal dialog Qt handles waiting events inside setValue, so a click on Stop is
        // taken in here and seen by the next mayGoOn.
        m_dialog->setValue(n);
    }
    void complete() {
        if (!m_dialog.isNull())
            m_dialog->setValue(m_dialog->maximum());
    }
    // Asked after questions and row operations, during which the list may be destroyed; on false
    // the caller must not touch the list's members again.
    bool listAlive() const { return !m_list.isNull(); }

private:
    QPointer<CListWidge_zel7a> m_list;
    QPointer<QProgressDialog> m_dialog;
    int m_rows;
    bool m_shown;
    bool m_made = false;
};

} // namespace

void CListWidge_zel7a::showError(const QString& caption, const QString& text) {
    NS_Utilities::userPrompts().message(QMessageBox::Critical, this, caption, text, QMessageBox::Ok,
                                        QMessageBox::Ok);
}

bool CListWidge_zel7a::askYesNo(const QString& text) {
    // No is the preset button, and whatever the prompt returns other than Yes counts as a refusal.
    return NS_Utilities::userPrompts().message(QMessageBox::Question, this, QStringLiteral("Confirmation"),
                                               text, QMessageBox::Yes | QMessageBox::No,
                                               QMessageBox::No) == QMessageBox::Yes;
}

// ---------------------------------------------------------------- buttons, guards, rules

namespace {
void attach(COnOffButton_zel7a*& member, COnOffButton_zel7a* button) {
    // An attached button stays disabled until slotSelectionChanged enables it. The button it
    // replaces is neither deleted nor changed, and null detaches.
    member = button;
    if (button != nullptr)
        button->setEnabled(false);
}
template <typename T> void replace(T*& member, T* value) {
    // The list owns the object and deletes the former one; setting the same pointer again must not
    // delete it. The destructor deletes each member separately, so one object must not be given to
    // two setters.
    if (member != value)
        delete member;
    member = value;
}
} // namespace

void CListWidge_zel7a::setStore(COnOffButton_zel7a* button) {
    attach(m_store, button);
}
void CListWidge_zel7a::setRecall(COnOffButton_zel7a* button) {
    attach(m_recall, button);
}
void CListWidge_zel7a::setClear(COnOffButton_zel7a* button) {
    attach(m_clear, button);
}
void CListWidge_zel7a::setUndo(COnOffButton_zel7a* button) {
    attach(m_undo, button);
}
void CListWidge_zel7a::setProtect(COnOffButton_zel7a* button) {
    attach(m_protect, button);
}
void CListWidge_zel7a::setStoreAllowPred(StoreAllowPred* guard) {
    replace(m_storeGuard, guard);
}
void CListWidge_zel7a::setClearAllowPred(ClearAllowPred* guard) {
    replace(m_clearGuard, guard);
}
void CListWidge_zel7a::setUndoAllowPred(UndoAllowPred* guard) {
    replace(m_undoGuard, guard);
}
void CListWidge_zel7a::setDragCopyAllowPred(OperationAllowPred* guard) {
    replace(m_dragCopyGuard, guard);
}
void CListWidge_zel7a::setDragMoveAllowPred(OperationAllowPred* guard) {
    replace(m_dragMoveGuard, guard);
}
void CListWidge_zel7a::setStoreButtonEnablePred(ButtonEnablePred* rule) {
    replace(m_storeRule, rule);
}
void CListWidge_zel7a::setRecallButtonEnablePred(ButtonEnablePred* rule) {
    replace(m_recallRule, rule);
}

void CListWidge_zel7a::disableAllButtons() {
    for (COnOffButton_zel7a* button : {m_store, m_recall, m_clear, m_undo, m_protect})
        if (button != nullptr)
            button->setEnabled(false);
}

bool CListWidge_zel7a::getPreference(int key, CListWidgeItem_zel7a* r) {
    // Without a row, an API, preferences or a value the answer is false, so Store and Recall then
    // go ahead without asking.
    IMemAPI* api = r != nullptr ? r->memAPI() : nullptr;
    IPrefsQuery* prefs = api != nullptr ? api->MAPI_prefs() : nullptr;
    if (prefs == nullptr)
        return false;
    const QVariant value = prefs->value(key);
    return !value.isNull() && value.toBool();
}

void CListWidge_zel7a::goClearAllUndo(bool withOpposite) {
    // The paired list is called with false so that it does not call back; two lists pointing at
    // each other would otherwise recurse without end.
    if (withOpposite && oppositeList != nullptr)
        oppositeList->goClearAllUndo(false);
    for (int i = 0; i < rowCount(); ++i)
        if (CListWidgeItem_zel7a* r = row(i))
            r->clearUndo();
}

bool CListWidge_zel7a::isUndoAvailable(bool withOpposite) {
    if (withOpposite && oppositeList != nullptr && oppositeList->isUndoAvailable(false))
        return true;
    // Of the rows that hold undo data (kept as they change), whether one shows now.
    return std::any_of(m_rowsWithUndo.begin(), m_rowsWithUndo.end(),
                       [this](CListWidgeItem_zel7a* r) { return r->treeWidget() == this && !r->isHidden(); });
}

void CListWidge_zel7a::slotSelectionChanged() {
    if (m_editing) {
        disableAllButtons();
        return;
    }
    // While m_bDoCentreSel is set, the buttons keep the state they had.
    if (m_bDoCentreSel)
        return;
    int selected = 0, readOnly = 0, protectedRows = 0, valid = 0;
    std::vector<CListWidgeItem_zel7a*> rows;
    for (CListWidgeItem_zel7a* r : collectSelected()) {
        ++selected;
        readOnly += r->isReadOnly() ? 1 : 0;
        protectedRows += r->isProtected() ? 1 : 0;
        valid += r->isValid() ? 1 : 0;
        rows.push_back(r);
    }
    if (m_store != nullptr) {
        // Validity is not asked for, so a slot without valid contents can be stored to. One
        // protected or read-only row in the selection is enough to disable the button.
        m_store->setEnabled(selected > 0 && protectedRows == 0 && readOnly == 0 &&
                            (m_storeRule == nullptr || m_storeRule->isEnabled(rows)));
        m_store->setChecked(false);
    }
    if (m_recall != nullptr) {
        // Valid rows are counted here, not selected ones: three selected rows of which one is
        // valid still enable the button, and Recall() picks that row.
        m_recall->setEnabled(valid == 1 && (m_recallRule == nullptr || m_recallRule->isEnabled(rows)) &&
                             m_recallAllowed);
        m_recall->setChecked(true);
    }
    if (m_clear != nullptr) {
        m_clear->setEnabled(protectedRows == 0 && readOnly == 0 && valid > 0);
        m_clear->setChecked(false);
    }
    if (m_undo != nullptr) {
        m_undo->setEnabled(isUndoAvailable(true));
        m_undo->setChecked(false);
    }
    if (m_protect != nullptr) {
        // With 3 valid rows and 2 read-only ones, 2 < 3 enables the button; with nothing selected,
        // 0 < 0 disables it.
        m_protect->setEnabled(readOnly < valid);
        // An empty selection would satisfy both equalities as 0 == 0, so selected > 0 is tested as
        // well.
        m_protect->setChecked(m_protect->isEnabled() && selected > 0 && valid == selected &&
                              protectedRows == selected);
    }
}

// ---------------------------------------------------------------- operations

void CListWidge_zel7a::Store() {
    const QList<CListWidgeItem_zel7a*> rows = collectSelected();
    if (m_storeGuard != nullptr) {
        QList<QTreeWidgetItem*> selection(rows.cbegin(), rows.cend());
        if (!m_storeGuard->isAllowed(selection))
            return;
    }
    // This comes after the guard, so a refused store leaves the undo data of both lists as it was.
    goClearAllUndo(true);
    Progress progress(this, int(rows.size()), true);
    // Painting is held back during the walk, and comes on again at the first question or, when
    // none was asked, after the loop.
    setUpdatesEnabled(false);
    bool asked = false;
    int n = 0;
    for (CListWidgeItem_zel7a* r : rows) {
        if (!progress.mayGoOn())
            break;
        ++n;
        if (getPreference(kPrefConfirmLibraryStore, r)) {
            if (!asked) {
                // The list has to paint itself while a question stands over it. Painting then
                // stays on for the rest of the walk, and asked tells the end that nothing is left
                // to turn on.
                setUpdatesEnabled(true);
                asked = true;
            }
            progress.beforeQuestion();
            const bool yes = askYesNo(
                QString::asprintf("Store to %s #%03d?", qPrintable(r->libraryName()), r->libSlotNumber()));
            if (!progress.listAlive())
                break;
            // No skips this slot only; the rows after it still get their turn.
            if (!yes)
                continue;
        }
        progress.step(QStringLiteral("Storing library slot #%1").arg(r->libSlotNumber()), n);
        // storing goes out before the attempt and stored only after a success, so a receiver
        // cannot count on the second following the first.
        emit storing(r);
        // An empty text means success. An error is shown, and the walk goes on with the next row.
        const QString text = r->store();
        if (!progress.listAlive())
            break;
        if (!text.isEmpty()) {
            showError(QStringLiteral("Error"), text);
        } else {
            repaintItem_Polymorphic(r);
            emit selectionChanged();
            emit stored(r);
        }
    }
    progress.complete();
    if (progress.listAlive()) {
        if (!asked) {
            setUpdatesEnabled(true);
            viewport()->update();
        }
        setFocus();
    }
}

void CListWidge_zel7a::Recall() {
    goClearAllUndo(true);
    // The Recall button stands for the one valid selected row: that row is recalled, not
    // whichever row happens to be selected first.
    CListWidgeItem_zel7a* target = nullptr;
    for (CListWidgeItem_zel7a* r : collectSelected())
        if (r->isValid()) {
            target = r;
            break;
        }
    if (target == nullptr)
        return;
    // No Progress watches the list here, so this pointer tells whether it outlived the question
    // and the recall.
    QPointer<CListWidge_zel7a> self(this);
    if (getPreference(kPrefConfirmLibraryRecall, target)) {
        const bool yes = askYesNo(QString::asprintf(
            "Recall from %s #%03d?", qPrintable(target->libraryName()), target->libSlotNumber()));
        if (!yes || self.isNull())
            return;
    }
    const QString text = target->recall();
    if (self.isNull())
        return;
    if (!text.isEmpty()) {
        showError(QStringLiteral("ZEL7A"), text);
    } else {
        repaintItem_Polymorphic(target);
        emit selectionChanged();
    }
}

void CListWidge_zel7a::walkRows(const QList<CListWidgeItem_zel7a*>& rows, const QString& label,
                                const std::function<bool(CListWidgeItem_zel7a*)>& applies,
                                const std::function<QString(CListWidgeItem_zel7a*)>& operation) {
    // A single row shows no progress.
    const bool several = rows.size() != 1;
    // For a single row no dialog is ever made, and the object serves only to watch the list.
    Progress progress(this, int(rows.size()), several);
    int n = 0;
    for (CListWidgeItem_zel7a* r : rows) {
        if (!progress.mayGoOn())
            break;
        ++n;
        // Shown before applies() is asked, so skipped rows move the bar on too and it keeps pace
        // with the selection.
        if (several)
            progress.step(label.arg(r->libSlotNumber()), n);
        if (!applies(r))
            continue;
        const QString text = operation(r);
        if (!progress.listAlive())
            break;
        // A failure is shown as a store's is, never passed over as a success.
        if (!text.isEmpty())
            showError(QStringLiteral("Error"), text);
        // Done after a failure as well, so the row and the listeners follow whatever state the
        // operation left.
        repaintItem_Polymorphic(r);
        emit selectionChanged();
    }
    if (several)
        progress.complete();
    if (progress.listAlive())
        setFocus();
}

void CListWidge_zel7a::Clear() {
    if (m_clearGuard != nullptr && !m_clearGuard->isAllowed())
        return;
    // Taken before the question, so the rows cleared are those selected when the command was
    // given.
    const QList<CListWidgeItem_zel7a*> rows = collectSelected();
    QPointer<CListWidge_zel7a> self(this);
    if (!askYesNo(QStringLiteral("Are you sure you want to clear selection?"))) {
        if (!self.isNull())
            setFocus();
        return;
    }
    if (self.isNull())
        return;
    goClearAllUndo(true);
    walkRows(
        rows, QStringLiteral("Clearing library slot #%1"),
        [](CListWidgeItem_zel7a* r) { return r->isValid() && !r->isProtected(); },
        [](CListWidgeItem_zel7a* r) { return r->clear(); });
}

void CListWidge_zel7a::Protect() {
    const QList<CListWidgeItem_zel7a*> rows = collectSelected();
    // Both start true and are lowered by the first row that contradicts them; invalid and
    // read-only rows have no say. One protected row beside two unprotected ones makes both false.
    bool allProtected = true, noneProtected = true;
    for (CListWidgeItem_zel7a* r : rows) {
        if (!r->isValid() || r->isReadOnly())
            continue;
        if (r->isProtected())
            noneProtected = false;
        else
            allProtected = false;
    }
    goClearAllUndo(true);
    const bool single = rows.size() == 1;
    walkRows(
        rows, QStringLiteral("Protecting library slot #%1"),
        [&](CListWidgeItem_zel7a* r) {
            // In a mixed selection only the unprotected rows are handed to protect(): with slot 1
            // protected and 2 and 3 not, 2 and 3 are. The flags are settled before the walk, so
            // they do not shift as rows are worked on.
            return r->isValid() && !r->isReadOnly() &&
                   (single || allProtected || noneProtected || !r->isProtected());
        },
        [](CListWidgeItem_zel7a* r) { return r->protect(); });
}

void CListWidge_zel7a::Undo(bool withOpposite) {
    // A refusal here stops both lists, while the paired list's own guard can stop only its own
    // part.
    if (m_undoGuard != nullptr && !m_undoGuard->isAllowed())
        return;
    if (withOpposite && oppositeList != nullptr)
        oppositeList->Undo(false);
    for (int i = 0; i < rowCount(); ++i)
        if (CListWidgeItem_zel7a* r = row(i); r != nullptr && !r->isHidden()) {
            r->undo();
            repaintItem_Polymorphic(r);
        }
    viewport()->update();
    // Only the outer call signals, so one undo over two lists gives one selectionChanged from this
    // list, after both are done.
    if (withOpposite)
        emit selectionChanged();
}

void CListWidge_zel7a::ClearAll() {
    // Works on the shown rows whatever the selection, with no question and no guard; hidden rows
    // are left as they are.
    for (int i = 0; i < rowCount(); ++i)
        if (CListWidgeItem_zel7a* r = row(i);
            r != nullptr && !r->isHidden() && r->isValid() && !r->isProtected())
            r->clear();
}
