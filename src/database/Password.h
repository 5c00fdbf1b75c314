#pragma once

#include <QString>

namespace dorva {

// Operator passwords are kept as argon2id strings (libsodium). A stored value that is not
// such a string is a plain-text password from an older file.
QString HashPassword(const QString& password);
bool IsPasswordHash(const QString& stored);
// Plain text is compared in constant time; a hash is verified.
bool PasswordMatches(const QString& stored, const QString& typed);

} // namespace dorva
