// The text label of the editor windows, mostly showing the value texts of
// controls. It draws itself (optionally over one row of a background image),
// greys or hides its text while disabled, opens a number editor on a double
// click when editable, and has an alternative display: while a fader is
// dragged (alternativeDisplayBegin/End) it shows the texts it receives and
// returns to its normal text a moment after the drag ends.
//
// CHotspotLabel_zel7a reports clicks and double clicks inside a hot
// rectangle; EditorOpener_zel7a turns such a double click into opening
// another add-on's editor window for the channel of a bound control.
#pragma once

#include "platform/utilities/X_GUID_zel7a.h"
#include "widgets/controls/ControlsCommon.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QRect>

namespace NS_Utilities {
class CNumEdit_zel7a;
}

class ZEL7A_WIDGETS_EXPORT CLabelDisplay_zel7a : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages DESIGNABLE false)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setcombinedImage DESIGNABLE false)
    Q_PROPERTY(bool inverseColorOnFocus READ inverseColorOnFocus WRITE setInverseColorOnFocus)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(QString editFormat READ editFormat WRITE setEditFormat)
    Q_PROPERTY(bool greyOnDisable READ greyOnDisable WRITE setGreyOnDisable)
public:
    // A hook that may rewrite the text and format handed to the number
    // editor (add-ons use it for frequencies).
    class ZEL7A_WIDGETS_EXPORT CEditTextPreprocessor {
    public:
        virtual ~CEditTextPreprocessor();
        virtual void preprocess(QString& text, QString& format) = 0;
    };

    CLabelDisplay_zel7a(QWidget* parent, const char* name);
    ~CLabelDisplay_zel7a() override;

    QColor focusColor() const { return QColor(); }
    int nSubImages() const { return m_nSubImages; }
    QPixmap combinedImage() const { return m_combinedImage; }
    bool inverseColorOnFocus() const { return m_inverseColorOnFocus; }
    bool editable() const { return m_editable; }
    QString editFormat() const { return m_editFormat; }
    bool greyOnDisable() const { return m_greyOnDisable; }
    int altDisplayCount() const { return m_altCount; }
    NS_Utilities::CNumEdit_zel7a* numberEditor() const { return m_editor; }

    // The label owns the hook.
    void setEditTextPreprocessor(CEditTextPreprocessor* hook);
    // With a pixmap that pixmap becomes the background; without one the
    // label is rendered into it when it is next painted or read.
    void updateErasePixmap(QPixmap* pixmap);
    QPixmap background();
    void setFont(const QFont& font);
    // The font the text is drawn in: the label's own, or a smaller size of it
    // (to a least readable size) where the text would not read whole in the
    // label's box.
    QFont shownFont() const;

public slots:
    void setEditable(bool on) { m_editable = on; }
    void setEditFormat(const QString& format) { m_editFormat = format; }
    void setnSubImages(int n);
    void altDisplayBegin();
    void altDisplayEnd();
    void handle_altDisplayEnd();
    void setText(const QString& text);
    // The text without its last two characters (a unit such as dB).
    virtual void setTextNoUnit(const QString& text);
    void setFocusColor(const QColor&) { setFocusPolicy(Qt::StrongFocus); }
    void setcombinedImage(const QPixmap& image);
    void setInverseColorOnFocus(bool on) { m_inverseColorOnFocus = on; }
    void setGreyOnDisable(bool on);
    void acceptNum(double number);

signals:
    void valueChanged(double);

protected:
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void repaintScreenPrimitive(QPainter& painter);
    void openNumberEditor();

private:
    // Where the text is drawn: inside the frame and the margins.
    QRect textBox() const;
    // The background at the ratio of the widget's pixels.
    const QPixmap& background(qreal ratio);
    QString& slotInUse() { return m_altCount > 0 ? m_altText : m_normalText; }
    void keepText(const QString& text);

    int m_altCount = 0;
    QString m_normalText;
    QString m_altText;
    bool m_hasText = false;
    QPixmap m_combinedImage;
    NSControls::TKeptLook m_background;
    int m_nSubImages = 1;
    bool m_inverseColorOnFocus = false;
    bool m_editable = false;
    QString m_editFormat;
    bool m_greyOnDisable = false;
    NS_Utilities::CNumEdit_zel7a* m_editor = nullptr;
    CEditTextPreprocessor* m_preprocessor = nullptr;
};

class ZEL7A_WIDGETS_EXPORT CHotspotLabel_zel7a : public CLabelDisplay_zel7a {
    Q_OBJECT
    Q_PROPERTY(QRect hotSpot READ hotSpot WRITE setHotSpot)
    Q_PROPERTY(int hotButtons READ hotButtons WRITE setHotButtons)
public:
    CHotspotLabel_zel7a(QWidget* parent, const char* name);
    ~CHotspotLabel_zel7a() override;

    QRect hotSpot() const { return m_hotSpot; }
    // Button-state bits (Qt::MouseButton values) that count on a press.
    int hotButtons() const { return m_hotButtons; }

public slots:
    void setHotSpot(const QRect& rect) { m_hotSpot = rect; }
    void setHotButtons(int buttons) { m_hotButtons = buttons; }

signals:
    void hotspotClicked();
    void hotspotDoubleClicked();
    // The buttons and modifier keys held (NS_Utilities::modifierState bits
    // with the Qt mouse-button bits).
    void hotspotDoubleClicked(int state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool inside(const QPointF& p) const;

    QRect m_hotSpot;
    int m_hotButtons = Qt::LeftButton;
};

class ZEL7A_WIDGETS_EXPORT EditorOpener_zel7a : public QObject {
    Q_OBJECT
public:
    // requiredState -1 opens on any double click; otherwise only with exactly
    // those modifier bits (0: none, NS_Utilities::ControlButton: Control).
    EditorOpener_zel7a(CHotspotLabel_zel7a* label, TMemProxy_zel7a* proxy, const X_GUID_zel7a& classGuid,
                       int windowIndex, int requiredState, int channelOffset);
    ~EditorOpener_zel7a() override;

public slots:
    long openAnEditor(int state);
    long openAnEditor();

private:
    X_GUID_zel7a m_guid;
    int m_windowIndex;
    int m_requiredState;
    TMemProxy_zel7a* m_proxy;
    int m_channelOffset;
};
