#pragma once

#include <QString>

// Operators' passwords are kept as salted Argon2id hash strings. An empty stored
// value means "no password", which only an empty entry matches.
namespace Password {

QString hash(const QString& plain);  // "" for an empty password
bool verify(const QString& stored, const QString& typed);

}  // namespace Password
