// The response of a 31-band graphic EQ (module kGEQ) as the console's
// display draws it: a bar per pixel column showing the summed boost or cut
// at its frequency. Band shapes (8 width classes × 24 whole decibels) are
// added into a 271-point curve of 512 units per decibel, each addition
// clamped to the display range, so the result depends on the band order.
//
// Bound to the first band gain (kGEQGain1); the gains are the 31 elements
// from it, the limit type the element before it. Display only, apart from
// reset, copy and paste of the 31 gains.
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QWidget>
#include <array>

class ZEL7A_WIDGETS_EXPORT CGEQCurve_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
public:
    static constexpr int kPoints = 271;
    static constexpr int kBands = 31;

    CGEQCurve_zel7a(QWidget* parent, const char* name);
    ~CGEQCurve_zel7a() override;

    QSize sizeHint() const override;
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

    // Adds the 31 bands (gains in tenths of a decibel) into a cleared curve,
    // clamped to minimum … maximum after every addition.
    static void addBands(std::array<qint16, 272>& curve, const std::array<int, kBands>& gains, short maximum,
                         short minimum);
    const std::array<qint16, 272>& curve() const { return m_curve; }
    void lcd_GEQGrfGainDataAdd(short maximum, short minimum);
    void lcd_GEQGraphDraw(unsigned short limitType, QPainter& painter);

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<qint16, 272> m_curve{};
    QPixmap m_background;
};
