// A frame that slides a menu picture open and closed. It shows one of three
// pictures (closed, moving, open); while it animates it reveals the moving
// picture from the top by 2 pixels a step over the closed picture, and tells
// its owner with showMenu(true) once the menu is fully open.
#pragma once

#include "widgets/widgets_export.h"

#include <QFrame>
#include <QPixmap>

class QTimer;

class ZEL7A_WIDGETS_EXPORT CAnimMenu_zel7a : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QPixmap closeImage READ closeImage WRITE setCloseImage)
    Q_PROPERTY(QPixmap moveImage READ moveImage WRITE setMoveImage)
    Q_PROPERTY(QPixmap openImage READ openImage WRITE setOpenImage)
public:
    enum AnimWindowStatus { closed = 0, opening = 1, open = 2, closing = 3 };
    Q_ENUM(AnimWindowStatus)

    // Pixels revealed by one step.
    static constexpr int kStep = 2;

    CAnimMenu_zel7a(QWidget* parent, const char* name);
    ~CAnimMenu_zel7a() override;

    QPixmap closeImage() const { return m_closeImage; }
    QPixmap moveImage() const { return m_moveImage; }
    QPixmap openImage() const { return m_openImage; }
    AnimWindowStatus animStatus() const { return m_state; }
    // Rows of the moving picture shown.
    int reveal() const { return m_reveal; }
    bool animating() const;
    void setAnimStatus(AnimWindowStatus state);

signals:
    void stateChanged(CAnimMenu_zel7a::AnimWindowStatus state);
    void showMenu(bool shown);

public slots:
    void setCloseImage(const QPixmap& picture);
    void setMoveImage(const QPixmap& picture);
    void setOpenImage(const QPixmap& picture);
    void startAnimation();
    void setOpen(bool open);
    void animProc();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takeSize(const QPixmap& picture);

    QPixmap m_closeImage, m_moveImage, m_openImage;
    QTimer* m_timer = nullptr;
    int m_reveal = 0;
    AnimWindowStatus m_state = closed;
};
