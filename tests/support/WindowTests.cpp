/*
 * Puts the message box service and the MDI area in place for window tests; the answerer keeps both
 * pointers and reads *yesNo at each box, so their targets must outlive every later box.
 */
#include "WindowTests.h"

#include "ui/Windows.h"

namespace dorva::test {

std::unique_ptr<QMdiArea> startWindowTests(QList<ui::ShownBox>* boxes, int width, int height, const int* yesNo)
{
    ui::installFailureBoxes();
    ui::MessageBoxService::setAnswerer([boxes, yesNo](const ui::ShownBox& box) {
        *boxes << box;
        if (box.style == ui::BoxStyle::YesNo || box.style == ui::BoxStyle::QuestionYesNo)
            return yesNo ? *yesNo : ui::BoxYes;
        return ui::BoxOk;
    });
    auto area = std::make_unique<QMdiArea>();
    area->resize(width, height);
    ui::Windows::setMdiArea(area.get());
    area->show();
    return area;
}

} // namespace dorva::test
