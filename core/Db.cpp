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
#include <QSqlField>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <exception>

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

// ---------------------------------------------------------------- statement cache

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

// How the list reader binds a value.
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

// How the Qt driver binds a value (after toBindValue): whole numbers of int
// size and truth values as int, longer ones as 64 bits, reals as double, texts
// as UTF-16 text, bytes as a blob, anything else as its text.
int bindLikeDriver(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (bindsAsNull(v)) {
        return sqlite3_bind_null(st, index);
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto* b = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(st, index, b->constData(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(st, index, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::QString: {
        const auto* str = static_cast<const QString*>(v.constData());
        return sqlite3_bind_text16(st, index, str->utf16(), static_cast<int>(str->size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QString str = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        return sqlite3_bind_text16(st, index, str.utf16(), static_cast<int>(str.size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QString str = v.toString();
        return sqlite3_bind_text16(st, index, str.utf16(), static_cast<int>(str.size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    }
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

// The record type the driver gives a column without a declared type, from the
// storage class of the first row's value (none without a row).
QMetaType::Type storedType(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER:
        return QMetaType::Int;
    case SQLITE_FLOAT:
        return QMetaType::Double;
    case SQLITE_BLOB:
        return QMetaType::QByteArray;
    case SQLITE_TEXT:
        return QMetaType::QString;
    default:
        return QMetaType::UnknownType;
    }
}

// A column's name as the driver gives it: without the quotes of a quoted name.
QString columnNameOf(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(sqlite3_column_name(st, i)).remove(QLatin1Char('"'));
}

QMetaType::Type columnRecordType(sqlite3_stmt* st, int i, int firstRowStorageClass)
{
    const char* decl = sqlite3_column_decltype(st, i);
    return decl != nullptr && *decl != '\0' ? declaredType(decl) : storedType(firstRowStorageClass);
}

// A column of the current row as the Qt driver gives it: whole numbers as
// qlonglong, reals as double, texts as QString (from the engine's UTF-16 or
// from its UTF-8), blobs as QByteArray, null as a null QString.
QVariant columnValue(sqlite3_stmt* st, int i, bool textAsUtf16)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(st, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(st, i)));
    }
    default:
        if (textAsUtf16) {
            const auto* data = static_cast<const QChar*>(sqlite3_column_text16(st, i));
            return QVariant(QString(data, sqlite3_column_bytes16(st, i) / static_cast<int>(sizeof(QChar))));
        }
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QVariant(QString::fromUtf8(data, sqlite3_column_bytes(st, i)));
    }
}

// Statements given back and kept per text, at most this many in all: the
// least recently used go first.
constexpr int kKeptStatements = 160;
// Copies of one text kept for cursors open on it at once.
constexpr int kKeptPerText = 4;

}  // namespace

struct StatementSlot {
    sqlite3_stmt* st = nullptr;
    QString sql;
    quint64 lastUse = 0;
    bool closed = false;  // finalised when its connection closed
    // Placeholder names with their indexes, learnt as they are bound; a user
    // binds them in the same order each time, so the next one is tried first.
    std::vector<std::pair<QString, int>> parameters;
    size_t nextParameter = 0;
};

class StatementCache {
public:
    ~StatementCache() { detach(); }

    void attach(sqlite3* db)
    {
        detach();
        m_db = db;
    }

    // Every statement finalised, held ones included (they read as gone).
    void detach()
    {
        for (const std::shared_ptr<StatementSlot>& slot : std::as_const(m_live)) {
            sqlite3_finalize(slot->st);
            slot->st = nullptr;
            slot->closed = true;
        }
        m_live.clear();
        m_free.clear();
        m_freeCount = 0;
        m_db = nullptr;
    }

    sqlite3* db() const { return m_db; }
    quint64 prepared() const { return m_prepared; }
    int kept() const { return m_freeCount; }

    std::shared_ptr<StatementSlot> take(const QString& sql)
    {
        if (m_db == nullptr) {
            throw DbError(QStringLiteral("数据库未连接"), sql);
        }
        auto it = m_free.find(sql);
        if (it != m_free.end() && !it->empty()) {
            std::shared_ptr<StatementSlot> slot = std::move(it->back());
            it->pop_back();
            --m_freeCount;
            return slot;
        }
        auto slot = std::make_shared<StatementSlot>();
        slot->sql = sql;
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()) + 1, &slot->st, &tail);
        if (rc != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(slot->st);
            throw DbError(engineErrorText(rc, msg, QStringLiteral("Unable to execute statement")), sql);
        }
        if (slot->st == nullptr) {
            return slot;  // nothing but blanks or comments: not kept
        }
        if (tail != nullptr && !QString::fromUtf8(tail).trimmed().isEmpty()) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(slot->st);
            throw DbError(engineErrorText(SQLITE_MISUSE, msg, QStringLiteral("Unable to execute multiple statements at a time")),
                          sql);
        }
        m_live.insert(slot.get(), slot);
        ++m_prepared;
        return slot;
    }

    void giveBack(const std::shared_ptr<StatementSlot>& slot)
    {
        if (slot->st == nullptr || !m_live.contains(slot.get())) {
            return;  // finalised when the connection closed
        }
        // Reset, it holds no read of the file open and no values of its user.
        sqlite3_reset(slot->st);
        sqlite3_clear_bindings(slot->st);
        std::vector<std::shared_ptr<StatementSlot>>& copies = m_free[slot->sql];
        if (static_cast<int>(copies.size()) >= kKeptPerText) {
            drop(slot);
            return;
        }
        slot->lastUse = ++m_clock;
        copies.push_back(slot);
        if (++m_freeCount > kKeptStatements) {
            dropLeastRecentlyUsed();
        }
    }

private:
    void drop(const std::shared_ptr<StatementSlot>& slot)
    {
        sqlite3_finalize(slot->st);
        slot->st = nullptr;
        m_live.remove(slot.get());
    }

    void dropLeastRecentlyUsed()
    {
        QString oldestText;
        quint64 oldest = 0;
        bool found = false;
        for (auto it = m_free.cbegin(); it != m_free.cend(); ++it) {
            for (const std::shared_ptr<StatementSlot>& slot : it.value()) {
                if (!found || slot->lastUse < oldest) {
                    oldest = slot->lastUse;
                    oldestText = it.key();
                    found = true;
                }
            }
        }
        if (!found) {
            return;
        }
        std::vector<std::shared_ptr<StatementSlot>>& copies = m_free[oldestText];
        auto victim = std::min_element(copies.begin(), copies.end(),
                                       [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
        drop(*victim);
        copies.erase(victim);
        if (copies.empty()) {
            m_free.remove(oldestText);
        }
        --m_freeCount;
    }

    sqlite3* m_db = nullptr;
    QHash<StatementSlot*, std::shared_ptr<StatementSlot>> m_live;  // every statement not finalised
    QHash<QString, std::vector<std::shared_ptr<StatementSlot>>> m_free;
    int m_freeCount = 0;
    quint64 m_clock = 0;
    quint64 m_prepared = 0;
};

StatementLease::~StatementLease()
{
    giveBack();
}

void StatementLease::take(Connection& conn, const QString& sql)
{
    giveBack();
    m_slot = conn.statementCache()->take(sql);
    m_cache = conn.statementCache();
}

void StatementLease::giveBack()
{
    if (m_slot == nullptr) {
        return;
    }
    if (const std::shared_ptr<StatementCache> cache = m_cache.lock()) {
        cache->giveBack(m_slot);
    }
    m_slot.reset();
    m_cache.reset();
}

bool StatementLease::closed() const
{
    return m_slot != nullptr && m_slot->closed;
}

sqlite3_stmt* StatementLease::stmt() const
{
    return m_slot != nullptr ? m_slot->st : nullptr;
}

sqlite3* StatementLease::db() const
{
    const std::shared_ptr<StatementCache> cache = m_cache.lock();
    return cache != nullptr ? cache->db() : nullptr;
}

int StatementLease::parameterIndex(const QString& name) const
{
    if (stmt() == nullptr) {
        return 0;
    }
    std::vector<std::pair<QString, int>>& known = m_slot->parameters;
    const size_t n = known.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t at = (m_slot->nextParameter + k) % n;
        if (known[at].first == name) {
            m_slot->nextParameter = at + 1;
            return known[at].second;
        }
    }
    const int index = sqlite3_bind_parameter_index(m_slot->st, name.toUtf8().constData());
    known.emplace_back(name, index);
    m_slot->nextParameter = known.size();
    return index;
}

// ---------------------------------------------------------------- Connection

namespace {
// The handle of an open connection, for the connection's own use.
sqlite3* handleOf(Connection& conn);
}  // namespace

Connection::Connection() : m_statements(std::make_shared<StatementCache>())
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
    m_statements->attach(handleOf(*this));
    try {
        // Reading the schema proves the file is a database at all.
        scalar(QStringLiteral("select count(*) from sqlite_master"));
        registerSqlFunctions(handleOf(*this));
        exec(QStringLiteral("pragma journal_mode=wal"));
        exec(QStringLiteral("pragma synchronous=full"));
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close()
{
    // Lists still being read take their rows from the file they began on; one
    // that fails keeps its failure and says so when its rows are needed.
    finishOpenReads();
    // The engine keeps a file open while any statement of it lives: every
    // prepared one goes first, held or not.
    m_statements->detach();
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

void Connection::finishOpenReads()
{
    while (!m_openReads.empty()) {
        RowReader* r = m_openReads.back();
        m_openReads.pop_back();
        // Taken out of the reader first: finishing lets the reader go.
        const std::function<void()> finish = std::move(r->m_finish);
        r->m_finish = nullptr;
        try {
            finish();
        } catch (const DbError&) {
            // The read's own failure: its list keeps it and says so when its
            // rows are next needed. Its statement is let go all the same, so
            // what the connection was about to do goes on.
        }
    }
}

quint64 Connection::statementsPrepared() const
{
    return m_statements->prepared();
}

int Connection::statementsKept() const
{
    return m_statements->kept();
}

void Connection::runExecHook(const QString& sql) const
{
    if (m_hook) {
        m_hook(sql);
    }
}

// ---------------------------------------------------------------- Query

Query::Query(Connection& conn) : m_conn(&conn) {}

Query::~Query() = default;

void Query::fail(int rc, const QString& what) const
{
    sqlite3* db = m_st.db();
    const QString msg = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    // Reset after the message is read: a failed statement holds nothing open.
    if (sqlite3_stmt* st = m_st.stmt()) {
        sqlite3_reset(st);
    }
    throw DbError(engineErrorText(rc, msg, what), m_sql);
}

void Query::prepare(const QString& sql)
{
    m_active = false;
    m_at = At::BeforeFirst;
    m_bound.clear();
    m_dirty.clear();
    m_st.giveBack();
    m_sql = sql;
    m_st.take(*m_conn, sql);  // "数据库未连接" when the connection is closed
}

void Query::takeAgainAfterReopen()
{
    if (!m_st.closed() || m_conn->statementCache()->db() == nullptr) {
        return;
    }
    // The connection was closed (backup, restore) and opened again: the same
    // statement on it, with every value bound so far.
    m_st.take(*m_conn, m_sql);
    m_dirty.clear();
    for (size_t i = 0; i < m_bound.size(); ++i) {
        if (m_bound[i].isValid()) {
            m_dirty.push_back(static_cast<int>(i));
        }
    }
}

void Query::bind(const QString& name, const QVariant& value)
{
    takeAgainAfterReopen();
    const int index = m_st.parameterIndex(name);
    if (index <= 0) {
        return;
    }
    const auto at = static_cast<size_t>(index);
    if (m_bound.size() <= at) {
        m_bound.resize(at + 1);
    }
    m_bound[at] = toBindValue(value);
    // A value never given stays as it is: invalid, and bound as null.
    if (!m_bound[at].isValid()) {
        m_bound[at] = QVariant(QMetaType::fromType<QString>());
    }
    m_dirty.push_back(index);
}

void Query::bindAll(const Params& params)
{
    for (const auto& [name, value] : params) {
        bind(name, value);
    }
}

void Query::exec()
{
    takeAgainAfterReopen();
    sqlite3_stmt* st = m_st.stmt();
    m_active = false;
    m_at = At::BeforeFirst;
    m_columnsKnown = false;
    m_tables.clear();
    m_types.clear();
    m_firstRowTypes.clear();
    if (st == nullptr) {
        // Nothing prepared, or nothing but blanks, or the connection closed since.
        throw DbError(m_st.closed() ? QStringLiteral("数据库未连接") : QStringLiteral("No query"), m_sql);
    }
    sqlite3_reset(st);
    // Only what was bound since the last run: the statement keeps the rest.
    for (const int index : std::as_const(m_dirty)) {
        const int rc = bindLikeDriver(st, index, m_bound[static_cast<size_t>(index)]);
        if (rc != SQLITE_OK) {
            m_dirty.clear();
            fail(rc, QStringLiteral("Unable to bind parameters"));
        }
    }
    m_dirty.clear();
    if (sqlite3_stmt_readonly(st) == 0) {
        m_conn->finishOpenReads();  // a write is made on the newest state of the file
    }
    m_conn->runExecHook(m_sql);
    // The first row is read at once, as the driver does: a statement that
    // fails does so here.
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        m_firstRowTypes.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            m_firstRowTypes[static_cast<size_t>(i)] = sqlite3_column_type(st, i);
        }
        m_at = At::FirstPending;
    } else if (rc == SQLITE_DONE) {
        sqlite3_reset(st);
        m_at = At::AfterLast;
    } else {
        fail(rc, QStringLiteral("Unable to fetch row"));
    }
    m_active = true;
}

void Query::exec(const QString& sql, const Params& params)
{
    prepare(sql);
    bindAll(params);
    exec();
}

bool Query::next()
{
    if (!m_active) {
        return false;
    }
    switch (m_at) {
    case At::FirstPending:
        m_at = At::Row;
        return true;
    case At::Row:
        break;
    case At::BeforeFirst:
    case At::AfterLast:
        m_at = At::AfterLast;
        return false;
    }
    sqlite3_stmt* st = m_st.stmt();
    if (st == nullptr) {
        m_at = At::AfterLast;
        return false;
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        return true;
    }
    // The end, or a row that cannot be read: the rows end there, as with the driver.
    sqlite3_reset(st);
    m_at = At::AfterLast;
    return false;
}

void Query::learnColumns() const
{
    if (m_columnsKnown) {
        return;
    }
    m_names.clear();
    m_tables.clear();
    m_types.clear();
    sqlite3_stmt* st = m_st.stmt();
    const int n = st != nullptr ? sqlite3_column_count(st) : 0;
    for (int i = 0; i < n; ++i) {
        m_names << columnNameOf(st, i);
    }
    m_columnsKnown = true;
}

void Query::learnColumnDetails() const
{
    learnColumns();
    if (m_tables.size() == m_names.size()) {
        return;
    }
    m_tables.clear();
    m_types.clear();
    sqlite3_stmt* st = m_st.stmt();
    for (int i = 0; i < m_names.size(); ++i) {
        m_tables << QString::fromUtf8(sqlite3_column_table_name(st, i)).remove(QLatin1Char('"'));
        const size_t k = static_cast<size_t>(i);
        m_types << columnRecordType(st, i, k < m_firstRowTypes.size() ? m_firstRowTypes[k] : SQLITE_NULL);
    }
}

int Query::fieldIndex(const QString& field) const
{
    learnColumns();
    // Names compare as the driver's record compares them: without letter case,
    // and "table.column" also by the column of that table.
    const qsizetype dot = field.indexOf(QLatin1Char('.'));
    for (int i = 0; i < m_names.size(); ++i) {
        const QString& name = m_names[i];
        // Names that match without letter case are of one length.
        if (name.size() == field.size() && (name == field || name.compare(field, Qt::CaseInsensitive) == 0)) {
            return i;
        }
        if (dot >= 0) {
            learnColumnDetails();
            if (name.compare(QStringView(field).mid(dot + 1), Qt::CaseInsensitive) == 0 &&
                m_tables[i].compare(QStringView(field).left(dot), Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
    }
    return -1;
}

QVariant Query::value(const QString& field) const
{
    const int i = fieldIndex(field);
    if (i < 0) {
        throw DbError(QStringLiteral("Field '%1' not found").arg(field), m_sql);
    }
    return value(i);
}

QVariant Query::value(int index) const
{
    sqlite3_stmt* st = m_st.stmt();
    if (!m_active || m_at != At::Row || st == nullptr || index < 0 || index >= sqlite3_column_count(st)) {
        return QVariant();
    }
    // Texts as the driver reads them: through the engine's UTF-16.
    return columnValue(st, index, true);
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

QSqlRecord Query::record() const
{
    QSqlRecord rec;
    if (!m_active) {
        return rec;
    }
    learnColumnDetails();
    for (int i = 0; i < m_names.size(); ++i) {
        rec.append(QSqlField(m_names[i], QMetaType(m_types[i]), m_tables[i]));
    }
    return rec;
}

int Query::rowsAffected() const
{
    sqlite3* db = m_st.db();
    return m_active && db != nullptr ? sqlite3_changes(db) : -1;
}

QVariant Query::lastInsertId() const
{
    sqlite3* db = m_st.db();
    if (m_active && db != nullptr) {
        const qint64 id = sqlite3_last_insert_rowid(db);
        if (id != 0) {
            return id;
        }
    }
    return QVariant();
}

void Query::close()
{
    if (sqlite3_stmt* st = m_st.stmt()) {
        sqlite3_reset(st);
    }
    m_active = false;
    m_at = At::BeforeFirst;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& conn) : m_conn(&conn)
{
    if (conn.m_tx != nullptr) {
        throw DbError(QStringLiteral("已在事务中，不能再开始事务"));
    }
    // An open read would hold the transaction to a state other workstations
    // may have written past, and its writes would fail.
    conn.finishOpenReads();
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

EngineHandle::~EngineHandle()
{
    if (db != nullptr) {
        sqlite3_close_v2(db);
    }
}

namespace {
sqlite3* handleOf(Connection& conn)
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
}  // namespace

sqlite3* nativeHandle(Connection& conn)
{
    sqlite3* h = handleOf(conn);
    conn.finishOpenReads();
    return h;
}


RowReader::RowReader(Connection& conn, const QString& sql, const Params& params)
    : m_db(handleOf(conn)), m_conn(&conn), m_sql(sql)
{
    m_lease.take(conn, sql);
    sqlite3_stmt* st = m_lease.stmt();
    if (st == nullptr) {
        throw DbError(QStringLiteral("语句为空"), sql);
    }
    m_columns = sqlite3_column_count(st);
    // As with Query, a value for a name the statement lacks is ignored and a
    // placeholder given no value reads as null.
    for (const auto& [name, value] : params) {
        const int index = m_lease.parameterIndex(name);
        if (index == 0) {
            continue;
        }
        const int rc = bindOne(st, index, value);
        if (rc != SQLITE_OK) {
            fail(rc);
        }
    }
    conn.runExecHook(sql);
}

RowReader::~RowReader()
{
    leaveConnection();
}

void RowReader::keepOpen(std::function<void()> finish)
{
    leaveConnection();
    m_finish = std::move(finish);
    if (m_finish) {
        m_conn->m_openReads.push_back(this);
    }
}

void RowReader::leaveConnection()
{
    if (m_finish) {
        std::erase(m_conn->m_openReads, this);
        m_finish = nullptr;
    }
}

sqlite3_stmt* RowReader::statement() const
{
    sqlite3_stmt* st = m_lease.stmt();
    if (st == nullptr) {
        // The connection closed while the rows were being read.
        throw DbError(QStringLiteral("数据库未连接"), m_sql);
    }
    return st;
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
    return columnNameOf(statement(), i);
}

void RowReader::learnTypes(bool haveRow)
{
    sqlite3_stmt* st = statement();
    m_types.clear();
    m_types.reserve(m_columns);
    for (int i = 0; i < m_columns; ++i) {
        m_types << columnRecordType(st, i, haveRow ? sqlite3_column_type(st, i) : SQLITE_NULL);
    }
}

bool RowReader::next()
{
    if (m_done) {
        return false;
    }
    sqlite3_stmt* st = statement();
    const int rc = sqlite3_step(st);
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
        // Read to the end: no read of the file stays open.
        sqlite3_reset(st);
        return false;
    }
    fail(rc);
}

QVariant RowReader::value(int i) const
{
    return columnValue(statement(), i, false);
}

QByteArrayView RowReader::utf8(int i) const
{
    sqlite3_stmt* st = statement();
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return data == nullptr ? QByteArrayView() : QByteArrayView(data, sqlite3_column_bytes(st, i));
}

bool RowReader::isNull(int i) const
{
    return sqlite3_column_type(statement(), i) == SQLITE_NULL;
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
