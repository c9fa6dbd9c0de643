// A column of state lamps in a channel strip (DCA and mute-group
// assignments, recall and mute safe). Drawn from two images of one size, all
// lamps off and all lamps on; each lamp is a horizontal band, copied from the
// on image while its bit is set. The bits come from the widget's own
// parameter and up to four further parameters named in xtraInfo.
//
// Lamp i has key k = i + o (o = 0 with 18 lamps, else 6): keys o..7 are
// bits of the own word, 8..15 bits of the first extra word, 16 and 17 bit 0
// of the second and third, 18 on bits of the fourth. The lamps are never
// written. Widgets of one name in one cache-server window share their
// settings.
#pragma once

#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/TCacheServer.h"

#include <QMap>
#include <QWidget>

class ZEL7A_WIDGETS_EXPORT CStateDisplayMulti_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QPixmap pixImgOnList READ getImgOnList WRITE setImgOnList)
    Q_PROPERTY(QPixmap pixImgOffList READ getImgOffList WRITE setImgOffList)
    Q_PROPERTY(int iTtlNumber READ getTtlNumber WRITE setTtlNumber)
    Q_PROPERTY(QString strItemGroups READ getItemGroups WRITE setItemGroups)
    Q_PROPERTY(QString strItemStarts READ getItemStarts WRITE setItemStarts)
    Q_PROPERTY(int iImageHeight READ getImageHeight WRITE setImageHeight)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QString xtraInfo READ xtraInfo WRITE setXtraInfo)
public:
    class ZEL7A_WIDGETS_EXPORT CStateDisplayMulti_PD : public TCachedData {
    public:
        ~CStateDisplayMulti_PD() override;
        QString itemGroups, itemStarts;
        QMap<int, int> groupStarts;
        int total = 0;
        QPixmap on, off;
        int imageHeight = 0;
        QString xtraInfo;
        IMemAPI::TAddressList ranges;
    };

    CStateDisplayMulti_zel7a(QWidget* parent, const char* name);
    ~CStateDisplayMulti_zel7a() override;

    QPixmap getImgOnList() const { return m_pd->on; }
    QPixmap getImgOffList() const { return m_pd->off; }
    int getTtlNumber() const { return m_pd->total; }
    QString getItemGroups() const { return m_pd->itemGroups; }
    QString getItemStarts() const { return m_pd->itemStarts; }
    int getImageHeight() const { return m_pd->imageHeight; }
    QString xtraInfo() const { return m_pd->xtraInfo; }
    CStateDisplayMulti_PD* privateData() const { return m_pd; }
    // The composed image (the off image with the lit bands).
    QPixmap composed() const { return m_composed; }
    // The y at which lamp i's band starts.
    int lampTop(int lamp) const;
    // Whether lamp i is lit by the words in memory now.
    bool lampLit(int lamp) const;

    void reCalc();
    void sortGroups();
    void parseXtraInfo();

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

public slots:
    void setImgOnList(const QPixmap& image);
    void setImgOffList(const QPixmap& image);
    void setTtlNumber(int n);
    void setItemGroups(const QString& text);
    void setItemStarts(const QString& text);
    void setImageHeight(int h);
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setXtraInfo(const QString& text);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The extra ranges' observer keys with the own channel.
    QList<quint32> extraKeys() const;
    int word(int range) const;

    CStateDisplayMulti_PD* m_pd;
    QPixmap m_composed;
    bool m_polished = false;
};
