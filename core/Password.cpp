/*
 * Turns passwords into libsodium hash strings and checks typed passwords against them. An empty
 * text stands for "no password" on both sides. Both calls make sure libsodium is initialised
 * before they use it.
 */
#include "Password.h"

#include "DbError.h"

#include <sodium.h>

namespace {
void ensureSodium()
{
    // The static is set only on the first call. A failed initialisation therefore makes every
    // later call throw as well.
    static const bool ok = sodium_init() >= 0;
    if (!ok) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}
}  // namespace

namespace Password {

QString hash(const QString& plain)
{
    if (plain.isEmpty()) {
        return QString();
    }
    ensureSodium();
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    // The hash string is ASCII and carries its own salt and cost settings, so Latin-1 keeps it
    // intact and verify needs nothing else.
    return QString::fromLatin1(out);
}

bool verify(const QString& stored, const QString& typed)
{
    if (stored.isEmpty()) {
        return typed.isEmpty();
    }
    if (typed.isEmpty()) {
        return false;
    }
    ensureSodium();
    const QByteArray h = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

}  // namespace Password
