// The host's DCA group and mute group assign editors: one row per strip
// channel (inputs, mix buses, matrices, stereo outputs) and one column per
// group; a lit cell is a set bit of that channel's 8-bit group mask. Each
// row follows its mask through a notifier bound to the channel, and a click
// writes the changed mask (all dirty sets, sent to the console) after an
// undo snapshot. The DCA/mute group window embeds them as its two pages.
#pragma once

#include "host/HostEditors.h"
#include "platform/utilities/WindowScreen.h"

#include <QColor>
#include <QList>
#include <QWidget>

class CAssignGrid;
class CSimpleNotifier_zel7a;
using CSimpleNotifier = CSimpleNotifier_zel7a;
class IMemAPI;
class QLabel;

class CGroupAssignEditor : public NS_Utilities::OnEditorScreen<QWidget>, public CHostEditorExtensions {
    Q_OBJECT

public:
    enum class Kind { Dca, Mute };
    static constexpr int kGroups = 8;

    CGroupAssignEditor(CHostEditorAddOn* owner, Kind kind, QWidget* parent = nullptr);
    ~CGroupAssignEditor() override;

    // The group mask parameter of every strip channel.
    static QString namedAddress(Kind kind);

    long SetMemAPI(IMemAPI* memAPI) override;

    int rows() const;
    // The mask shown for a strip channel (-1: the channel has none).
    int mask(int row) const;
    // What a click on a cell does: flips that group of that channel.
    bool toggle(int row, int group);
    CAssignGrid* grid() const { return m_grid; }

private slots:
    void maskChanged(int value, CSimpleNotifier* notifier);

private:
    void unbind();
    bool hasMask(const CSimpleNotifier_zel7a* notifier) const;

    Kind m_kind;
    IMemAPI* m_api = nullptr;
    QList<CSimpleNotifier_zel7a*> m_notifiers;
    CAssignGrid* m_grid;
};

// The painted grid of an assign editor.
class CAssignGrid : public QWidget {
    Q_OBJECT

public:
    // chosen: the grid's measures (it fits a 578-pixel page with room).
    static constexpr int kRowHeight = 20;
    static constexpr int kLabelWidth = 64;
    static constexpr int kCellWidth = 40;

    CAssignGrid(const QColor& on, QWidget* parent = nullptr);

    // -1 in a row: the channel has no mask (drawn disabled).
    void setRows(const QList<int>& masks);
    void setMask(int row, int mask);
    int mask(int row) const { return row >= 0 && row < m_masks.size() ? m_masks[row] : -1; }
    int rows() const { return int(m_masks.size()); }
    // The cell at a point of the grid, or false.
    bool cellAt(const QPoint& point, int* row, int* group) const;
    QSize sizeHint() const override;

signals:
    void cellClicked(int row, int group);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<int> m_masks;
    QColor m_on;
};
