// A parameter-bound control that shows the current choice as one row of a
// combined image or as centred text, and offers every choice in a pull-down
// menu (CMenuObject) that opens under it.
//
// The items come from one ";"-separated list whose order is the
// parameter's order (item position i writes i + the parameter's minimum).
// With sorted set the menu shows them in ascending numeric order; two maps
// lead from menu index to item position and back. A check mark follows the
// current item unless wantCheck is cleared. A value without an item leaves
// the display as it was.
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <memory>

namespace NSControls {
class PendingTarget;
}

class ZEL7A_WIDGETS_EXPORT CMenuObject : public QMenu {
    Q_OBJECT
public:
    explicit CMenuObject(QWidget* owner);
    ~CMenuObject() override;

    // Opens the menu for owner, its top left at point.
    void popupFor(QWidget* owner, const QPoint& point);
    QWidget* owner() const { return m_owner; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_owner;
};

class ZEL7A_WIDGETS_EXPORT CPullDownMenu_zel7a : public QLabel, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(QString menuItemList READ menuItemList WRITE setMenuItemList)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(bool enableFocusRect READ focusRectEnabled WRITE setEnableFocusRect)
    Q_PROPERTY(bool sorted READ sorted WRITE setSorted)
    Q_PROPERTY(bool wantCheck READ wantCheck WRITE setWantCheck)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    CPullDownMenu_zel7a(QWidget* parent, const char* name);
    ~CPullDownMenu_zel7a() override;

    QPixmap combinedImage() const { return m_image; }
    QString menuItemList() const { return m_items.join(u';'); }
    int items() const { return int(m_items.size()); }
    int nSubImages() const { return m_nSubImages; }
    bool focusRectEnabled() const { return m_focusRect; }
    bool sorted() const { return m_sorted; }
    bool wantCheck() const { return m_wantCheck; }
    int selectedItem() const { return m_selectedItem; }
    int currentIndex() const { return m_current; }
    int valueOffset() const { return m_valueOffset; }
    CMenuObject* menu() const { return m_menu; }
    // The text shown in text mode (empty when none).
    QString shownText() const;

    int memapiToMenu(int value) const;
    int menuToMemapi(int index) const;
    void updateCheck(int index);
    void updateDimensions();
    // Opens the menu under the control.
    void popup();
    // s without surrounding white space, led by zeros up to 10 characters.
    static QString padWithZeros(const QString& text);
    void adjustParams() { setCurrentImage(0); }

    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setCombinedImage(const QPixmap& image);
    void setMenuItemList(const QString& text);
    void setnSubImages(int n);
    void setEnableFocusRect(bool on);
    void setCurrentImage(int index);
    void toggleImage();
    void indexChanged(int index);
    void setSorted(bool on) { m_sorted = on; }
    void setWantCheck(bool on);
    void incMenu();
    void decMenu();
    void changedTheMenu(int index);

signals:
    void valueChanged(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasImage() const { return m_image.width() > 0; }
    int rows() const { return qMax(1, m_nSubImages); }
    void writeIndex(int index);

    QPixmap m_image;
    QStringList m_items;
    QStringList m_sortedItems;
    int m_current = 0;
    int m_selectedItem = -1;
    CMenuObject* m_menu;
    int m_nSubImages = 1;
    bool m_focusRect = false;
    int m_valueOffset = 0;
    bool m_sorted = false;
    bool m_wantCheck = true;
    QMap<int, int> m_menuToMemory, m_memoryToMenu;
    // The open menu as its window's re-target sees it: its choices are for
    // the binding it opened on.
    std::unique_ptr<NSControls::PendingTarget> m_menuTarget;
};
