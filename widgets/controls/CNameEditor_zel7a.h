// The one-line editor of names (channel, scene and library titles). It takes
// only the characters the console can show, trims white space as its mode
// says, and tells by acceptEdit() or abortEdit() how an edit ended:
//   - gaining the focus starts an edit;
//   - Return or Enter confirms it, Escape abandons it (both hand the focus
//     to the parent widget);
//   - losing the focus confirms it, unless keepEditingDuringMenu is set and
//     the focus went to the editor's own context menu;
//   - a name dropped on the editor replaces its text (checked as typed text
//     is) and is confirmed at once. Windows whose name fields take no drops
//     turn drops off.
#pragma once

#include "widgets/widgets_export.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>

class QRegularExpressionValidator;

class ZEL7A_WIDGETS_EXPORT CNameEditor_zel7a : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(TrancateMode trancateMode READ trancateMode WRITE setTrancateMode)
public:
    enum TrancateMode { trancateNone = 0, trancateLeft = 1, trancateRight = 2, trancateBoth = 3 };
    Q_ENUM(TrancateMode)

    CNameEditor_zel7a(QWidget* parent, const char* name);
    ~CNameEditor_zel7a() override;

    TrancateMode trancateMode() const { return m_mode; }
    bool isEditing() const { return m_editing; }
    // The pattern of the characters a name may hold.
    static QString allowedPattern();
    // text trimmed as mode says.
    static QString trimmed(const QString& text, TrancateMode mode);
    // The context menu made last (null when none is open).
    QMenu* lastContextMenu() const { return m_lastMenu; }

    // Set by an owner (the library list's in-place editor): a focus loss to
    // the editor's own context menu does not end the edit.
    bool keepEditingDuringMenu = false;

public slots:
    void forceAbort();
    void finishEditing();
    void setText(const QString& text);
    void setTrancateMode(CNameEditor_zel7a::TrancateMode mode) { m_mode = mode; }
    // The mode as the forms give it, 0 to 3 (others are ignored).
    void setTrancateMode(int mode);

signals:
    void abortEdit();
    void acceptEdit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The line edit's context menu, remembered as the last one.
    virtual QMenu* createPopupMenu();

private:
    void endEdit(bool accepted);
    void centreOnCharacters();

    QRegularExpressionValidator* m_validator;
    QPointer<QMenu> m_lastMenu;
    TrancateMode m_mode = trancateNone;
    bool m_editing = false;
    int m_padding = 0;
};
