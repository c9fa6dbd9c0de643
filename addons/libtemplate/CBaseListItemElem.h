// The cells of a library row: each serves one data column of its row, is bound to one or more
// lib_ properties of the row's slot object, turns their values into the column's text or
// picture and, on a double click, opens the list's editor that suits the value. Results come
// back through the row (setText, setValue) or the number editor's bridge. GUI thread only.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

class CBaseListItem;
class CListWidge_zel7a;
class CListWidgeItem_zel7a;
class IMemAPI;

class CBaseListItemElem {
public:
    CBaseListItemElem(int column, CBaseListItem* row, const QString& property);
    virtual ~CBaseListItemElem();
    CBaseListItemElem(const CBaseListItemElem&) = delete;
    CBaseListItemElem& operator=(const CBaseListItemElem&) = delete;

    virtual bool readInt(int& out);
    virtual bool readText(QString& out);
    virtual bool writeInt(const int& value);
    virtual bool writeText(const QString& text);
    virtual bool isText(bool selected) = 0;
    virtual QString text(bool selected);
    virtual QPixmap pixmap(bool selected);
    // rect: the cell in the list's viewport; pos: the pointer in the viewport. True asks the
    // list to repaint the row.
    virtual bool doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect,
                               IMemAPI* memApi, const QPoint& pos) = 0;
    virtual void setText(const QString& text);
    virtual void setValue(int value, int tag);
    virtual void parameterChanged(int value);
    virtual void setShown(bool on);

    int column() const { return m_column; }
    QString property() const { return m_property; }
    CBaseListItem* row() const { return m_row; }
    void setTableId(int id) { m_tableId = id; }
    int tableId() const { return m_tableId; }
    bool isShown() const { return m_shown; }
    // The number field (an id cell's number; the row's second column number).
    void setNumberField(int number) { m_number = number; }
    int numberField() const { return m_number; }

protected:
    // The named property of the row's slot object: null when absent or without an object.
    QVariant get(const QString& name) const;
    bool put(const QString& name, const QVariant& value);

    int m_column;
    QString m_property;
    CBaseListItem* m_row;
    QString m_displayText;
    int m_number = -1;
    int m_tableId = 0;
    bool m_shown = true;
};

// The entry number, formatted.
class CItemElemId : public CBaseListItemElem {
public:
    CItemElemId(int column, CBaseListItem* row, int number, const QString& property, const QString& format);
    void setNumber(int n);
    int number() const { return m_number; }
    // What the lists' one format, "%03d", makes of n; built, not formatted: a list makes a
    // thousand of them as it opens.
    static QString threeDigits(int n);
    bool isText(bool) override { return true; }
    QString text(bool) override { return m_text; }
    bool doubleClicked(CListWidgeItem_zel7a&, CListWidge_zel7a&, QRect&, IMemAPI*, const QPoint&) override {
        return false;
    }

private:
    QString m_text;
    QString m_format;
};

// A text property (title, comment), edited in place by name.
class CItemElemSring : public CBaseListItemElem {
public:
    CItemElemSring(int column, CBaseListItem* row, const QString& property, int maxLength,
                   const QString& substitute, const QString& match);
    bool readText(QString& out) override;
    bool isText(bool) override { return true; }
    bool doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect, IMemAPI* memApi,
                       const QPoint& pos) override;
    int maxLength() const { return m_maxLength; }

protected:
    QString m_substitute;
    QString m_match;
    int m_maxLength;
};

// The time stamp, "MM/dd/yyyy hh:mm:ss".
class CItemElemDate : public CItemElemSring {
public:
    CItemElemDate(int column, CBaseListItem* row, const QString& property);
    bool readText(QString& out) override;
    bool writeText(const QString& text) override;
    bool doubleClicked(CListWidgeItem_zel7a&, CListWidge_zel7a&, QRect&, IMemAPI*, const QPoint&) override {
        return false;
    }
};

// A number chosen from a value pop-up ("number;text" properties) shown by its text.
class CItemElemStringNo : public CItemElemSring {
public:
    CItemElemStringNo(int column, int expandColumn, int expandSubColumn, CBaseListItem* row,
                      const QString& properties, bool showBoth, const QString& substitute,
                      const QString& grouping);
    bool readInt(int& out) override;
    bool writeInt(const int& value) override;
    bool readText(QString& out) override;
    bool writeText(const QString&) override { return false; }
    bool doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect, IMemAPI* memApi,
                       const QPoint& pos) override;
    QString numberName() const;
    QString textName() const;

protected:
    bool m_showBoth;
    QString m_grouping;
    int m_expandColumn;
    int m_expandSubColumn;
};

// A patch link: its number, and while expanded the linked entry's title.
class CItemElemStringVariable : public CItemElemStringNo {
public:
    CItemElemStringVariable(int column, int expandColumn, int expandSubColumn, CBaseListItem* row,
                            const QString& properties, bool flag, const QString& text);
    bool readText(QString& out) override;
    virtual bool fetchText(QString& out, const QString& name);

private:
    bool m_expanded = false;
};

class CItemElemValue;

// Takes the number editor's result for its value cell.
class CItemElemValueBridge : public QObject {
    Q_OBJECT
public:
    explicit CItemElemValueBridge(CItemElemValue* owner) : m_owner(owner) {}

public slots:
    void acceptNum(double value);

private:
    CItemElemValue* m_owner;
};

// A decimal value typed in the number editor (the scene's program-change delay).
class CItemElemValue : public CItemElemSring {
public:
    CItemElemValue(int column, CBaseListItem* row, const QString& property, double minimum, double maximum,
                   int divisor, const QString& format);
    bool readText(QString& out) override;
    bool doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect, IMemAPI* memApi,
                       const QPoint& pos) override;
    CItemElemValueBridge* bridge() { return &m_bridge; }
    double currentValue() const { return m_current; }

private:
    friend class CItemElemValueBridge;
    bool enabled() const;

    double m_current = 0.0;
    CItemElemValueBridge m_bridge{this};
    double m_minimum;
    double m_maximum;
    int m_divisor;
    QString m_format;
};

// The scene's MIDI event: up to 20 big-endian 16-bit values, shown in hexadecimal.
class CItemElemMidi : public CItemElemSring {
public:
    enum { kSwitch = 256, kEncoderFader = 257, kNoOperation = 258, kEnd = 259, kMaxValues = 20 };
    CItemElemMidi(int column, CBaseListItem* row, const QString& property);
    bool readText(QString& out) override;
    bool doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect, IMemAPI* memApi,
                       const QPoint& pos) override;
    void setValue(int value, int tag) override;
    // The position (1-based) and value a click at x addresses in the text drawn from left.
    static void hitTest(const QString& text, const QFontMetrics& metrics, int left, int x, int* position,
                        int* selection);
};
