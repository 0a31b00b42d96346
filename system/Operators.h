#pragma once

// Creating and deleting operators and their passwords. Passwords are stored as
// hashes (core/Password.h); an empty password stays empty.

#include <QString>

class Connection;

namespace OperatorTexts {
inline const QString PwdMismatch = QStringLiteral("两次输入的密码不一致");
}

enum class OperatorDeleteCheck {
    Allowed,
    Admin,  // "admin" is never deleted
    InUse,  // the name stands on a document
};

// Whether the operator of that name may be deleted ("admin" compared exactly).
OperatorDeleteCheck CheckOperatorDelete(Connection& conn, const QString& opername);

// Deletes the operator and his rights in one transaction, so an operator
// created later under the same code starts without rights.
void DeleteOperator(Connection& conn, const QString& operno);

// The operator then logs in with an empty password.
void ClearOperatorPassword(Connection& conn, const QString& operno);

// Adds an operator. The code and the name lose their control characters. Refused
// with the text to show when the code or the name is too long, the name is empty,
// the passwords differ or are too long, or the code or the name exists already
// (letter case ignored).
void AddOperator(Connection& conn, const QString& operno, const QString& opername, const QString& pwd,
                 const QString& pwd1);

// Changes the password of the operator with code operno. Refused with the text
// to show when the new passwords differ or are too long, the operator's row is gone or the old
// password is wrong; nothing is written then.
void ChangeOwnPassword(Connection& conn, const QString& operno, const QString& oldPwd, const QString& pwd,
                       const QString& pwd1);
