/*
 * Shows a modal box and reduces the way it was closed to BoxOk, BoxYes or BoxNo. An installed
 * answerer takes over the whole call: no widget is made and its number is returned as it is.
 * Failure messages take the same path once installFailureBoxes has run.
 */
#include "ui/MessageBox.h"

#include "engine/Failure.h"

#include <QApplication>
#include <QMessageBox>

namespace dorva::ui {

namespace {

std::function<int(const ShownBox&)>& answerer()
{
    // Built on first use and kept for the whole process, so one answerer serves every caller.
    static std::function<int(const ShownBox&)> current;
    return current;
}

} // namespace

int MessageBoxService::show(const QString& text, BoxStyle style, const QString& title)
{
    if (const auto& answer = answerer())
        return answer(ShownBox{text, title, style});

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (style) {
    case BoxStyle::CriticalOk:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case BoxStyle::InformationOk:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case BoxStyle::QuestionYesNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case BoxStyle::YesNo:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    const bool yesNo = style == BoxStyle::QuestionYesNo || style == BoxStyle::YesNo;
    // Escape or the window's close button counts as pressing No, so show gives 7.
    if (yesNo)
        box.setEscapeButton(QMessageBox::No);
    box.exec();
    if (!yesNo)
        return BoxOk;
    // A box closed any other way than by "Yes" was not a yes.
    return box.clickedButton() == box.button(QMessageBox::Yes) ? BoxYes : BoxNo;
}

void MessageBoxService::setAnswerer(std::function<int(const ShownBox&)> answer)
{
    answerer() = std::move(answer);
}

void MessageBoxService::clearAnswerer()
{
    // An empty function tests false in show, which brings the real dialogs back.
    answerer() = nullptr;
}

void installFailureBoxes()
{
    setFailureSink([](const QString& message) { MessageBoxService::show(message, BoxStyle::CriticalOk); });
}

} // namespace dorva::ui
