#include "Db.h"

#include "DateTimeText.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

QString errorText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const DbError*>(&e)) {
        return d->message();
    }
    if (auto* r = dynamic_cast<const Refused*>(&e)) {
        return r->text();
    }
    return QString::fromUtf8(e.what());
}

QVariant toBindValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return DateTimeText::fromDateTime(v.toDateTime());
    case QMetaType::QDate:
        return DateTimeText::fromDate(v.toDate());
    default:
        return v;
    }
}

namespace {
QString sqlErrorText(const QSqlError& e)
{
    QString t = e.databaseText();
    if (t.isEmpty()) {
        t = e.text();
    }
    return t;
}
}  // namespace

// ---------------------------------------------------------------- Connection

Connection::Connection()
{
    static QAtomicInt counter;
    m_name = QStringLiteral("shopdb_%1").arg(counter.fetchAndAddRelaxed(1));
}

Connection::~Connection()
{
    close();
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase::removeDatabase(m_name);
    }
}

void Connection::open(const QString& path)
{
    close();
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        throw DbError(QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(path)));
    }
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // mode=rw opens an existing file and never creates one.
    QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
    db.setDatabaseName(url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        const QString msg = sqlErrorText(db.lastError());
        throw DbError(msg.isEmpty() ? QStringLiteral("无法打开数据库") : msg);
    }
    m_path = fi.absoluteFilePath();
    try {
        // Reading the schema proves the file is a database at all.
        scalar(QStringLiteral("select count(*) from sqlite_master"));
        exec(QStringLiteral("pragma journal_mode=wal"));
        exec(QStringLiteral("pragma synchronous=full"));
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    m_path.clear();
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

int Connection::exec(const QString& sql, const Params& params)
{
    Query q(*this);
    q.exec(sql, params);
    const int n = q.rowsAffected();
    q.close();
    return n;
}

QVariant Connection::scalar(const QString& sql, const Params& params)
{
    Query q(*this);
    q.exec(sql, params);
    QVariant v;
    if (q.next()) {
        v = q.value(0);
    }
    q.close();
    return v;
}

void Connection::runExecHook(const QString& sql) const
{
    if (m_hook) {
        m_hook(sql);
    }
}

// ---------------------------------------------------------------- Query

Query::Query(Connection& conn) : m_conn(&conn), m_q(conn.database())
{
    m_q.setForwardOnly(true);
}

void Query::prepare(const QString& sql)
{
    if (!m_conn->isOpen()) {
        throw DbError(QStringLiteral("数据库未连接"), sql);
    }
    m_q.finish();
    m_sql = sql;
    if (!m_q.prepare(sql)) {
        throw DbError(sqlErrorText(m_q.lastError()), sql);
    }
}

void Query::bind(const QString& name, const QVariant& value)
{
    m_q.bindValue(name, toBindValue(value));
}

void Query::bindAll(const Params& params)
{
    for (const auto& [name, value] : params) {
        bind(name, value);
    }
}

void Query::exec()
{
    m_conn->runExecHook(m_sql);
    if (!m_q.exec()) {
        throw DbError(sqlErrorText(m_q.lastError()), m_sql);
    }
}

void Query::exec(const QString& sql, const Params& params)
{
    prepare(sql);
    bindAll(params);
    exec();
}

bool Query::next()
{
    return m_q.next();
}

QVariant Query::value(const QString& field) const
{
    const int i = m_q.record().indexOf(field);
    if (i < 0) {
        throw DbError(QStringLiteral("Field '%1' not found").arg(field), m_sql);
    }
    return m_q.value(i);
}

QString Query::str(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

double Query::num(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? 0.0 : v.toDouble();
}

qint64 Query::integer(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? 0 : v.toLongLong();
}

void Query::close()
{
    m_q.finish();
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& conn) : m_conn(&conn)
{
    if (conn.m_tx != nullptr) {
        throw DbError(QStringLiteral("已在事务中，不能再开始事务"));
    }
    conn.exec(QStringLiteral("begin immediate"));
    conn.m_tx = this;
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active) {
        try {
            rollback();
        } catch (...) {
            // A destructor must not throw; the connection drops the transaction
            // anyway when it closes.
        }
    }
}

void Transaction::commit()
{
    if (!m_active) {
        throw DbError(QStringLiteral("事务未开始"));
    }
    m_conn->exec(QStringLiteral("commit"));
    m_active = false;
    m_conn->m_tx = nullptr;
    auto callbacks = std::move(m_onCommit);
    m_onCommit.clear();
    for (auto& fn : callbacks) {
        fn();
    }
}

void Transaction::rollback()
{
    if (!m_active) {
        return;
    }
    m_active = false;
    m_conn->m_tx = nullptr;
    m_onCommit.clear();
    // Bypass the exec hook: a simulated failure must not also block the roll back.
    QSqlQuery q(m_conn->database());
    if (!q.exec(QStringLiteral("rollback"))) {
        throw DbError(sqlErrorText(q.lastError()), QStringLiteral("rollback"));
    }
}

void requireTransaction(const Transaction& tx, const Connection& conn)
{
    if (!tx.isActive() || &tx.connection() != &conn || conn.currentTransaction() != &tx) {
        throw DbError(QStringLiteral("必须在事务中执行"));
    }
}
