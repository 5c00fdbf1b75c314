#pragma once

#include "ui/MessageBox.h"

#include <QList>
#include <QMdiArea>

#include <memory>

namespace dorva::test {

// What every window test sets up first: failures shown as boxes, every box recorded in *boxes
// and answered (a Yes/No box with *yesNo, Yes when none is given; any other with OK), and the
// main window's area, of the given size in pixels, that the child windows open in.
std::unique_ptr<QMdiArea> startWindowTests(QList<ui::ShownBox>* boxes, int width, int height,
                                           const int* yesNo = nullptr);

} // namespace dorva::test
