/*
 * Checks and writes operators and their passwords. A new password passes a length check and is
 * hashed before any transaction opens, and a change first verifies the old password against the
 * stored hash. Deleting, adding and changing a password each write inside one Transaction,
 * committed only at the end, so a Refused thrown part-way leaves it uncommitted.
 */
#include "Operators.h"

#include "core/Db.h"
#include "core/DbProc.h"
#include "core/Password.h"
#include "core/TextLimits.h"

namespace {
// A password the log-in could not take would lock the operator out. It is
// stored as a hash and never shown, so its characters stay as typed.
void requirePassword(const QString& pwd)
{
    // Length is counted by textLength against TextLimit::kPassword; an empty password passes, and
    // the log-in reads it as no password.
    if (textLength(pwd) > TextLimit::kPassword) {
        throw Refused(QStringLiteral("密码太长，最多 %1 个字符").arg(TextLimit::kPassword));
    }
}
}  // namespace

OperatorDeleteCheck CheckOperatorDelete(Connection& conn, const QString& opername)
{
    // Compared case-sensitively, so only the exact name admin is protected here; any other name
    // goes on to the in-use check, which is also by name.
    if (opername == QStringLiteral("admin")) {
        return OperatorDeleteCheck::Admin;
    }
    if (OperatorInUse(conn, opername)) {
        return OperatorDeleteCheck::InUse;
    }
    return OperatorDeleteCheck::Allowed;
}

void DeleteOperator(Connection& conn, const QString& operno)
{
    const Params who{{QStringLiteral(":operno"), operno}};
    // The two rights tables and the operator row go together or not at all.
    Transaction tx(conn);
    conn.exec(QStringLiteral("delete from rolelist where operno=:operno"), who);
    conn.exec(QStringLiteral("delete from rolelist2 where operno=:operno"), who);
    conn.exec(QStringLiteral("delete from operator where operno=:operno"), who);
    tx.commit();
}

void ClearOperatorPassword(Connection& conn, const QString& operno)
{
    conn.exec(QStringLiteral("update operator set pwd='' where operno=:operno"),
              {{QStringLiteral(":operno"), operno}});
}

void AddOperator(Connection& conn, const QString& typedNo, const QString& typedName, const QString& pwd,
                 const QString& pwd1)
{
    const QString operno = requireText(typedNo, TextLimit::kOperatorCode, QStringLiteral("操作员编码"));
    const QString opername = requireText(typedName, TextLimit::kOperatorName, QStringLiteral("操作员名称"));
    // Checked on the text requireText returned, not on what was typed.
    if (opername.isEmpty()) {
        throw Refused(QStringLiteral("请输入操作员名称"));
    }
    if (pwd != pwd1) {
        throw Refused(OperatorTexts::PwdMismatch);
    }
    requirePassword(pwd);
    // Hashing is slow on purpose: done before the write lock is taken.
    const QString stored = Password::hash(pwd);
    // The duplicate check and the insert share one transaction; a matching code or name throws
    // before the insert, so nothing is written.
    Transaction tx(conn);
    const QVariant found = conn.scalar(
        QStringLiteral("select 1 from operator where (operno=:operno or opername=:opername) limit 1"),
        {{QStringLiteral(":operno"), operno}, {QStringLiteral(":opername"), opername}});
    if (found.isValid()) {
        throw Refused(QStringLiteral("编码或名称已存在！"));
    }
    conn.exec(QStringLiteral("insert into operator (operno, opername, pwd) values (:operno, :opername, :pwd)"),
              {{QStringLiteral(":operno"), operno},
               {QStringLiteral(":opername"), opername},
               {QStringLiteral(":pwd"), stored}});
    tx.commit();
}

void ChangeOwnPassword(Connection& conn, const QString& operno, const QString& oldPwd, const QString& pwd,
                       const QString& pwd1)
{
    if (pwd != pwd1) {
        throw Refused(OperatorTexts::PwdMismatch);
    }
    requirePassword(pwd);
    const Params who{{QStringLiteral(":operno"), operno}};
    // coalesce turns a null hash into an empty string, verified like an empty password; an invalid
    // result means no row has this code.
    const QVariant stored = conn.scalar(QStringLiteral("select coalesce(pwd, '') from operator where operno=:operno"), who);
    if (!stored.isValid()) {
        throw Refused(QStringLiteral("操作员已不存在，密码未修改"));
    }
    if (!Password::verify(stored.toString(), oldPwd)) {
        throw Refused(QStringLiteral("输入的旧密码不正确"));
    }
    // Hashed outside the transaction, as in AddOperator, so the slow hash holds no write lock.
    const QString hashed = Password::hash(pwd);
    Transaction tx(conn);
    const int n = conn.exec(QStringLiteral("update operator set pwd=:pwd where operno=:operno"),
                            {{QStringLiteral(":pwd"), hashed}, {QStringLiteral(":operno"), operno}});
    // One row is expected; zero means the row was deleted since the read above, and throwing here
    // skips the commit.
    if (n != 1) {
        throw Refused(QStringLiteral("操作员已不存在，密码未修改"));
    }
    tx.commit();
}
