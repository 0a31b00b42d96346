#include "core/AppPaths.h"
#include "core/DateTimeText.h"
#include "core/Db.h"
#include "core/DbSetup.h"
#include "core/Password.h"

#include "support/Fixtures.h"

#include <QDir>
#include <QFile>

namespace {

using DbLayerTest = DbTest;

TEST_F(DbLayerTest, GuardRollsBackUnlessCommittedAndRefusesNesting)
{
    {
        Transaction tx(conn());
        conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', 'a')"));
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
        conn().exec(QStringLiteral("insert into djm (pid, djtype, djdate) values (:pid, :t, :d)"), p);
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("select djdate from djm where pid=2")).toString(),
              QStringLiteral("2014-12-01 00:00:00"));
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
    EXPECT_EQ(conn().scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    // Copies of documents rely on identical column order.
    conn().exec(QStringLiteral("insert into djm (pid, djtype) values (1, '101')"));
    conn().exec(QStringLiteral("insert into djm2 select * from djm"));
    conn().exec(QStringLiteral("insert into goods (spno, barcode) values ('a', ''), ('b', ''), ('c', '123')"));
    EXPECT_THROW(conn().exec(QStringLiteral("insert into goods (spno, barcode) values ('d', '123')")), DbError);
}

TEST(DbOpen, MissingOrBadFileIsRefusedAndNeverCreated)
{
    QTemporaryDir tmp;
    const QString missing = tmp.filePath(QStringLiteral("data/tarvex.mdb"));
    Connection c;
    EXPECT_THROW(c.open(missing), DbError);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(QDir(tmp.filePath(QStringLiteral("data"))).exists());

    const QString junk = tmp.filePath(QStringLiteral("junk.mdb"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(c.open(junk), DbError);
    EXPECT_FALSE(c.isOpen());

    // The maker refuses to overwrite a shop's file.
    EXPECT_THROW(DbSetup::createDatabase(junk), DbError);
    EXPECT_EQ(QFileInfo(junk).size(), 4096);
}

// A file deleted or replaced while the program has it open would take the
// writes and lose them at close: the commit fails, says so, and rolls back.
TEST_F(DbLayerTest, CommitIntoADeletedOrReplacedFileFails)
{
    const QString path = AppPaths::databasePath();
    const QString copy = file(QStringLiteral("copy.mdb"));
    ASSERT_TRUE(QFile::copy(path, copy));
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
            EXPECT_EQ(e.message(), QStringLiteral("找不到数据库文件 ") + QDir::toNativeSeparators(path));
        }
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from colors")).toInt(), 0);
    }
}

// A busy or read-only file is reported in words the user reads, not the
// engine's English.
TEST_F(DbLayerTest, BusyAndReadOnlyFilesAreReportedInChinese)
{
    Connection other;
    other.open(AppPaths::databasePath());
    conn().exec(QStringLiteral("pragma busy_timeout = 50"));
    {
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
    EXPECT_TRUE(Password::verify(QString(), QString()));
    EXPECT_FALSE(Password::verify(QString(), QStringLiteral("a")));
    const QString h = Password::hash(QStringLiteral("Abc123"));
    EXPECT_TRUE(h.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_NE(h, Password::hash(QStringLiteral("Abc123")));  // salted
    EXPECT_TRUE(Password::verify(h, QStringLiteral("Abc123")));
    EXPECT_FALSE(Password::verify(h, QStringLiteral("abc123")));
    EXPECT_FALSE(Password::verify(h, QString()));
    EXPECT_FALSE(Password::verify(QStringLiteral("Abc123"), QStringLiteral("Abc123")));  // never plain text
}

}  // namespace
