/*
 * Exercises the database layer over SQLite through Qt SQL: the Transaction guard and its nesting
 * rule, bound parameters, whole-day date ranges, the delivered schema's configuration rows,
 * refusals to open, Chinese messages for busy, read-only and constraint failures, password hashes
 * and ReadSnapshot. Query and RowReader are compared value by value with a plain QSqlQuery on the
 * same text. The statement cache is checked for a clean start after every kind of use, for
 * separate cursors on one text, for schema changes, for letting go on close and for a bound on
 * kept statements. Most tests use the fixture's conn().
 */
#include "core/AppPaths.h"
#include "core/DateTimeText.h"
#include "core/Db.h"
#include "core/DbSetup.h"
#include "core/Password.h"

#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace {

using DbLayerTest = DbTest;

TEST_F(DbLayerTest, GuardRollsBackUnlessCommittedAndRefusesNesting)
{
    {
        Transaction tx(conn());
        conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a')"));
        // A second guard on a connection that is already in a transaction throws; leaving the
        // block without commit then rolls the insert back.
        EXPECT_THROW(Transaction inner(conn()), DbError);
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from colors")).toInt(), 0);
    EXPECT_FALSE(conn().inTransaction());
    {
        Transaction tx(conn());
        conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a')"));
        tx.commit();
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from colors")).toInt(), 1);
}

TEST_F(DbLayerTest, BoundValuesAreNeverSql)
{
    const QString evil = QStringLiteral("x' or '1'='1");
    conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a')"));
    // The quote-laden text is bound as a value, so it matches no colorno and the scalar is null.
    EXPECT_TRUE(conn().scalar(QStringLiteral("select colorname from colors where colorno = :c"),
                              {{QStringLiteral(":c"), evil}}).isNull());
    // Codes compare without letter case, as the shop's data always has.
    conn().exec(QStringLiteral("insert into goods (spno, spname) values ('ab1', 'n')"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select spname from goods where spno = :c"),
                            {{QStringLiteral(":c"), QStringLiteral("AB1")}}).toString(),
              QStringLiteral("n"));
}

TEST_F(DbLayerTest, WholeDayRangeHoldsBillTimesAndReceiptDates)
{
    Transaction tx(conn());
    const Params bill{{QStringLiteral(":pid"), 1}, {QStringLiteral(":t"), QStringLiteral("203")},
                      {QStringLiteral(":d"), QDateTime(QDate(2014, 12, 1), QTime(10, 0))}};
    const Params receipt{{QStringLiteral(":pid"), 2}, {QStringLiteral(":t"), QStringLiteral("101")},
                         {QStringLiteral(":d"), QDate(2014, 12, 1)}};
    const Params nextDay{{QStringLiteral(":pid"), 3}, {QStringLiteral(":t"), QStringLiteral("101")},
                         {QStringLiteral(":d"), QDate(2014, 12, 2)}};
    for (const Params& p : {bill, receipt, nextDay}) {
        // The bill binds a QDateTime with 10:00, the receipt a bare QDate, and the third row the
        // next day.
        conn().exec(QStringLiteral("insert into djm (pid, djtype, djdate) values (:pid, :t, :d)"), p);
    }
    // A bare QDate is stored with a midnight time, so it sorts and compares like the bill's date
    // and time.
    EXPECT_EQ(conn().scalar(QStringLiteral("select djdate from djm where pid=2")).toString(),
              QStringLiteral("2014-12-01 00:00:00"));
    // dayStart and dayEnd bracket 1 December: the 10:00 bill and the midnight receipt both fall
    // inside, 2 December does not, giving 2.
    const int n = conn().scalar(QStringLiteral("select count(*) from djm where djdate between :sdt and :edt"),
                                {{QStringLiteral(":sdt"), DateTimeText::dayStart(QDate(2014, 12, 1))},
                                 {QStringLiteral(":edt"), DateTimeText::dayEnd(QDate(2014, 12, 1))}})
                      .toInt();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(DateTimeText::toDateTime(QStringLiteral("2014-12-01 10:00:00")),
              QDateTime(QDate(2014, 12, 1), QTime(10, 0)));
}

TEST_F(DbLayerTest, DeliveredDatabaseHasConfigurationRows)
{
    EXPECT_EQ(conn().scalar(QStringLiteral("select opername from operator where operno='001'")).toString(),
              QStringLiteral("admin"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select coalesce(pwd,'') from operator where operno='001'")).toString(),
              QString());
    for (const char* t : {"101", "203", "302"}) {
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djparams where djtype=:t"),
                                {{QStringLiteral(":t"), QString::fromLatin1(t)}}).toInt(), 1) << t;
    }
    for (int id : {1101, 1102, 1103, 1202, 1307, 1309}) {
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from menus where menuid=:id"),
                                {{QStringLiteral(":id"), id}}).toInt(), 1) << id;
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from sktype where skno in ('CASH','BANK') and sysflag='T'"))
                  .toInt(), 2);
    // The delivered file must be in WAL journal mode.
    EXPECT_EQ(conn().scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    // Copies of documents rely on identical column order.
    conn().exec(QStringLiteral("insert into djm (pid, djtype) values (1, '101')"));
    conn().exec(QStringLiteral("insert into djm2 select * from djm"));
    conn().exec(QStringLiteral("insert into goods (spno, barcode) values ('a', ''), ('b', ''), ('c', '123')"));
    // Two empty barcodes are accepted while a second '123' is refused, so only non-empty barcodes
    // must be unique.
    EXPECT_THROW(conn().exec(QStringLiteral("insert into goods (spno, barcode) values ('d', '123')")), DbError);
}

TEST(DbOpen, MissingOrBadFileIsRefusedAndNeverCreated)
{
    QTemporaryDir tmp;
    const QString missing = tmp.filePath(QStringLiteral("data/tarvex.mdb"));
    Connection c;
    // Opening a missing path must not create the file or its parent folder.
    EXPECT_THROW(c.open(missing), DbError);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(QDir(tmp.filePath(QStringLiteral("data"))).exists());

    const QString junk = tmp.filePath(QStringLiteral("junk.mdb"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a SQLite file, so open throws and the connection stays closed.
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(c.open(junk), DbError);
    EXPECT_FALSE(c.isOpen());

    // The maker refuses to overwrite a shop's file.
    EXPECT_THROW(DbSetup::createDatabase(junk), DbError);
    // An unchanged size shows createDatabase wrote nothing to the existing file.
    EXPECT_EQ(QFileInfo(junk).size(), 4096);
}

// A file deleted or replaced while the program has it open would take the
// writes and lose them at close: the commit fails, says so, and rolls back.
TEST_F(DbLayerTest, CommitIntoADeletedOrReplacedFileFails)
{
    const QString path = AppPaths::databasePath();
    const QString copy = file(QStringLiteral("copy.mdb"));
    ASSERT_TRUE(QFile::copy(path, copy));
    // The replaced case runs first because it uses up the copy by renaming it over the open file.
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replaced" : "deleted");
        if (replace) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(copy, path));
        } else {
            ASSERT_TRUE(QDir(file(QStringLiteral("data"))).removeRecursively());
        }
        Transaction tx(conn());
        conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a')"));
        try {
            tx.commit();
            ADD_FAILURE() << "commit reported success";
        } catch (const DbError& e) {
            // The message names the database path in native separators.
            EXPECT_EQ(e.message(), QStringLiteral("找不到数据库文件 ") + QDir::toNativeSeparators(path));
        }
        EXPECT_FALSE(conn().inTransaction());
        // The insert must be gone and the transaction ended whichever way the file vanished.
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from colors")).toInt(), 0);
    }
}

// A busy or read-only file is reported in words the user reads, not the
// engine's English.
TEST_F(DbLayerTest, BusyAndReadOnlyFilesAreReportedInChinese)
{
    Connection other;
    other.open(AppPaths::databasePath());
    // A 50 ms busy timeout makes the second writer give up quickly instead of waiting out the
    // default.
    conn().exec(QStringLiteral("pragma busy_timeout = 50"));
    {
        // The other connection holds a write transaction, so beginning one on conn() fails with
        // the busy message and must leave conn() outside a transaction.
        Transaction holding(other);
        try {
            Transaction tx(conn());
            ADD_FAILURE() << "a second writer started";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("数据库正忙（其他电脑正在保存），请稍后再试"));
        }
        EXPECT_FALSE(conn().inTransaction());
    }
    // Once the other writer is done, the save goes through.
    Transaction tx(conn());
    tx.commit();

    // query_only makes every later write fail as read-only for the rest of this connection's use
    // in the test.
    conn().exec(QStringLiteral("pragma query_only = 1"));
    try {
        conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a')"));
        ADD_FAILURE() << "a read-only database took a write";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库文件只读，不能写入"));
    }
}

// A row the schema refuses is reported in words the user reads.
TEST_F(DbLayerTest, SchemaRefusalsAreReportedInChinese)
{
    conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a')"));
    const struct {
        QString code;
        QString text;
    } cases[] = {
        {QString(21, QLatin1Char('x')), QStringLiteral("输入的内容太长，最多 20 个字符")},
        {QStringLiteral("01"), QStringLiteral("与已有的数据重复，不能保存")},
        {QString(), QStringLiteral("必填的内容为空，不能保存")},
    };
    for (const auto& c : cases) {
        try {
            conn().exec(QStringLiteral("insert into colors (colorno, colorname) values (:c, 'b')"),
                        {{QStringLiteral(":c"), c.code.isNull() ? QVariant() : QVariant(c.code)}});
            ADD_FAILURE() << "stored " << c.code.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.text);
        }
    }
}

TEST(PasswordHash, EmptyMeansNoneAndHashesVerifyCaseSensitively)
{
    // An empty stored hash means no password: only an empty entry passes.
    EXPECT_TRUE(Password::verify(QString(), QString()));
    EXPECT_FALSE(Password::verify(QString(), QStringLiteral("a")));
    const QString h = Password::hash(QStringLiteral("Abc123"));
    EXPECT_TRUE(h.startsWith(QStringLiteral("$argon2id$")));
    // Two hashes of one password differ, so verify must read its parameters from the stored hash
    // rather than hash again and compare.
    EXPECT_NE(h, Password::hash(QStringLiteral("Abc123")));  // salted
    EXPECT_TRUE(Password::verify(h, QStringLiteral("Abc123")));
    EXPECT_FALSE(Password::verify(h, QStringLiteral("abc123")));
    EXPECT_FALSE(Password::verify(h, QString()));
    // A stored plain-text password never verifies, even against itself.
    EXPECT_FALSE(Password::verify(QStringLiteral("Abc123"), QStringLiteral("Abc123")));  // never plain text
}

}  // namespace

// The outer snapshot reads the state from its start while another connection commits, and an inner
// snapshot nests without error. Inside a transaction a snapshot sees that transaction's own insert
// and leaves the transaction open for commit.
TEST_F(DbLayerTest, ReadSnapshotSeesOneStateAndNestsInsideATransaction)
{
    Connection other;
    other.open(conn().path());
    const auto colours = [&] { return conn().scalar(QStringLiteral("select count(*) from colors")).toInt(); };
    {
        ReadSnapshot snapshot(conn());
        EXPECT_EQ(colours(), 0);
        // Another workstation's save goes through and is not seen until the end.
        other.exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a')"));
        EXPECT_EQ(colours(), 0);
        ReadSnapshot inner(conn());
        EXPECT_EQ(colours(), 0);
    }
    EXPECT_EQ(colours(), 1);
    {
        Transaction tx(conn());
        conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('02', 'b')"));
        {
            ReadSnapshot snapshot(conn());
            EXPECT_EQ(colours(), 2);
        }
        EXPECT_TRUE(conn().inTransaction());
        tx.commit();
    }
    EXPECT_EQ(other.scalar(QStringLiteral("select count(*) from colors")).toInt(), 2);
}

namespace {

// What the Qt driver gives for a statement: column names, record types and
// every value, for comparison with Query and RowReader.
struct ReadResult {
    // Column names from the record, in order.
    QStringList names;
    // Record field meta type ids, compared between the readers.
    QList<int> types;
    // Every row's values, in column order.
    QList<QVariantList> rows;
};

// Every row of a statement that has run, through the record and value(i) it offers.
template <typename Statement>
ReadResult readAll(Statement& q)
{
    // Works for QSqlQuery and Query alike, since both give record(), next() and value(i); the
    // record is taken before the first next.
    ReadResult r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        r.names << rec.fieldName(i);
        r.types << rec.field(i).metaType().id();
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i) {
            row << q.value(i);
        }
        r.rows << row;
    }
    return r;
}

ReadResult readWithDriver(Connection& c, const QString& sql, const Params& params = {})
{
    QSqlQuery q(c.database());
    // Forward-only, since the rows are read once in order.
    q.setForwardOnly(true);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const auto& [name, value] : params) {
        // Values pass through toBindValue, so the reference read binds the same converted values
        // the layer does.
        q.bindValue(name, toBindValue(value));
    }
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return readAll(q);
}

ReadResult readWithQuery(Connection& c, const QString& sql, const Params& params = {})
{
    Query q(c);
    q.exec(sql, params);
    return readAll(q);
}

ReadResult readWithReader(Connection& c, const QString& sql, const Params& params = {})
{
    RowReader q(c, sql, params);
    // Names and types are asked for after the last row, so RowReader must keep them once it has
    // reached the end.
    ReadResult r;
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.columnCount(); ++i) {
            row << q.value(i);
        }
        rows << row;
    }
    for (int i = 0; i < q.columnCount(); ++i) {
        r.names << q.columnName(i);
        r.types << q.columnType(i);
    }
    r.rows = rows;
    return r;
}

// Reads once with the driver as reference. Then, in each of two rounds, reads with Query and with
// RowReader and compares names, record types, row count and, for every value, type id, nullness
// and equality.
void expectSameRead(Connection& c, const QString& sql, const Params& params = {})
{
    SCOPED_TRACE(sql.toStdString());
    const ReadResult a = readWithDriver(c, sql, params);
    // Twice each: the second time the statement comes from the cache.
    for (int round = 0; round < 2; ++round) {
        // Both layer reads run when the list is built, before either is compared.
        for (const auto& [reader, b] : {std::pair{"Query", readWithQuery(c, sql, params)},
                                        std::pair{"RowReader", readWithReader(c, sql, params)}}) {
            SCOPED_TRACE(reader);
            EXPECT_EQ(b.names, a.names);
            EXPECT_EQ(b.types, a.types);
            ASSERT_EQ(b.rows.size(), a.rows.size());
            for (qsizetype r = 0; r < a.rows.size(); ++r) {
                for (qsizetype i = 0; i < a.rows[r].size(); ++i) {
                    const QVariant& x = a.rows[r][i];
                    const QVariant& y = b.rows[r][i];
                    EXPECT_EQ(y.typeId(), x.typeId()) << a.names[i].toStdString();
                    EXPECT_EQ(y.isNull(), x.isNull()) << a.names[i].toStdString();
                    EXPECT_EQ(y, x) << a.names[i].toStdString();
                }
            }
        }
    }
}

TEST_F(DbLayerTest, QueryAndRowReaderReadEveryTableAsTheDriverDoes)
{
    // Every table of the delivered schema gets one row with every column set
    // and one with every column it allows left null.
    const QStringList tables = [&] {
        QStringList t;
        Query q(conn());
        q.exec(QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%'"));
        while (q.next()) {
            t << q.value(0).toString();
        }
        return t;
    }();
    ASSERT_GT(tables.size(), 20);
    for (const QString& table : tables) {
        Query info(conn());
        info.exec(QStringLiteral("select name, lower(type), \"notnull\", pk from pragma_table_info(:t)"),
                  {{QStringLiteral(":t"), table}});
        QStringList cols;
        QStringList kinds;
        QList<bool> required;
        while (info.next()) {
            cols << info.value(0).toString();
            kinds << info.value(1).toString();
            // A column counts as required when it is declared not null or is part of the primary
            // key.
            required << (info.value(2).toInt() != 0 || info.value(3).toInt() != 0);
        }
        // Pass 0 sets every column to 3, 12.75 or 甲0 by kind. Pass 1 sets only required columns to
        // 4, 13.75 or 甲1, leaving the others null. A table with no required column gets a
        // default-values row instead.
        for (int pass = 0; pass < 2; ++pass) {
            Params p;
            QStringList names;
            QStringList phs;
            for (qsizetype i = 0; i < cols.size(); ++i) {
                if (pass == 1 && !required[i]) {
                    continue;
                }
                // The kind comes from the declared type: int-prefixed is a whole number, real is a
                // double, anything else is text.
                QVariant v = kinds[i].startsWith(QLatin1String("int")) ? QVariant(qlonglong(3 + pass))
                             : kinds[i] == QLatin1String("real")       ? QVariant(12.75 + pass)
                                                                       : QVariant(QStringLiteral("甲%1").arg(pass));
                names << cols[i];
                phs << QStringLiteral(":p%1").arg(i);
                p.emplace_back(phs.last(), v);
            }
            conn().exec(names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(table)
                                        : QStringLiteral("insert or replace into %1 (%2) values (%3)")
                                              .arg(table, names.join(QLatin1Char(',')), phs.join(QLatin1Char(','))),
                        p);
        }
        expectSameRead(conn(), QStringLiteral("select * from %1").arg(table));
    }
    // A code holding double quotes and a name stored as raw bytes test quoting and blob reading.
    conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('\"q\"', x'e4b8ad')"));
    for (const char* sql : {
             "select count(*), sum(1.5), max(colorno), null, x'00ff', 'a' || colorname, 7 as \"quoted\" from colors",
             "select * from colors where colorno = '无'",           // no row: types from the declarations
             "select count(*) as n, null as blank from colors where 0",
             "select colorno as \"c\", cast(colorname as blob), colorno || \"colorname\" from colors order by colorno",
         }) {
        expectSameRead(conn(), QString::fromUtf8(sql));
    }
    // :c appears twice, :n binds null and :unused names no placeholder and must be ignored.
    expectSameRead(conn(), QStringLiteral("select * from colors where colorno like :c or colorname = :c or :n is null"),
                   {{QStringLiteral(":c"), QStringLiteral("甲%")}, {QStringLiteral(":n"), QVariant()},
                    {QStringLiteral(":unused"), 1}});
    // A placeholder never given reads as null.
    expectSameRead(conn(), QStringLiteral("select :never_given is null, colorno from colors"));
    // Each kind of value binds as the driver binds it.
    expectSameRead(conn(), QStringLiteral("select :i, :l, :d, :b, :s, :z, :y, :e"),
                   {{QStringLiteral(":i"), 7}, {QStringLiteral(":l"), qlonglong(6900249909070)},
                    {QStringLiteral(":d"), 2.5}, {QStringLiteral(":b"), true}, {QStringLiteral(":s"), QStringLiteral("甲")},
                    {QStringLiteral(":z"), QString()}, {QStringLiteral(":y"), QByteArray("\x00\x01", 2)},
                    {QStringLiteral(":e"), QString(QLatin1String(""))}});
    // Kinds the list reader binds its own way: statements bind them as the driver does.
    const QString kinds = QStringLiteral("select :f, :u, :h, :t, :w");
    // A float, the largest unsigned 64-bit value, a short, a QTime and text with a lone surrogate.
    // Only Query is compared here, and only rows and types.
    const Params values = {{QStringLiteral(":f"), 1.5f},
                           {QStringLiteral(":u"), qulonglong(18446744073709551615ULL)},
                           {QStringLiteral(":h"), QVariant::fromValue<short>(-3)},
                           {QStringLiteral(":t"), QTime(9, 5)},
                           {QStringLiteral(":w"), QString(QChar(0xD800)) + QStringLiteral("甲")}};
    const ReadResult driver = readWithDriver(conn(), kinds, values);
    const ReadResult query = readWithQuery(conn(), kinds, values);
    ASSERT_EQ(query.rows.size(), 1);
    EXPECT_EQ(query.rows, driver.rows);
    EXPECT_EQ(query.types, driver.types);
}

TEST_F(DbLayerTest, RowReaderReportsFailures)
{
    // An unknown table throws when the reader is built.
    EXPECT_THROW(RowReader(conn(), QStringLiteral("select * from no_such_table")), DbError);
    // The test seam runs before the statement, as for every other statement.
    conn().setExecHook([](const QString& sql) {
        if (sql.contains(QLatin1String("colors"))) {
            throw DbError(QStringLiteral("injected"), sql);
        }
    });
    // The hook throws for any text mentioning colors, so RowReader must run it before preparing or
    // stepping.
    EXPECT_THROW(RowReader(conn(), QStringLiteral("select * from colors")), DbError);
    conn().setExecHook({});
    // A read that cannot go on throws instead of ending the rows early.
    conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('00', 'a'), ('01', 'b')"));
    // abs() of the smallest whole number overflows on the second row.
    RowReader r(conn(), QStringLiteral("select abs(-9223372036854775807 - colorno) from colors order by colorno"));
    EXPECT_TRUE(r.next());
    EXPECT_THROW(r.next(), DbError);
}

}  // namespace

namespace {

// Collects colorno from every remaining row of a query that has already run.
QStringList colourCodes(Query& q)
{
    QStringList out;
    while (q.next()) {
        out << q.str(QStringLiteral("colorno"));
    }
    return out;
}

// A statement is prepared once and used again; whoever takes it next finds it
// at its start, with none of the values the last user bound, whatever that user
// left it in.
TEST_F(DbLayerTest, StatementsUsedAgainStartCleanAfterEveryKindOfUse)
{
    conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a'), ('02', 'b'), ('03', 'c')"));
    const QString list = QStringLiteral("select colorno from colors where colorno >= :from and "
                                        "(:upto is null or colorno <= :upto) order by colorno");
    const QString insert = QStringLiteral("insert into colors (colorno, colorname) values (:no, :name)");
    const QStringList all = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};

    // Left after its first row, with a bound upper limit.
    {
        // This query is dropped after one row with :upto bound; the next user binds only :from and
        // must see :upto as null and get all three rows.
        Query q(conn());
        q.exec(list, {{QStringLiteral(":from"), QStringLiteral("01")}, {QStringLiteral(":upto"), QStringLiteral("02")}});
        ASSERT_TRUE(q.next());
    }
    {
        Query q(conn());
        q.exec(list, {{QStringLiteral(":from"), QStringLiteral("01")}});  // no upper limit given: null
        EXPECT_EQ(colourCodes(q), all);
    }
    // Refused by the schema, then used with good values.
    {
        Query q(conn());
        // '01' repeats an existing row, so the schema refuses it after both values are bound.
        EXPECT_THROW(q.exec(insert, {{QStringLiteral(":no"), QStringLiteral("01")}, {QStringLiteral(":name"), QStringLiteral("x")}}),
                     DbError);
    }
    {
        Query q(conn());
        // :name is not given, so it must be null, not the 'x' left from the refused insert.
        q.exec(insert, {{QStringLiteral(":no"), QStringLiteral("04")}});  // the name never given: null
        EXPECT_EQ(q.rowsAffected(), 1);
    }
    EXPECT_TRUE(conn().scalar(QStringLiteral("select colorname from colors where colorno = '04'")).isNull());
    // Stopped by the test seam after its values were bound.
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(QLatin1String("insert"))) {
            throw DbError(QStringLiteral("injected"), sql);
        }
    });
    // The hook throws after binding; the next insert of '06' gives only :no and must not pick up
    // 'e'.
    EXPECT_THROW(conn().exec(insert, {{QStringLiteral(":no"), QStringLiteral("05")}, {QStringLiteral(":name"), QStringLiteral("e")}}),
                 DbError);
    conn().setExecHook({});
    conn().exec(insert, {{QStringLiteral(":no"), QStringLiteral("06")}});
    EXPECT_TRUE(conn().scalar(QStringLiteral("select colorname from colors where colorno = '06'")).isNull());
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from colors where colorno = '05'")).toInt(), 0);
    // A row that cannot be read ends the rows, as with the driver; the next
    // user of the text starts again at the first row.
    const QString overflow =
        QStringLiteral("select colorno, abs(-9223372036854775807 - (colorno = '02')) from colors order by colorno");
    for (int round = 0; round < 2; ++round) {
        Query q(conn());
        q.exec(overflow);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.str(QStringLiteral("colorno")), QStringLiteral("01"));
        EXPECT_FALSE(q.next());
    }
}

// Two cursors open on the same text at once each read their own rows, a
// statement and a list reader alike.
TEST_F(DbLayerTest, TwoCursorsOnOneTextReadTheirOwnRows)
{
    conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a'), ('02', 'b'), ('03', 'c')"));
    const QString sql = QStringLiteral("select colorno from colors where colorno >= :from order by colorno");
    // outer, inner and reader share one text, so the cache must give each its own statement while
    // outer is still mid-read.
    Query outer(conn());
    outer.exec(sql, {{QStringLiteral(":from"), QStringLiteral("01")}});
    QStringList seen;
    while (outer.next()) {
        const QString code = outer.str(QStringLiteral("colorno"));
        Query inner(conn());
        inner.exec(sql, {{QStringLiteral(":from"), code}});
        RowReader reader(conn(), sql, {{QStringLiteral(":from"), code}});
        QStringList fromReader;
        while (reader.next()) {
            fromReader << reader.value(0).toString();
        }
        const QStringList fromInner = colourCodes(inner);
        EXPECT_EQ(fromReader, fromInner);
        seen << code + QLatin1Char(':') + fromInner.join(QLatin1Char(','));
    }
    // Worked result: starting from 01 gives 01,02,03; from 02 gives 02,03; from 03 gives 03.
    EXPECT_EQ(seen, QStringList({QStringLiteral("01:01,02,03"), QStringLiteral("02:02,03"), QStringLiteral("03:03")}));
}

// A statement prepared before the schema changed reads the schema as it is now.
TEST_F(DbLayerTest, StatementsFollowSchemaChanges)
{
    conn().exec(QStringLiteral("create table scratch (a text)"));
    conn().exec(QStringLiteral("insert into scratch (a) values ('x')"));
    const QString sql = QStringLiteral("select * from scratch");
    // Column names with first-row values, read through a fresh Query each call.
    const auto columns = [&] {
        Query q(conn());
        q.exec(sql);
        EXPECT_TRUE(q.next());
        QStringList out;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            out << rec.fieldName(i) + QLatin1Char('=') + q.value(i).toString();
        }
        return out;
    };
    EXPECT_EQ(columns(), QStringList{QStringLiteral("a=x")});
    conn().exec(QStringLiteral("alter table scratch add column b integer default 7"));
    EXPECT_EQ(columns(), QStringList({QStringLiteral("a=x"), QStringLiteral("b=7")}));
    {
        Query q(conn());
        q.exec(sql);
        ASSERT_TRUE(q.next());
        // The field name lookup ignores case: "B" finds column b.
        EXPECT_EQ(q.integer(QStringLiteral("B")), 7);
    }
    conn().exec(QStringLiteral("drop table scratch"));
    // A dropped table makes the cached text fail instead of reading stale columns.
    EXPECT_THROW(Query(conn()).exec(sql), DbError);
    conn().exec(QStringLiteral("create table scratch (c text, d text)"));
    conn().exec(QStringLiteral("insert into scratch values ('1', '2')"));
    EXPECT_EQ(columns(), QStringList({QStringLiteral("c=1"), QStringLiteral("d=2")}));
}

// Closing the connection (as backup and restore do) lets go of every
// statement, held ones too, so the file is really closed; statements used after
// it read the file opened next, one kept by its user with the values it had.
TEST_F(DbLayerTest, ClosingLetsGoOfEveryStatementAndReopeningReadsTheNewFile)
{
    conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a'), ('02', 'b'), ('03', 'c')"));
    const QString path = conn().path();
    const QString sql = QStringLiteral("select colorno from colors where colorno >= :from order by colorno");
    Query held(conn());
    // held is prepared and bound by hand and left mid-read; reader is left mid-read; idle has been
    // closed.
    held.prepare(sql);
    held.bind(QStringLiteral(":from"), QStringLiteral("02"));
    held.exec();
    ASSERT_TRUE(held.next());
    RowReader reader(conn(), sql, {{QStringLiteral(":from"), QStringLiteral("01")}});
    ASSERT_TRUE(reader.next());
    Query idle(conn());
    idle.exec(sql, {{QStringLiteral(":from"), QStringLiteral("01")}});
    idle.close();

    conn().close();
    // After close the held query reports no more rows, the reader throws and a new exec fails with
    // the not-connected message.
    EXPECT_FALSE(held.next());
    EXPECT_THROW(reader.next(), DbError);
    try {
        held.exec();
        ADD_FAILURE() << "a statement ran on a closed connection";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库未连接"));
    }
    {
        // Nothing of ours keeps the file: another connection may take it alone.
        Connection other;
        other.open(path);
        // Leaving WAL mode works only when no other connection holds the file, so getting 'delete'
        // shows every statement was released; WAL is switched back afterwards.
        EXPECT_EQ(other.scalar(QStringLiteral("pragma journal_mode=delete")).toString(), QStringLiteral("delete"));
        other.exec(QStringLiteral("delete from colors where colorno = '02'"));
        EXPECT_EQ(other.scalar(QStringLiteral("pragma journal_mode=wal")).toString(), QStringLiteral("wal"));
    }

    conn().open(path);
    Query q(conn());
    q.exec(sql, {{QStringLiteral(":from"), QStringLiteral("01")}});
    EXPECT_EQ(colourCodes(q), QStringList({QStringLiteral("01"), QStringLiteral("03")}));
    // held still has :from bound to '02' from before the close, so with '02' deleted it reads only
    // '03'.
    held.exec();  // its value from before the close
    EXPECT_EQ(colourCodes(held), QStringList{QStringLiteral("03")});
    held.bind(QStringLiteral(":from"), QStringLiteral("00"));
    held.exec();
    EXPECT_EQ(colourCodes(held), QStringList({QStringLiteral("01"), QStringLiteral("03")}));
}

// A text run again is not prepared again; however many different texts a
// session runs, only so many stay prepared.
TEST_F(DbLayerTest, StatementsAreKeptForTheirNextUseWithinABound)
{
    // statementsPrepared counts real prepares: three runs of one text add only one.
    const quint64 before = conn().statementsPrepared();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(conn().scalar(QStringLiteral("select :n + 1"), {{QStringLiteral(":n"), round}}).toInt(), round + 1);
    }
    EXPECT_EQ(conn().statementsPrepared(), before + 1);

    // 600 different texts push the number of kept statements to its bound of at most 160.
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(conn().scalar(QStringLiteral("select %1").arg(i)).toInt(), i);
    }
    EXPECT_LE(conn().statementsKept(), 160);
    // The most recent are among those kept.
    const quint64 prepared = conn().statementsPrepared();
    // The newest text is still kept and needs no new prepare, while 'select 0' has been dropped
    // and is prepared again.
    EXPECT_EQ(conn().scalar(QStringLiteral("select 599")).toInt(), 599);
    EXPECT_EQ(conn().statementsPrepared(), prepared);
    EXPECT_EQ(conn().scalar(QStringLiteral("select 0")).toInt(), 0);
    EXPECT_EQ(conn().statementsPrepared(), prepared + 1);
}

}  // namespace
