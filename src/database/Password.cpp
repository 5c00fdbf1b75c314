#include "database/Password.h"

#include <QByteArray>

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace dorva {

namespace {

bool sodiumReady()
{
    // sodium_init() is safe to call more than once; a negative result means the library
    // cannot be used at all (no random source), and then nothing is hashed or verified.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Overwrites a byte buffer that held a password before it is released.
void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void wipe(std::vector<unsigned char>& bytes)
{
    if (!bytes.empty())
        sodium_memzero(bytes.data(), bytes.size());
}

} // namespace

QString HashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    QByteArray typed = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Two passes over 32 MiB: above the usual argon2id minimum (19 MiB), and a login on a
    // shop's till still answers well within a blink. The cost is kept in each stored string,
    // so older strings with other costs still verify.
    constexpr size_t MemoryBytes = size_t{32} * 1024 * 1024;
    const int rc = crypto_pwhash_str_alg(out, typed.constData(), static_cast<unsigned long long>(typed.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, MemoryBytes, crypto_pwhash_ALG_ARGON2ID13);
    wipe(typed);
    if (rc != 0) {
        sodium_memzero(out, sizeof out);
        return {};
    }
    QString hash = QString::fromLatin1(out);
    sodium_memzero(out, sizeof out);
    return hash;
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

bool PasswordMatches(const QString& stored, const QString& typed)
{
    if (!sodiumReady())
        return false;

    if (IsPasswordHash(stored)) {
        const QByteArray hash = stored.toUtf8();
        QByteArray bytes = typed.toUtf8();
        const bool ok =
            crypto_pwhash_str_verify(hash.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size()))
            == 0;
        wipe(bytes);
        return ok;
    }

    // A plain-text password from an older file. Both sides go into buffers of the same
    // length, so the comparison takes as long for a near miss as for a wide one; a
    // difference in length decides only after the content has been compared in full.
    QByteArray a = stored.toUtf8();
    QByteArray b = typed.toUtf8();
    const size_t n = size_t(std::max(a.size(), b.size()));
    std::vector<unsigned char> left(n + 1, 0);
    std::vector<unsigned char> right(n + 1, 0);
    std::copy(a.cbegin(), a.cend(), left.begin());
    std::copy(b.cbegin(), b.cend(), right.begin());
    const bool sameContent = sodium_memcmp(left.data(), right.data(), n + 1) == 0;
    const bool sameLength = a.size() == b.size();
    wipe(a);
    wipe(b);
    wipe(left);
    wipe(right);
    return sameContent && sameLength;
}

} // namespace dorva
