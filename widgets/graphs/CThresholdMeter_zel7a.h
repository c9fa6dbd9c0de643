// Two meters that show a console meter point as one picture out of a strip
// of pictures (a combined image), both fed like the level meter
// (MAPI_reqMeterData, four bytes per delivery) and reset by the memory API's
// online signal.
//
// CThresholdMeter_zel7a: the state of a dynamics processor: off, below or
// above a threshold level (fixed-level mode, the gate lamp), or how many
// steps of a console meter ladder the level is below (ladder mode, the
// compressor's gain-reduction lamps). It follows an on/off state parameter
// and a threshold parameter through notifiers; the threshold only makes it
// look again.
//
// CPixmapMeter_zel7a: one sub-image per level range, the ranges from a
// console meter table or a list of hexadecimal bounds.
//
// process() may run on any thread: it stores the level (atomics) and posts
// one refresh; everything visible happens on the GUI thread.
#pragma once

#include "widgets/controls/ControlsCommon.h"
#include "widgets/graphs/GraphsCommon.h"

#include <QVector>
#include <QWidget>
#include <atomic>

class CSimpleNotifier_zel7a;

class ZEL7A_WIDGETS_EXPORT CThresholdMeter_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QString stateNamedAddress READ stateNamedAddress WRITE setStateNamedAddress)
    Q_PROPERTY(QString thresholdNamedAddress READ thresholdNamedAddress WRITE setThresholdNamedAddress)
    Q_PROPERTY(int meterThresholdTableId READ meterThresholdTableId WRITE setMeterThresholdTableId)
    Q_PROPERTY(int thresholdLevel READ thresholdLevel WRITE setThresholdLevel)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    CThresholdMeter_zel7a(QWidget* parent, const char* name);
    ~CThresholdMeter_zel7a() override;

    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_subImages; }
    QString stateNamedAddress() const { return m_stateAddress; }
    QString thresholdNamedAddress() const { return m_thresholdAddress; }
    int meterThresholdTableId() const { return m_tableId; }
    int thresholdLevel() const { return m_thresholdLevel; }
    int currentImage() const { return m_currentImage; }
    // How often the meter took a new picture (a test probe).
    int renderCount() const { return m_renders; }

    void setCombinedImage(const QPixmap& image);
    void setnSubImages(int n) { m_subImages = n; }
    void setStateNamedAddress(const QString& text) { m_stateAddress = text; }
    void setThresholdNamedAddress(const QString& text) { m_thresholdAddress = text; }
    void setMeterThresholdTableId(int id) { m_tableId = id; }
    void setThresholdLevel(int level) { m_thresholdLevel = quint16(level); }

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

    int thresholdState() const;
    void setCurrentImage(int index);
    void repaintScreenPrimitive(QPainter& painter) const;
    void updateErasePixmap(QPixmap* pixmap);

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void resetMeter();
    void triggerUpdate();
    void changeState(int value);
    void changeThreshold(int value);
    void onlineChange(bool on);

private:
    void setupMeterThresholdTable();
    // A notifier for address on the meter's channel that calls slot with each value.
    CSimpleNotifier_zel7a* makeNotifier(const QString& address, void (CThresholdMeter_zel7a::*slot)(int));

    QPixmap m_image;
    std::atomic<int> m_level{0};
    NSGraphs::TMeterRequest m_meterRequest;
    int m_currentImage = 0;
    int m_subImages = 3;
    QString m_stateAddress;
    QString m_thresholdAddress;
    int m_tableId = 0;
    quint16 m_thresholdLevel = 0;
    const unsigned short* m_thresholdTable = nullptr;
    int m_stepCount = 0;
    quint16 m_threshold = 0;
    int m_state = 0;
    bool m_online = false;
    int m_renders = 0;
    // The picture of the image shown. The lamps of a window's strips look
    // alike when they bind, and every bind and change of the online state
    // asks again for the image shown.
    NSControls::TKeptLook m_look;
    CSimpleNotifier_zel7a* m_stateNotifier = nullptr;
    CSimpleNotifier_zel7a* m_thresholdNotifier = nullptr;
};

class ZEL7A_WIDGETS_EXPORT CPixmapMeter_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
public:
    enum SubDirection { ColImages = 0, RowImages = 1 };
    Q_ENUM(SubDirection)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(SubDirection subDirection READ subDirection WRITE setSubDirection)
    Q_PROPERTY(QString boundList READ boundList WRITE setBoundList)
    Q_PROPERTY(int meterTableId READ meterTableId WRITE setMeterTableId)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    CPixmapMeter_zel7a(QWidget* parent, const char* name);
    ~CPixmapMeter_zel7a() override;

    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_bounds.size(); }
    int nImageCategories() const { return m_categories; }
    SubDirection subDirection() const { return m_direction; }
    QString boundList() const { return m_boundList; }
    int meterTableId() const { return m_tableId; }
    int shownIndex() const { return m_shownIndex; }
    int category() const { return m_category; }
    QVector<quint16> bounds() const { return m_bounds; }

    void setCombinedImage(const QPixmap& image);
    void setnSubImages(int n);
    void setnImageCategories(int n);
    void setSubDirection(SubDirection direction);
    void setBoundList(const QString& text);
    void setMeterTableId(int id) { m_tableId = id; }

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

    void repaintScreenPrimitive(QPainter& painter) const;
    void updateErasePixmap(QPixmap* pixmap);

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void resetMeter();
    void onlineChange(bool on);
    // chosen: selects the category (the grid coordinate the category count
    // ranges over), checked against the category count.
    void setCurrentImage(int category);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setupMeterTable();
    void setupBoundTable();
    void fixSize();
    void valueChange();
    // The level table in use: the console's table, or the bounds (read
    // through the vector each time, never through a kept pointer).
    int levelIndexOf(unsigned code) const;

    QPixmap m_image;
    QVector<quint16> m_bounds{0};
    int m_categories = 1;
    SubDirection m_direction = ColImages;
    QString m_boundList;
    int m_tableId = 0;
    const unsigned short* m_consoleTable = nullptr; // null: the bounds
    int m_lastIndex = 0;
    std::atomic<int> m_levelIndex{0};
    NSGraphs::TMeterRequest m_meterRequest;
    int m_shownIndex = 0;
    int m_category = 0;
    bool m_online = false;
};
