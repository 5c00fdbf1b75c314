#pragma once

class QWidget;

namespace dorva::ui {

// Window layouts are given in twips: 15 twips to a pixel.
constexpr int twips(int value)
{
    return value / 15;
}
constexpr int toTwips(int pixels)
{
    return pixels * 15;
}

void placeTwips(QWidget* widget, int left, int top, int width, int height);
// Fixes the client area of a window to this size.
void setClientTwips(QWidget* window, int width, int height);
// A label sized to its text, placed at left, top.
void placeLabelTwips(QWidget* label, int left, int top);
// Puts a top-level window in the middle of the screen's free area.
void centreOnScreen(QWidget* window);
// Opens a top-level window maximised. A window manager maximises it; on a desktop without
// one it still covers the screen's free area. Restored, it keeps that size.
void maximiseOnScreen(QWidget* window);

} // namespace dorva::ui
