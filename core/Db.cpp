#include "Db.h"

#include "DateTimeText.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>

#include <sys/stat.h>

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
// What the user is told when the file or the disk fails, or a row breaks a
// rule of the schema, in place of the engine's English text. Other errors keep
// the engine's text.
QString sqlErrorText(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok) & 0xff;  // primary code of an extended one
    if (ok) {
        switch (code) {
        case 5:   // busy
        case 6:   // locked
            return QStringLiteral("数据库正忙（其他电脑正在保存），请稍后再试");
        case 8:
            return QStringLiteral("数据库文件只读，不能写入");
        case 10:
            return QStringLiteral("读写数据库文件出错");
        case 11:
        case 26:
            return QStringLiteral("数据库文件已损坏");
        case 13:
            return QStringLiteral("磁盘空间已满");
        case 14:
            return QStringLiteral("无法打开数据库文件");
        case 19: {  // a constraint of the schema refused the row
            static const QRegularExpression width(QStringLiteral("length\\(\\w+\\) <= (\\d+)"));
            const QString text = e.databaseText();
            const QRegularExpressionMatch m = width.match(text);
            if (text.startsWith(QLatin1String("CHECK")) && m.hasMatch()) {
                return QStringLiteral("输入的内容太长，最多 %1 个字符").arg(m.captured(1));
            }
            if (text.startsWith(QLatin1String("UNIQUE")) || text.startsWith(QLatin1String("PRIMARY KEY"))) {
                return QStringLiteral("与已有的数据重复，不能保存");
            }
            if (text.startsWith(QLatin1String("NOT NULL"))) {
                return QStringLiteral("必填的内容为空，不能保存");
            }
            break;
        }
        default:
            break;
        }
    }
    QString t = e.databaseText();
    if (t.isEmpty()) {
        t = e.text();
    }
    return t;
}

QString missingFileText(const QString& path)
{
    return QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(path));
}

// Device and inode of the file at path; false when there is none.
bool fileIdentity(const QString& path, quint64& dev, quint64& ino)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return false;
    }
    dev = static_cast<quint64>(st.st_dev);
    ino = static_cast<quint64>(st.st_ino);
    return true;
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
        throw DbError(missingFileText(path));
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
    fileIdentity(m_path, m_dev, m_ino);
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

bool Connection::isSameFile() const
{
    quint64 dev = 0;
    quint64 ino = 0;
    return !m_path.isEmpty() && fileIdentity(m_path, dev, ino) && dev == m_dev && ino == m_ino;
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
    // A file deleted or moved away while open still takes writes, which would
    // vanish when the program closes: such a save fails instead.
    if (!m_conn->isSameFile()) {
        const QString path = m_conn->path();
        rollback();
        throw DbError(missingFileText(path), QStringLiteral("commit"));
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
