#pragma once

#include <QValidator>

class QLineEdit;

namespace dorva {

// Caps what the user may type into a text box at a number of characters, like the box's
// MaxLength, but only the typing: a longer value shown from the file (a stock that sales
// took down to -100, a name made longer by hand) is shown whole, never cut, and can be
// shortened. QLineEdit::setMaxLength would cut what the program writes into the box too.
class TypingCap final : public QValidator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TypingCap)

public:
    // Install on the box before anything else watches its text.
    TypingCap(QLineEdit* box, int maxLength);

    int maxLength() const { return m_max; }
    State validate(QString& input, int& pos) const override;

private:
    int m_max;
    qsizetype m_shown = 0; // length of the text the box holds now
};

} // namespace dorva
