// The two-state button bound to one parameter, and the base of the other
// buttons of the library (pop-up selector, phantom power, select button).
//
// It is on while the parameter holds its on value (1 for a boolean
// parameter; boolClipValue - 1 otherwise; the reverse with invertedLogic)
// and writes that value, or 0, when the user toggles it:
//   - a boolean button writes 1 on and 0 off;
//   - a button with a clip value writes clip - 1 on and nothing off, unless
//     hasOffState is set (then 0); a clip button that is already on cannot be
//     hit at all (an exclusive group of buttons on one parameter).
// Its look comes from one combined image, nImageCategories columns by
// nSubImages rows: row 0 on, row 1 off (imagesSwapped exchanges them), row 2
// the pressed (tracking) image when there are 3 rows or more, the last row
// the disabled image with hasDisableImage or 4 rows. Buttons of the same
// object name in one cache-server window share images and settings.
//
// For derived buttons:
//   - process(data, op, key) refreshes, copies, pastes and resets as the
//     binding protocol does; op -1 (setNonBoolValue) shows the state of the
//     value key. handleProcessChange(op, on, renew) is its state change.
//   - handleStateChanged(state) (0 off, 2 on) is the user's switch; it runs
//     for every state change, so it must not write while m_silent is above
//     0. disconnectAutomaticObserver() cuts it off for buttons that write
//     their own values.
//   - staticPixmap() chooses the image, blinkingMode() makes it blink with
//     the memory API's shared blink timer, renewBackground() re-renders it.
//   - setClicked(bool) sets the click-pending bit (the tracking image).
#pragma once

#include "memapi/CSimpleNotifier_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/TCacheServer.h"

#include <QColor>
#include <QPointer>
#include <QPushButton>

class QTimer;

class ZEL7A_WIDGETS_EXPORT COnOffButton_zel7a : public QPushButton, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(bool invertedLogic READ invertedLogic WRITE setInvertedLogic)
    Q_PROPERTY(int boolClipValue READ boolClipValue WRITE setBoolClipValue)
    Q_PROPERTY(bool hasOffState READ hasOffState WRITE setHasOffState)
    Q_PROPERTY(bool disabledUI READ disabledUI WRITE setDisabledUI)
    Q_PROPERTY(bool disableAutoHide READ disableAutoHide WRITE setDisableAutoHide)
    Q_PROPERTY(bool hasDisableImage READ hasDisableImage WRITE setHasDisableImage)
    Q_PROPERTY(bool useTrackingImage READ useTrackingImage WRITE setUseTrackingImage)
    Q_PROPERTY(TOnOffStateTrigger offStateTrigger READ offStateTrigger WRITE setOffStateTrigger)
    Q_PROPERTY(TOnOffStateTrigger onStateTrigger READ onStateTrigger WRITE setOnStateTrigger)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages DESIGNABLE false)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories DESIGNABLE false)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(bool imagesSwapped READ imagesSwapped WRITE setimagesSwapped DESIGNABLE false)
public:
    enum TOnOffStateTrigger { buttonRelease = 0, buttonPush = 1 };
    Q_ENUM(TOnOffStateTrigger)

    // A window's question before the button switches: true goes ahead.
    class ZEL7A_WIDGETS_EXPORT COnOffConfirm {
    public:
        virtual bool confirm(COnOffButton_zel7a* button) = 0;
        virtual ~COnOffConfirm();
    };

    // The settings and images, shareable through the window's cache.
    class ZEL7A_WIDGETS_EXPORT COnOffButton_PD : public TCachedData {
    public:
        ~COnOffButton_PD() override;
        TOnOffStateTrigger onStateTrigger = buttonRelease;
        TOnOffStateTrigger offStateTrigger = buttonRelease;
        int boolClipValue = 0;
        QPixmap combinedImage;
        QPixmap row0, row1, tracking, disabled;
        // The hold on the kept cut those rows come from.
        NS_Utilities::KeptHold cutHeld;
        bool invertedLogic = false;
        bool disableAutoHide = false;
        bool hasDisableImage = false;
        bool useTrackingImage = true;
        bool imagesSwapped = false;
        bool hasOffState = false;
        quint8 nSubImages = 0;
        quint8 nImageCategories = 1;
        COnOffConfirm* confirmHook = nullptr;
    };

    COnOffButton_zel7a(QWidget* parent, const char* name);
    ~COnOffButton_zel7a() override;

    bool invertedLogic() const { return m_pd->invertedLogic; }
    int boolClipValue() const { return m_pd->boolClipValue; }
    bool hasOffState() const { return m_pd->hasOffState; }
    bool disabledUI() const override { return TMemProxy_zel7a::disabledUI(); }
    bool disableAutoHide() const override { return m_pd->disableAutoHide; }
    bool hasDisableImage() const { return m_pd->hasDisableImage; }
    bool useTrackingImage() const { return m_pd->useTrackingImage; }
    virtual TOnOffStateTrigger offStateTrigger() const { return m_pd->offStateTrigger; }
    virtual TOnOffStateTrigger onStateTrigger() const { return m_pd->onStateTrigger; }
    QPixmap combinedImage() const { return m_pd->combinedImage; }
    int nSubImages() const { return m_pd->nSubImages; }
    int nImageCategories() const { return m_pd->nImageCategories; }
    QColor focusColor() const { return QColor(); }
    QPixmap pixmap() const { return m_ownPixmap; }
    bool imagesSwapped() const { return m_pd->imagesSwapped; }
    // The private data in use (shared ones are the same object).
    COnOffButton_PD* privateData() const { return m_pd; }
    bool sharesData() const { return m_shared; }
    bool clickPending() const { return m_clickPending; }
    // The on value: boolClipValue - 1, or 1 for a boolean parameter.
    int onValue() const { return m_pd->boolClipValue != 0 ? m_pd->boolClipValue - 1 : 1; }

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;
    // A button without an address of its own writes through its selection
    // notifier, wherever that is bound.
    TBoundTo writesTo() const override;

    void disconnectAutomaticObserver();
    // Installs the hook (the button owns it; the one before is deleted).
    void setOnOffConfirm(COnOffConfirm* hook);
    // Sets or clears click pending and marks a repaint; answers the former
    // bit.
    bool setClicked(bool clicked);
    // Renders the background again (the argument is not used).
    void updateErasePixmap(QPixmap* unused);
    void renewBackground() { updateErasePixmap(nullptr); }
    // The state change of a refresh, reset or paste (op <= 2): sets the
    // state when it differs (silently for op 0), renews the background when
    // renew is set or none was rendered yet.
    void handleProcessChange(int op, bool on, bool renew);
    // The image the button shows now.
    virtual QPixmap staticPixmap() const;
    virtual bool blinkingMode() const { return false; }
    // The rendered look (tests read it).
    QPixmap background() const { return m_background; }
    // How many sets of cut images are kept for buttons to share (kept until
    // memory is given back while no button shows them).
    static int keptCutCount();

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    virtual void handleStateChanged(int state);
    void setInvertedLogic(bool on) { m_pd->invertedLogic = on; }
    void setBoolClipValue(int v) { m_pd->boolClipValue = v; }
    void setHasOffState(bool on) { m_pd->hasOffState = on; }
    void setDisabledUI(bool disabled) override;
    void updateErasePixmapSlot() { renewBackground(); }
    void setDisableAutoHide(bool on) { m_pd->disableAutoHide = on; }
    void setOnStateTrigger(const TOnOffStateTrigger trigger) { m_pd->onStateTrigger = trigger; }
    void setOffStateTrigger(const TOnOffStateTrigger trigger) { m_pd->offStateTrigger = trigger; }
    void setCombinedImage(const QPixmap& image);
    void setnSubImages(int n);
    void setnImageCategories(int n);
    void setFocusColor(const QColor&) {}
    void setHasDisableImage(bool on);
    void setUseTrackingImage(bool on);
    void setimagesSwapped(bool on) { m_pd->imagesSwapped = on; }
    void setPixmap(const QPixmap& pixmap);
    void reloadImage();
    // Shows the on/off state of v (and writes when the state changes).
    void setNonBoolValue(int v);
    // Binds the button to a notifier instead of memory.
    void setSelectionObject(CSimpleNotifier* notifier);
    void setCurrentImage(int column);
    void clickDelayDone();

signals:
    void valueChanged(int);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual void polish();
    void repaintScreenPrimitive(QPainter& painter) const;
    // The image of the on or off state (exchanged when imagesSwapped).
    QPixmap stateImage(bool on) const;
    void markRepaint() { m_repaintNeeded = true; }
    // The value the button stands for now: the notifier's or memory's.
    int currentValue() const;
    QPointer<CSimpleNotifier_zel7a> m_selection;

private slots:
    void onToggled(bool on);

private:
    void ownRelease(QMouseEvent* event);
    // Ends, without a click, a press whose release will not come.
    void endUnreleasedPress();
    bool handleEvent(QEvent* e);
    QSize imageSize() const;

    COnOffButton_PD* m_pd;
    QPixmap m_ownPixmap;
    QPixmap m_background;
    // The greyed picture of a disabled button without a disabled image.
    mutable NSControls::TKeptLook m_grey;
    QTimer* m_clickTimer = nullptr;
    quint16 m_category = 0;
    bool m_shared = false;
    bool m_clickPending = false;
    bool m_repaintNeeded = false;
    bool m_polished = false;
};
