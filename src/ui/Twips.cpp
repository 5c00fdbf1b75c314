/*
 * Turns layouts given in twips into whole pixels and places windows on their screen. Each value is
 * divided on its own and the remainder dropped, so 100 twips become 6 pixels.
 */
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dorva::ui {

void placeTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

void setClientTwips(QWidget* window, int width, int height)
{
    window->setFixedSize(twips(width), twips(height));
}

void placeLabelTwips(QWidget* label, int left, int top)
{
    label->move(twips(left), twips(top));
    label->adjustSize();
}

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // An 800 by 600 window on a free area of 1920 by 1040 at 0, 0 goes to 559, 219.
    window->move(free.center() - QPoint(window->width() / 2, window->height() / 2));
}

void maximiseOnScreen(QWidget* window)
{
    // The geometry first: setting it ends a maximised state.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->setGeometry(screen->availableGeometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

} // namespace dorva::ui
