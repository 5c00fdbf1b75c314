#include "goods/TypingCap.h"

#include <QLineEdit>

namespace dorva {

TypingCap::TypingCap(QLineEdit* box, int maxLength)
    : QValidator(box)
    , m_max(maxLength)
    , m_shown(box->text().size())
{
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { m_shown = text.size(); });
    box->setValidator(this);
}

QValidator::State TypingCap::validate(QString& input, int& /*pos*/) const
{
    // A typed change may not grow the text past the cap; a shorter or shortened text is fine.
    return input.size() <= m_max || input.size() <= m_shown ? Acceptable : Invalid;
}

} // namespace dorva
