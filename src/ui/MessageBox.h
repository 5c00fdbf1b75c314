#pragma once

#include <QString>

#include <functional>

namespace dorva::ui {

enum class BoxStyle {
    CriticalOk,
    InformationOk,
    QuestionYesNo,
    YesNo, // no icon
};

// What the box gives back: 1 for OK, 6 for Yes, 7 for No.
inline constexpr int BoxOk = 1;
inline constexpr int BoxYes = 6;
inline constexpr int BoxNo = 7;

struct ShownBox {
    QString text;
    QString title;
    BoxStyle style;
};

// The program's one message box. Tests install an answerer that sees each box instead of
// a modal dialog and says which button the user pressed.
class MessageBoxService final {
public:
    static int show(const QString& text, BoxStyle style, const QString& title = QStringLiteral("Perhatian"));
    static void setAnswerer(std::function<int(const ShownBox&)> answerer);
    static void clearAnswerer();
};

// Shortcut: MsgBox("Data Tidak Ditemukan", BoxStyle::InformationOk)
inline int MsgBox(const QString& text, BoxStyle style, const QString& title = QStringLiteral("Perhatian"))
{
    return MessageBoxService::show(text, style, title);
}

// Routes every data-source failure to a critical box titled "Perhatian".
void installFailureBoxes();

} // namespace dorva::ui
