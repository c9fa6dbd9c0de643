// A radio button bound to one parameter: on while the parameter holds its
// onValue; switching it on writes onValue. Several on one address with
// different onValues form a choice. The user cannot switch one off; another
// value of the parameter does. Drawn from three images (off, tracking, on)
// or one combined image of rows on, off, tracking (used with nSubImages 3 or
// more).
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QRadioButton>

class QTimer;

class ZEL7A_WIDGETS_EXPORT CRadioButton_zel7a : public QRadioButton, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QPixmap offState READ offState WRITE setOffState)
    Q_PROPERTY(QPixmap trackingState READ trackingState WRITE setTrackingState)
    Q_PROPERTY(QPixmap onState READ onState WRITE setOnState)
    Q_PROPERTY(int onValue READ onValue WRITE setOnValue)
    Q_PROPERTY(int clickDelay READ clickDelay WRITE setClickDelay)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages DESIGNABLE false)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    CRadioButton_zel7a(QWidget* parent, const char* name);
    ~CRadioButton_zel7a() override;

    QPixmap offState() const { return m_off; }
    QPixmap trackingState() const { return m_tracking; }
    QPixmap onState() const { return m_on; }
    int onValue() const { return m_onValue; }
    int clickDelay() const { return m_clickDelay; }
    QPixmap combinedImage() const { return m_combined; }
    int nSubImages() const { return m_nSubImages; }
    bool clickPending() const { return m_clickPending; }
    // The image drawn now (null when the plain radio button is drawn).
    QPixmap currentImage() const;

    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setOffState(const QPixmap& image);
    void setTrackingState(const QPixmap& image) { m_tracking = image; }
    void setOnState(const QPixmap& image) {
        m_on = image;
        update();
    }
    void setOnValue(int v) { m_onValue = v; }
    void setClickDelay(int ms) { m_clickDelay = ms; }
    void setCombinedImage(const QPixmap& image);
    void setnSubImages(int n) {
        m_nSubImages = n;
        update();
    }
    void handleStateChanged(int state);
    void clickDelayDone();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Ends, without a click, a press whose release will not come.
    void endUnreleasedPress();

    QPixmap m_off, m_tracking, m_on, m_combined;
    QTimer* m_clickTimer = nullptr;
    int m_onValue = 0;
    int m_clickDelay;
    int m_nSubImages = 0;
    bool m_clickPending = false;
};
