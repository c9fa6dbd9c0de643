// What a window shows, widget by widget, to hold a window that lived through a
// change against the same window opened after it: whether each widget shows
// and takes input, its value, text, list and range, the address it is bound
// to, and the picture of every curve and graph. Widgets are named by their
// path of object names (an unnamed one by its class and place among its
// siblings), so two windows built by the same code name theirs alike.
#pragma once

#include "memapi/TMemProxy_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CPullDownMenu_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

namespace window_snapshot {

// The classes whose picture is what they show: curves and graphs drawn from
// the memory's values. Meters are left out (their values are the console's
// levels of the moment).
inline bool drawsACurve(const QObject* object) {
    for (const char* name :
         {"CCompCurve_zel7a", "CGateCurve_zel7a", "CEqCurve_zel7a", "CGEQCurve_zel7a", "CReverbGraph_zel7a",
          "CSurround_zel7a", "CVEQGraph_zel7a", "CTimeDisplay_zel7a"})
        if (object->inherits(name))
            return true;
    return false;
}

inline bool showsLevels(const QObject* object) {
    return object->inherits("CMeter_zel7a") || object->inherits("CThresholdMeter_zel7a") ||
           object->inherits("CPixmapMeter_zel7a");
}

struct Shown {
    // Each field of each widget by "path field".
    QMap<QString, QString> fields;
    // The pictures of curves and graphs by path.
    QMap<QString, QImage> pictures;
};

// The name of object among its parent's children.
inline QString segmentOf(const QObject* object) {
    const QObject* parent = object->parent();
    const QString name = object->objectName();
    const char* className = object->metaObject()->className();
    int before = 0;
    if (parent)
        for (const QObject* sibling : parent->children()) {
            if (sibling == object)
                break;
            if (sibling->objectName() == name &&
                (!name.isEmpty() || sibling->metaObject()->className() == QByteArray(className)))
                ++before;
        }
    QString segment = name.isEmpty() ? QStringLiteral("<%1>").arg(QLatin1String(className)) : name;
    if (before > 0)
        segment += QStringLiteral("#%1").arg(before);
    return segment;
}

inline QString pathOf(const QObject* object, const QObject* window) {
    QStringList segments;
    for (const QObject* o = object; o && o != window; o = o->parent())
        segments.prepend(segmentOf(o));
    return segments.join(QLatin1Char('/'));
}

inline QString itemsOf(const QTreeWidget* tree) {
    QStringList rows;
    const std::function<void(const QTreeWidgetItem*, const QString&)> walk = [&](const QTreeWidgetItem* item,
                                                                                 const QString& indent) {
        QStringList cells;
        for (int c = 0; c < item->columnCount(); ++c)
            cells << item->text(c);
        rows << indent + cells.join(QLatin1Char('|'));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), indent + QLatin1Char(' '));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return rows.join(QLatin1Char(';'));
}

// The fields of one widget or bound object, into out.
inline void fieldsOf(QObject* object, QWidget* window, const QString& path, Shown& out) {
    const auto put = [&](const char* field, const QString& value) {
        out.fields.insert(path + QLatin1Char(' ') + QLatin1String(field), value);
    };
    auto* widget = qobject_cast<QWidget*>(object);
    // A bound object that is no widget goes with the widget it belongs to.
    QWidget* owner = widget ? widget : qobject_cast<QWidget*>(object->parent());
    const bool shown = owner && (owner == window || owner->isVisibleTo(window));
    if (widget)
        put("shown", shown ? QStringLiteral("yes") : QStringLiteral("no"));
    // What a hidden widget holds is nobody's to see.
    if (!shown)
        return;
    if (const auto* proxy = dynamic_cast<const TMemProxy_zel7a*>(object)) {
        const TMemProxy_zel7a::TBoundTo at = proxy->boundTo();
        put("bound", at.hasAddress()
                         ? QStringLiteral("%1/%2/%3").arg(at.element).arg(at.parameter).arg(at.channel)
                         : QStringLiteral("-"));
    }
    if (!widget)
        return;
    put("enabled", widget->isEnabled() ? QStringLiteral("yes") : QStringLiteral("no"));
    if (showsLevels(widget))
        return;
    const auto range = [&](qint64 low, qint64 high) {
        put("range", QStringLiteral("%1..%2").arg(low).arg(high));
    };
    if (auto* popup = qobject_cast<CPopup_zel7a*>(widget)) {
        put("value", QString::number(popup->currentSelection()));
        put("text", popup->text());
        put("list", popup->labels());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        put("text", button->text());
        if (button->isCheckable())
            put("value", button->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
        put("value", QString::number(slider->value()));
        range(slider->minimum(), slider->maximum());
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        put("value", QString::number(spin->value()));
        range(spin->minimum(), spin->maximum());
    } else if (auto* pullDown = qobject_cast<CPullDownMenu_zel7a*>(widget)) {
        put("value", QString::number(pullDown->currentIndex()));
        put("text", pullDown->text());
        put("list", pullDown->menuItemList());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        put("text", label->text());
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        put("text", edit->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        put("value", QString::number(combo->currentIndex()));
        put("list", items.join(QLatin1Char(';')));
    } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        put("list", itemsOf(tree));
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        put("list", items.join(QLatin1Char(';')));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        put("value", QString::number(tabs->currentIndex()));
    } else if (auto* stack = qobject_cast<QStackedWidget*>(widget)) {
        put("value", QString::number(stack->currentIndex()));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        put("text", group->title());
    } else if (auto* state = qobject_cast<StateDisplayWidget_zel7a*>(widget)) {
        put("value", QString::number(state->value()));
    }
    if (auto* textSlider = qobject_cast<CTextSlider_zel7a*>(widget))
        put("text", textSlider->valueText());
    if (const auto* ranged = dynamic_cast<const CRangeControl_zel7a*>(widget)) {
        put("value", QString::number(ranged->value()));
        range(ranged->minValue(), ranged->maxValue());
    }
    if (drawsACurve(widget)) {
        QImage picture(widget->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        widget->render(&picture);
        out.pictures.insert(path, picture);
        put("picture",
            QString::number(qHashBits(picture.constBits(), std::size_t(picture.sizeInBytes())), 16));
    }
}

// What window shows.
inline Shown shownBy(QWidget* window) {
    Shown out;
    fieldsOf(window, window, QStringLiteral("."), out);
    for (QObject* object : window->findChildren<QObject*>()) {
        // A bound object that is no widget (a knob of a graph, a notifier)
        // is named by its path as well; other helpers of Qt's are not.
        if (!object->isWidgetType() && !dynamic_cast<TMemProxy_zel7a*>(object))
            continue;
        fieldsOf(object, window, pathOf(object, window), out);
    }
    return out;
}

// An intended difference: the fields whose path and field name contain
// both parts (an empty part matches every one), with the reason.
struct Allowed {
    QString path;
    QString field;
    QString why;
};

// Every field in which lived and fresh differ ("path field: lived | fresh"),
// but the allowed ones.
inline QStringList differences(const Shown& lived, const Shown& fresh, const QList<Allowed>& allowed = {}) {
    QStringList keys = lived.fields.keys();
    for (const QString& key : fresh.fields.keys())
        if (!lived.fields.contains(key))
            keys << key;
    keys.sort();
    QStringList out;
    for (const QString& key : std::as_const(keys)) {
        const QString a = lived.fields.value(key, QStringLiteral("<none>"));
        const QString b = fresh.fields.value(key, QStringLiteral("<none>"));
        if (a == b)
            continue;
        const qsizetype space = key.lastIndexOf(QLatin1Char(' '));
        const QString path = key.left(space);
        const QString field = key.mid(space + 1);
        bool intended = false;
        for (const Allowed& allow : allowed)
            intended = intended || (path.contains(allow.path) && field.contains(allow.field));
        if (!intended)
            out << QStringLiteral("%1: %2 | %3").arg(key, a, b);
    }
    return out;
}

} // namespace window_snapshot
