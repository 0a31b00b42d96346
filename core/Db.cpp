#include "Db.h"

#include "DateTimeText.h"
#include "SqlFunctions.h"
#include "ValueTypes.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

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

QString engineCodeText(int code)
{
    switch (code < 0 ? -1 : code & 0xff) {  // primary code of an extended one
    case 2:
        return QStringLiteral("数据库内部错误");
    case 3:
    case 23:
        return QStringLiteral("没有访问数据库文件的权限");
    case 4:
    case 9:
        return QStringLiteral("数据库操作被中止");
    case 5:   // busy
    case 6:   // locked
        return QStringLiteral("数据库正忙（其他电脑正在保存），请稍后再试");
    case 7:
        return QStringLiteral("内存不足");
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
    case 17:
        return QStringLiteral("数据库结构已改变，请再试一次");
    case 18:
        return QStringLiteral("数据太大");
    case 19:
        return QStringLiteral("数据不符合数据库的规则");
    case 22:
        return QStringLiteral("系统不支持这样大的文件");
    default:
        return QStringLiteral("数据库出错（错误码 %1）").arg(code);
    }
}

namespace {
// What the user is told when the file or the disk fails, or a row breaks a
// rule of the schema, in place of the engine's English text. Other errors keep
// the engine's text. code is the engine's result code, -1 when there is none.
QString engineErrorText(int code, const QString& databaseText, const QString& otherText)
{
    switch (code < 0 ? -1 : code & 0xff) {  // primary code of an extended one
    case 5:
    case 6:
    case 8:
    case 10:
    case 11:
    case 26:
    case 13:
    case 14:
        return engineCodeText(code);
    case 19: {  // a constraint of the schema refused the row
        static const QRegularExpression width(QStringLiteral("length\\(\\w+\\) <= (\\d+)"));
        const QRegularExpressionMatch m = width.match(databaseText);
        if (databaseText.startsWith(QLatin1String("CHECK")) && m.hasMatch()) {
            return QStringLiteral("输入的内容太长，最多 %1 个字符").arg(m.captured(1));
        }
        if (databaseText.startsWith(QLatin1String("UNIQUE")) || databaseText.startsWith(QLatin1String("PRIMARY KEY"))) {
            return QStringLiteral("与已有的数据重复，不能保存");
        }
        if (databaseText.startsWith(QLatin1String("NOT NULL"))) {
            return QStringLiteral("必填的内容为空，不能保存");
        }
        break;
    }
    default:
        break;
    }
    return databaseText.isEmpty() ? otherText : databaseText;
}

QString sqlErrorText(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return engineErrorText(ok ? code : -1, e.databaseText(), e.text());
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
        registerSqlFunctions(nativeHandle(*this));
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

// ---------------------------------------------------------------- RowReader

sqlite3* nativeHandle(Connection& conn)
{
    if (!conn.isOpen()) {
        throw DbError(QStringLiteral("数据库未连接"));
    }
    const QVariant v = conn.database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) {
        throw DbError(QStringLiteral("数据库未连接"));
    }
    sqlite3* h = *static_cast<sqlite3* const*>(v.constData());
    if (h == nullptr) {
        throw DbError(QStringLiteral("数据库未连接"));
    }
    return h;
}

namespace {

// A value the driver would bind as null: no value, or a null text or byte array.
bool bindsAsNull(const QVariant& v)
{
    if (v.isNull()) {
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    default:
        return false;
    }
}

int bindOne(sqlite3_stmt* st, int index, const QVariant& raw)
{
    const QVariant v = toBindValue(raw);
    if (bindsAsNull(v)) {
        return sqlite3_bind_null(st, index);
    }
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(st, index, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
    }
    if (v.typeId() == QMetaType::Bool || isWholeNumberType(v.typeId())) {
        return sqlite3_bind_int64(st, index, v.toLongLong());
    }
    if (isNumberType(v.typeId())) {
        return sqlite3_bind_double(st, index, v.toDouble());
    }
    const QByteArray text = v.toString().toUtf8();
    return sqlite3_bind_text64(st, index, text.constData(), static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

// The record type the driver gives a declared column type.
QMetaType::Type declaredType(const char* decl)
{
    const QString t = QString::fromUtf8(decl).toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int")) {
        return QMetaType::Int;
    }
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real") ||
        t.startsWith(QLatin1String("numeric"))) {
        return QMetaType::Double;
    }
    if (t == QLatin1String("blob")) {
        return QMetaType::QByteArray;
    }
    if (t == QLatin1String("boolean") || t == QLatin1String("bool")) {
        return QMetaType::Bool;
    }
    return QMetaType::QString;
}

}  // namespace

RowReader::RowReader(Connection& conn, const QString& sql, const Params& params)
    : m_db(nativeHandle(conn)), m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &m_st, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
    }
    if (m_st == nullptr) {
        throw DbError(QStringLiteral("语句为空"), sql);
    }
    m_columns = sqlite3_column_count(m_st);
    // As with Query, a value for a name the statement lacks is ignored and a
    // placeholder given no value reads as null.
    for (const auto& [name, value] : params) {
        const int index = sqlite3_bind_parameter_index(m_st, name.toUtf8().constData());
        if (index == 0) {
            continue;
        }
        rc = bindOne(m_st, index, value);
        if (rc != SQLITE_OK) {
            fail(rc);
        }
    }
    conn.runExecHook(sql);
}

RowReader::~RowReader()
{
    sqlite3_finalize(m_st);
}

void RowReader::fail(int rc) const
{
    throw engineError(m_db, rc, m_sql);
}

DbError engineError(sqlite3* db, int rc, const QString& sql)
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    return DbError(engineErrorText(rc, msg, QString::fromUtf8(sqlite3_errstr(rc))), sql);
}

QString RowReader::columnName(int i) const
{
    // The driver drops the quotes of a quoted name.
    return QString::fromUtf8(sqlite3_column_name(m_st, i)).remove(QLatin1Char('"'));
}

void RowReader::learnTypes(bool haveRow)
{
    m_types.clear();
    m_types.reserve(m_columns);
    for (int i = 0; i < m_columns; ++i) {
        const char* decl = sqlite3_column_decltype(m_st, i);
        if (decl != nullptr && *decl != '\0') {
            m_types << declaredType(decl);
            continue;
        }
        switch (haveRow ? sqlite3_column_type(m_st, i) : SQLITE_NULL) {
        case SQLITE_INTEGER:
            m_types << QMetaType::Int;
            break;
        case SQLITE_FLOAT:
            m_types << QMetaType::Double;
            break;
        case SQLITE_BLOB:
            m_types << QMetaType::QByteArray;
            break;
        case SQLITE_TEXT:
            m_types << QMetaType::QString;
            break;
        default:
            m_types << QMetaType::UnknownType;
            break;
        }
    }
}

bool RowReader::next()
{
    if (m_done) {
        return false;
    }
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW) {
        if (m_types.isEmpty() && m_columns > 0) {
            learnTypes(true);
        }
        return true;
    }
    m_done = true;
    if (rc == SQLITE_DONE) {
        if (m_types.isEmpty() && m_columns > 0) {
            learnTypes(false);
        }
        return false;
    }
    fail(rc);
}

QVariant RowReader::value(int i) const
{
    switch (sqlite3_column_type(m_st, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_st, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_st, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_st, i)));
    }
    default: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
        return QVariant(QString::fromUtf8(data, sqlite3_column_bytes(m_st, i)));
    }
    }
}

QByteArrayView RowReader::utf8(int i) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
    return data == nullptr ? QByteArrayView() : QByteArrayView(data, sqlite3_column_bytes(m_st, i));
}

bool RowReader::isNull(int i) const
{
    return sqlite3_column_type(m_st, i) == SQLITE_NULL;
}

// ---------------------------------------------------------------- ReadSnapshot

ReadSnapshot::ReadSnapshot(Connection& conn)
{
    sqlite3* db = nativeHandle(conn);
    if (conn.inTransaction() || sqlite3_get_autocommit(db) == 0) {
        return;
    }
    // Not a data statement: the test seam for failing statements leaves it alone.
    const int rc = sqlite3_exec(db, "begin deferred", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw DbError(engineErrorText(rc, QString::fromUtf8(sqlite3_errmsg(db)), QString()), QStringLiteral("begin"));
    }
    m_db = db;
}

ReadSnapshot::~ReadSnapshot()
{
    if (m_db != nullptr && sqlite3_get_autocommit(m_db) == 0) {
        // Committed, not rolled back: a statement that wrote meanwhile keeps
        // what it wrote, as it would have outside the snapshot.
        if (sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        }
    }
}
