// The segment level meter: one console meter point shown as a lit bar cut
// out of a fully lit image over an unlit one, with the console's held peak
// as one more lit segment above the bar.
//
// The meter reads no parameter. Bound, it asks the memory API for the meter
// data of its address (MAPI_reqMeterData); the console link hands it four
// bytes per delivery (level high and low 7 bits, peak high and low 7 bits).
// One of twelve static level tables, chosen by the selector, maps a meter
// code to the pixels lit: an entry lights its height once the code reaches
// it. Selectors above 100 make a gain-reduction meter, whose bar hangs from
// the top and whose rest is the table's top.
//
// Threads: process() may run on any thread; there it only stores the indices
// (atomics) and posts one refresh to the GUI thread. Everything visible
// happens on the GUI thread.
#pragma once

#include "widgets/controls/ControlsCommon.h"
#include "widgets/graphs/GraphsCommon.h"

#include <QWidget>
#include <atomic>

// One entry of a level table: the code and the pixels it lights.
struct TMeterLevel {
    quint16 code;
    quint16 height;
};

class ZEL7A_WIDGETS_EXPORT CMeter_zel7a : public QWidget, public CRangeControl_zel7a, public TMemProxy_zel7a {
    Q_OBJECT
public:
    enum EMeterSelector {
        eMtr_Normal_Offset = 0,
        eMtr_Normal = 1,
        eMtr_Sigma = 2,
        eMtr_Layer = 3,
        eMtr_SelCh = 4,
        eMtr_CompOut = 5,
        eMtr_Normal_Eff = 6,
        eMtr_Oscillator = 7,
        eMtr_CueSolo = 8,
        eMtr_GR_Offset = 100,
        eMtr_GR = 101,
        eMtr_CompGR = 102,
        eMtr_GR_SelCh = 103,
        eMtr_GR_Eff = 104,
    };
    Q_ENUM(EMeterSelector)
    Q_PROPERTY(QPixmap meterImage READ meterImage WRITE setMeterImage)
    Q_PROPERTY(QPixmap meterBgndImage READ meterBgndImage WRITE setMeterBgndImage)
    Q_PROPERTY(EMeterSelector meterSelector READ meterSelector WRITE setMeterSelector)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool peakHoldEnabled READ peakHoldEnabled WRITE setPeakHoldEnabled)

public:
    CMeter_zel7a(QWidget* parent, const char* name);
    ~CMeter_zel7a() override;

    QPixmap meterImage() const { return m_meterImage; }
    QPixmap meterBgndImage() const { return m_bgndImage; }
    EMeterSelector meterSelector() const { return m_selector; }
    bool peakHoldEnabled() const { return m_peakHold; }

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

    // The level table of a selector (null for one without a table), its
    // number of entries and the pixel offset of each entry (the sum of the
    // heights before it).
    static const TMeterLevel* levelTable(int selector, int* entries);
    static int tableOffset(int selector, int index);
    // Index of a code in the current table: the first of all entries but the
    // end entry whose code is greater, or entries − 1.
    int meterLevelIndex(unsigned code) const;
    // The rows (or columns) the current state lights, as painted: the bar and
    // the peak segment.
    QRect litRect() const;
    QRect peakRect() const;
    bool isGainReduction() const { return m_selector > 100; }
    int shownPeakIndex() const { return m_shownPeakIndex; }
    // How often the meter was rendered (a test and benchmark probe).
    int renderCount() const { return m_renders; }
    void repaintScreenPrimitive(QPainter& painter) const;
    void updateErasePixmap(QPixmap* pixmap);

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setPeakHoldEnabled(bool enable);
    void setNumDefaultKind(int kind) override;
    void setMeterImage(const QPixmap& image);
    void setMeterBgndImage(const QPixmap& image);
    void setMeterSelector(EMeterSelector selector);
    void resetMeter();
    void onlineChange(bool on);

protected:
    void valueChange() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setupMeterTable();
    int restIndex() const;
    int scaled(int pixels) const;

    QPixmap m_meterImage;
    QPixmap m_bgndImage;
    EMeterSelector m_selector = eMtr_Normal;
    int m_tableSelector = eMtr_Normal; // the selector whose table is in use
    const TMeterLevel* m_table = nullptr;
    bool m_vertical = true;
    double m_pixelScale = 1.0;
    // The scale as the widget's length over the table's extent, for exact whole-pixel scaling.
    int m_scaleLength = 1;
    int m_scaleExtent = 1;
    bool m_scaleActive = false;
    bool m_repaintPending = true;
    bool m_peakHold = true;
    bool m_online = false;
    int m_renders = 0;
    // The erase picture and what it was drawn from.
    NSControls::TKeptLook m_look;
    // Written by process() on any thread, read on the GUI thread.
    std::atomic<int> m_peakCode{0};
    std::atomic<int> m_levelIndex{0};
    NSGraphs::TMeterRequest m_meterRequest;
    std::atomic<int> m_peakIndex{0};
    int m_shownPeakIndex = 0;
};
