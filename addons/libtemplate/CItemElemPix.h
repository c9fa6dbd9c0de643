// Picture cells: a state chosen from lib_ properties picks one strip image of the add-on's
// collection; the upper half of a strip serves normal rows, the lower half selected rows. The
// halves are cut once and kept in one cache for every list of the add-on.
#pragma once

#include "addons/libtemplate/CBaseListItemElem.h"

#include <QMap>
#include <QMutex>
#include <QStringList>

// One of several boolean properties ("None" stands for none true) selects the picture.
class CItemElemPix : public CBaseListItemElem {
public:
    CItemElemPix(int column, CBaseListItem* row, const QString& properties, bool clickable);
    void setImageNames(const QStringList& names) { m_imageNames = names; }
    const QStringList& imageNames() const { return m_imageNames; }
    int state() const { return m_state; }

    bool isText(bool) override { return false; }
    QPixmap pixmap(bool selected) override;
    bool doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect, IMemAPI* memApi,
                       const QPoint& pos) override;
    virtual void updateState();
    virtual void makePixmap(QPixmap& out, const QString& imageName, bool selected);

protected:
    void writeStateProperty(bool value);
    // Advances the state by one; any state at or above wrap becomes 0.
    void stepState(int wrap);

    int m_state = 0;
    QStringList m_imageNames;
    bool m_clickable;
};

// An on/off property whose "on" picture depends on a group property.
class CItemElemPixGroup : public CItemElemPix {
public:
    CItemElemPixGroup(int column, CBaseListItem* row, const QString& properties,
                      const QString& groupProperty);
    void makePixmap(QPixmap& out, const QString& imageName, bool selected) override;
    bool doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect, IMemAPI* memApi,
                       const QPoint& pos) override;

private:
    QString m_groupProperty;
};

// An integer property is the picture's index; a double click steps it.
class CItemElemPixNo : public CItemElemPix {
public:
    CItemElemPixNo(int column, CBaseListItem* row, const QString& property);
    void updateState() override;
    bool doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect, IMemAPI* memApi,
                       const QPoint& pos) override;
    bool writeState();
};

// The cut halves of the strip images, shared by every list of the add-on. One lock guards a
// whole lookup, cutting included.
class pixmapStripCache {
public:
    QPixmap lookup(const QString& imageName, bool selected);
    // Drops every picture (before the application object goes).
    void clear();
    int cutCount() const { return m_cuts; }
    int pictureCount();

private:
    QMutex m_lock;
    QMap<QString, int> m_ids;
    QMap<int, QPixmap> m_pictures;
    int m_cuts = 0;
};

pixmapStripCache& initPixmapStripCache();
QPixmap stripPixmap(const QString& imageName, bool selected);
// One half of a strip image, in the image's device pixels and device pixel ratio.
void cutStripPixmap(QPixmap& out, const QString& imageName, bool selected);
