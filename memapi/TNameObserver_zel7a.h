// Binds a line edit to a name kept in parameters, four 8-bit characters a
// parameter value, the first character in bits 31-24 and a zero byte ending
// the name: a short name is one parameter (4 characters), a long name four
// consecutive parameters (16 characters).
//
// What is being typed into the edit is the name of the address the edit
// showed: when the binding moves meanwhile (the window shows another
// channel, a patch points the field at another one), the edit closes as
// Escape closes it, its text dropped, and shows the name the binding holds
// now at once, so that no Return stores it where the binding points now.
#pragma once

#include "memapi/TMemProxy_zel7a.h"
#include "memapi/memapi_export.h"

#include <QObject>
#include <QString>

class ZEL7A_MEMAPI_EXPORT TNameObserver_zel7a : public QObject, public TMemProxy_zel7a {
    Q_OBJECT
public:
    // Null for a null edit; otherwise an observer made a child of the edit,
    // storing the name on returnPressed()/acceptEdit(), reloading it on
    // abortEdit() and showing it with the edit's setText(const QString&).
    static TNameObserver_zel7a* CreateAndConnect(QObject* lineEdit, const QString& namedAddress,
                                                 bool longName);

    // length: 4 for a short name, 16 for a long one. firstCharacter is 0:
    // the name always starts at the bound parameter.
    TNameObserver_zel7a(QObject* parent, QString namedAddress, int firstCharacter, int length);
    ~TNameObserver_zel7a() override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    void applyConnection(int channel) override;
    int wordCount() const { return m_words; }

    // The four characters of a name word as a parameter value: codes above
    // 255 become 0, characters beyond the text spaces.
    static qint32 packWord(const QString& text, int firstCharacter);

public slots:
    // Only a refresh (op 0) counts; on any thread it queues one update of
    // the edit, which re-reads the name on the GUI thread.
    void process(const quint8* data, int op, quint32 key) override;
    void setLongName(const QString& text);
    void setShortName(const QString& text);
    void setShortNameFromParent();
    void setLongNameFromParent();
    // Writes the name into memory (a short name only on a one-word
    // observer), then tells the edit what memory holds afterwards.
    void setName(bool isShort, const QString& text);
    QString getName() { return m_name; }
    void reloadValues();

signals:
    void nameChange(bool isShort, const QString& name);
    void nameChange(const QString& name);

private:
    // The name as memory holds it now.
    QString readName() const;
    void requestUpdate();
    void runUpdate();
    void storeNameFromParent(bool isShort);
    // Ends an edit in progress without storing it; the edit shows m_name.
    void dropTyping();

    quint8 m_words;
    long m_pending = 0;
    QString m_name;
    // Where the last bind put the binding.
    TBoundTo m_boundBefore;
};
