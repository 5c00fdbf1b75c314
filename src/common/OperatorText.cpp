/*
 * Checks a new operator's name or password and answers with the first thing wrong with it, in
 * words for the operator. The tests run in a fixed order: empty, too long, control characters.
 */
#include "common/OperatorText.h"

namespace dorva {

namespace {

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

QString OperatorNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Nama operator tidak boleh kosong.");
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, takes
    // two of the 25.
    if (name.size() > MaxOperatorText)
        return QStringLiteral("Nama operator paling banyak %1 karakter (%2 diberikan).")
            .arg(MaxOperatorText)
            .arg(name.size());
    if (hasControlCharacter(name))
        return QStringLiteral("Nama operator tidak boleh berisi karakter kontrol.");
    return {};
}

QString OperatorPasswordProblem(const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("Password tidak boleh kosong.");
    if (password.size() > MaxOperatorText)
        return QStringLiteral("Password paling banyak %1 karakter.").arg(MaxOperatorText);
    if (hasControlCharacter(password))
        return QStringLiteral("Password tidak boleh berisi karakter kontrol.");
    return {};
}

} // namespace dorva
