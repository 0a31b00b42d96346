#include "SchemaCheck.h"

#include "Db.h"
#include "DbSetup.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace SchemaCheck {

namespace {

// One object of a schema: its type, name and table, and its statement
// normalised (normalisedSql).
struct SchemaObject {
    QString type;
    QString name;
    QString table;
    QString sql;
};

// The goods look-up index: a full-text table that keeps its data in storage
// tables of its own, named after it.
const QString kLookupIndex = QStringLiteral("goods_fts");
const char* const kLookupStorage[] = {"data", "idx", "content", "docsize", "config"};

// Objects the schema gained after the first release, each with the form the
// releases before made it in (none: they did not have it). A database of an
// earlier release differs from the program's schema in these only.
struct EarlierForm {
    const char* type;
    const char* name;
    const char* sql;  // null: not there
};
const EarlierForm kEarlierForms[] = {
    {"index", "ix_goods_barcode", nullptr},
    {"table", "goods_fts", nullptr},
    {"trigger", "goods_fts_ai", nullptr},
    {"trigger", "goods_fts_ad", nullptr},
    {"trigger", "goods_fts_au", nullptr},
    {"index", "ix_djd3_spno", nullptr},
    {"index", "ix_djm_member_type", nullptr},
    {"index", "ix_djm_member_type", "create index ix_djm_member_type on djm (membercode, djtype)"},
    {"table", "kjqyem", "create table kjqyem (kid integer primary key, keepdate text not null unique)"},
};

[[noreturn]] void fail(int rc, const QString& what)
{
    throw DbError(what + QStringLiteral("：") + engineCodeText(rc));
}

void exec(sqlite3* db, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc, QStringLiteral("更新数据库结构失败"));
    }
}

// Every object with its statement as stored, in the order made.
struct Stored {
    SchemaObject object;
    QString text;
};

// SQLite's statistics of the data, made by a database tool's ANALYZE: derived,
// as the look-up index is, and never part of the program's schema.
bool isStatistics(const QString& type, const QString& name)
{
    if (type != QLatin1String("table")) {
        return false;
    }
    for (const char* table : {"sqlite_stat1", "sqlite_stat2", "sqlite_stat3", "sqlite_stat4"}) {
        if (name.compare(QLatin1String(table), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool isLookupStorage(const QString& type, const QString& name)
{
    if (type != QLatin1String("table")) {
        return false;
    }
    for (const char* suffix : kLookupStorage) {
        if (name.compare(kLookupIndex + QLatin1Char('_') + QLatin1String(suffix), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QList<Stored> storedSchema(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    const char* sql = "select type, name, tbl_name, sql from sqlite_master order by rowid";
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc, QStringLiteral("读取数据库结构失败"));
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    auto text = [st](int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return p == nullptr ? QString() : QString::fromUtf8(p, sqlite3_column_bytes(st, i));
    };
    QList<Stored> out;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Stored s;
        s.object.type = text(0).toLower();
        s.object.name = text(1);
        s.object.table = text(2);
        s.text = text(3);
        s.object.sql = normalisedSql(s.text);
        out << s;
    }
    if (rc != SQLITE_DONE) {
        fail(rc, QStringLiteral("读取数据库结构失败"));
    }
    return out;
}

// The settings of the look-up index, each row as "key=value" in SQL's own
// notation, in order.
QStringList lookupSettings(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("select quote(k) || '=' || quote(v) from \"%1_config\" order by 1")
                               .arg(kLookupIndex)
                               .toUtf8();
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc, QStringLiteral("读取数据库结构失败"));
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    QStringList out;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                 sqlite3_column_bytes(st, 0));
    }
    if (rc != SQLITE_DONE) {
        fail(rc, QStringLiteral("读取数据库结构失败"));
    }
    return out;
}

// The rows of the look-up index's data table.
using DataRows = QList<QPair<qint64, QByteArray>>;

DataRows lookupData(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        QStringLiteral("select id, block from \"%1_data\" order by id").arg(kLookupIndex).toUtf8();
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc, QStringLiteral("读取数据库结构失败"));
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    DataRows out;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* block = static_cast<const char*>(sqlite3_column_blob(st, 1));
        out.append({sqlite3_column_int64(st, 0), QByteArray(block, sqlite3_column_bytes(st, 1))});
    }
    if (rc != SQLITE_DONE) {
        fail(rc, QStringLiteral("读取数据库结构失败"));
    }
    return out;
}

// The schema the program's script makes, in a database of its own in memory,
// with the settings and the data its look-up index starts with, empty.
struct Program {
    QList<Stored> objects;
    QStringList settings;
    DataRows emptyData;
};

Program programSchema()
{
    EngineHandle mem;
    if (sqlite3_open_v2(":memory:", &mem.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw DbError(QStringLiteral("内存不足"));
    }
    exec(mem.db, DbSetup::schemaScript());
    return {storedSchema(mem.db), lookupSettings(mem.db), lookupData(mem.db)};
}

QString key(const SchemaObject& o)
{
    return o.type + QLatin1Char(' ') + o.name.toLower();
}

bool sameObject(const SchemaObject& a, const SchemaObject& b)
{
    return a.type == b.type && a.name.compare(b.name, Qt::CaseInsensitive) == 0 &&
           a.table.compare(b.table, Qt::CaseInsensitive) == 0 && a.sql == b.sql;
}

// Whether the object as the database has it (none: null) is a form an earlier
// release made.
bool earlierForm(const SchemaObject& program, const SchemaObject* have)
{
    // The additions a database gets when the program opens it, with the index
    // of each added table's own key.
    const QStringList additions = DbSetup::schemaAdditions();
    if (have == nullptr && (additions.contains(program.name, Qt::CaseInsensitive) ||
                            (program.type == QLatin1String("index") && program.sql.isEmpty() &&
                             additions.contains(program.table, Qt::CaseInsensitive)))) {
        return true;
    }
    for (const EarlierForm& f : kEarlierForms) {
        if (program.type != QLatin1String(f.type) || program.name.compare(QLatin1String(f.name), Qt::CaseInsensitive)) {
            continue;
        }
        if (f.sql == nullptr ? have == nullptr : have != nullptr && have->sql == normalisedSql(QString::fromUtf8(f.sql))) {
            return true;
        }
    }
    return false;
}

QString textEncoding(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "pragma encoding", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc, QStringLiteral("读取数据库结构失败"));
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        fail(rc, QStringLiteral("读取数据库结构失败"));
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
}

// Gives the look-up index the data of an empty one, in place of what it held,
// through a table that a defensive connection keeps from ordinary statements.
void resetLookupData(sqlite3* db, const DataRows& rows)
{
    int defensive = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    const auto restore =
        qScopeGuard([&] { sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, defensive, nullptr); });
    exec(db, QStringLiteral("delete from \"%1_data\"").arg(kLookupIndex));
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        QStringLiteral("insert into \"%1_data\" (id, block) values (?, ?)").arg(kLookupIndex).toUtf8();
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc, QStringLiteral("更新数据库结构失败"));
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    for (const auto& [id, block] : rows) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, id);
        sqlite3_bind_blob(st, 2, block.constData(), static_cast<int>(block.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            fail(rc, QStringLiteral("更新数据库结构失败"));
        }
    }
}

QString describe(const SchemaObject& o)
{
    return o.type + QLatin1Char(' ') + o.name;
}

// The kind of an object in the user's words.
QString typeText(const QString& type)
{
    if (type == QLatin1String("table")) {
        return QStringLiteral("表");
    }
    if (type == QLatin1String("index")) {
        return QStringLiteral("索引");
    }
    if (type == QLatin1String("trigger")) {
        return QStringLiteral("触发器");
    }
    if (type == QLatin1String("view")) {
        return QStringLiteral("视图");
    }
    return type;
}

Result foreign(const QString& difference, const QString& reason)
{
    Result r;
    r.verdict = Verdict::Foreign;
    r.difference = difference;
    r.reason = reason;
    return r;
}

Result missing(const SchemaObject& o)
{
    return foreign(QStringLiteral("missing ") + describe(o),
                   QStringLiteral("缺少") + typeText(o.type) + QLatin1Char(' ') + o.name);
}

Result different(const SchemaObject& o)
{
    return foreign(QStringLiteral("different ") + describe(o),
                   typeText(o.type) + QLatin1Char(' ') + o.name + QStringLiteral(" 与本系统的不同"));
}

Result extra(const SchemaObject& o)
{
    return foreign(QStringLiteral("extra ") + describe(o),
                   QStringLiteral("多出") + typeText(o.type) + QLatin1Char(' ') + o.name);
}

}  // namespace

QString normalisedSql(const QString& sql)
{
    // Blanks, names and letter case as SQLite reads them: only the ASCII blanks
    // part words, any other character belongs to a name (a no-break space
    // between "not" and "null" makes one name of them, and no constraint), and
    // only ASCII letters are the same in either case.
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u'\v';
    };
    const auto nameChar = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'$' || c.unicode() >= 0x80;
    };
    const auto folded = [](QString t) {
        for (QChar& c : t) {
            if (c >= u'A' && c <= u'Z') {
                c = QChar(c.unicode() + (u'a' - u'A'));
            }
        }
        return t;
    };
    QStringList tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (blank(c)) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n') {
                ++i;
            }
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A quoted text or name, its doubled quotes included; a text keeps
            // its letter case, a name does not.
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    if (close != u']' && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const QString token = sql.mid(i, j + 1 - i);
            tokens << (c == u'\'' ? token : folded(token));
            i = j + 1;
        } else if (nameChar(c) && c != u'$') {
            qsizetype j = i;
            while (j < n && nameChar(sql.at(j))) {
                ++j;
            }
            tokens << folded(sql.mid(i, j - i));
            i = j;
        } else {
            tokens << QString(c);
            ++i;
        }
    }
    return tokens.join(QLatin1Char(' '));
}

Result compare(sqlite3* db)
{
    // Texts as the program writes them: a file of another encoding would be
    // read by every connection already open as if it were of theirs.
    const QString encoding = textEncoding(db);
    if (encoding != QLatin1String("UTF-8")) {
        return foreign(QStringLiteral("encoding ") + encoding,
                       QStringLiteral("文字编码为 %1，本系统为 UTF-8").arg(encoding));
    }
    // The objects of the database in the order they were made, SQLite's own
    // tables among them (the counters of the keys it numbers), but neither its
    // statistics nor the storage tables of the goods look-up index, which that
    // index makes and keeps itself and which are looked at on their own below.
    QHash<QString, SchemaObject> have;
    QHash<QString, SchemaObject> storage;
    for (const Stored& s : storedSchema(db)) {
        if (isStatistics(s.object.type, s.object.name)) {
            continue;
        }
        (isLookupStorage(s.object.type, s.object.name) ? storage : have).insert(key(s.object), s.object);
    }
    const bool hasLookup = have.contains(QStringLiteral("table ") + kLookupIndex);
    const Program programDb = programSchema();
    QList<SchemaObject> programStorage;
    Result r;
    for (const Stored& s : programDb.objects) {
        const SchemaObject& program = s.object;
        if (isLookupStorage(program.type, program.name)) {
            programStorage << program;
            continue;
        }
        auto it = have.constFind(key(program));
        const SchemaObject* found = it == have.constEnd() ? nullptr : &*it;
        if (found != nullptr && sameObject(*found, program)) {
            have.remove(key(program));
            continue;
        }
        if (!earlierForm(program, found)) {
            return found == nullptr ? missing(program) : different(program);
        }
        r.upgrades << describe(program);
        have.remove(key(program));
    }
    if (!have.isEmpty()) {
        return extra(*have.cbegin());
    }
    // The look-up index's content is made afresh from the goods whatever it
    // holds, but its storage tables and its settings are its definition, and
    // no release of the program makes them otherwise. Without the index there
    // is no storage of it either.
    if (hasLookup) {
        for (const SchemaObject& program : programStorage) {
            auto it = storage.constFind(key(program));
            if (it == storage.constEnd()) {
                return missing(program);
            }
            if (!sameObject(*it, program)) {
                return different(program);
            }
            storage.remove(key(program));
        }
    }
    if (!storage.isEmpty()) {
        return extra(*storage.cbegin());
    }
    if (hasLookup && lookupSettings(db) != programDb.settings) {
        return foreign(QStringLiteral("settings of ") + kLookupIndex,
                       QStringLiteral("商品查询索引的设置与本系统的不同"));
    }
    r.verdict = r.upgrades.isEmpty() ? Verdict::Same : Verdict::Earlier;
    return r;
}

QStringList programIndexes()
{
    QStringList out;
    for (const Stored& s : programSchema().objects) {
        if (s.object.type == QLatin1String("index")) {
            out << s.object.name;
        }
    }
    return out;
}

void bringUpToDate(sqlite3* db)
{
    const Result r = compare(db);
    if (r.verdict == Verdict::Foreign) {
        throw DbError(QStringLiteral("不是本系统的数据库"));
    }
    const Program programDb = programSchema();
    const QList<Stored>& program = programDb.objects;
    exec(db, QStringLiteral("begin immediate"));
    try {
        // Older forms of changed objects go; names come from the program's own schema.
        QHash<QString, QString> haveSql;
        for (const Stored& s : storedSchema(db)) {
            haveSql.insert(key(s.object), s.object.sql);
        }
        for (const Stored& s : program) {
            const QString k = key(s.object);
            if (s.object.type != QLatin1String("table") && haveSql.contains(k) && haveSql.value(k) != s.object.sql) {
                exec(db, QStringLiteral("drop %1 \"%2\"").arg(s.object.type, s.object.name));
            }
        }
        // Statistics a database tool gathered are derived from the data the
        // file held: they go, as what the look-up index held does.
        for (const Stored& s : storedSchema(db)) {
            if (isStatistics(s.object.type, s.object.name)) {
                exec(db, QStringLiteral("drop table \"%1\"").arg(s.object.name.toLower()));
            }
        }
        // The look-up index is made afresh from the goods: what it held came
        // from outside with the file. SQLite reads the index's data table when
        // it drops the index, so that is first made the data of an empty index,
        // unread; its settings, which it reads too, were found the program's.
        if (haveSql.contains(QStringLiteral("table ") + kLookupIndex)) {
            resetLookupData(db, programDb.emptyData);
        }
        exec(db, QStringLiteral("drop table if exists \"%1\"").arg(kLookupIndex));
        for (const char* suffix : kLookupStorage) {
            exec(db, QStringLiteral("drop table if exists \"%1_%2\"").arg(kLookupIndex, QLatin1String(suffix)));
        }
        QHash<QString, bool> present;
        for (const Stored& s : storedSchema(db)) {
            present.insert(key(s.object), true);
        }
        for (const Stored& s : program) {
            // An index made by a key of its table has no statement of its own;
            // storage tables come with the table that owns them.
            if (s.text.isEmpty() || present.contains(key(s.object)) || isLookupStorage(s.object.type, s.object.name)) {
                continue;
            }
            exec(db, s.text);
        }
        exec(db, QStringLiteral("insert into \"%1\" (\"%1\") values ('rebuild')").arg(kLookupIndex));

        QList<SchemaObject> now;
        for (const Stored& s : storedSchema(db)) {
            now << s.object;
        }
        QList<SchemaObject> wanted;
        for (const Stored& s : program) {
            wanted << s.object;
        }
        const auto byKey = [](const SchemaObject& a, const SchemaObject& b) { return key(a) < key(b); };
        std::sort(now.begin(), now.end(), byKey);
        std::sort(wanted.begin(), wanted.end(), byKey);
        if (now.size() != wanted.size() ||
            !std::equal(now.cbegin(), now.cend(), wanted.cbegin(), sameObject)) {
            throw DbError(QStringLiteral("更新数据库结构失败"));
        }
        exec(db, QStringLiteral("commit"));
    } catch (...) {
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace SchemaCheck
