#include "core/DbSetup.h"
#include "core/SchemaCheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

// Statements compare without regard to blanks, comments and letter case, but
// a quoted text keeps its case.
TEST(SchemaCheck, NormalisedStatements)
{
    const struct {
        QString a;
        QString b;
        bool same;
    } cases[] = {
        {u"CREATE INDEX ix on t (a, b)"_s, u"create index ix\n  on T(a,b) -- why\n"_s, true},
        {u"create table t (a text /* note */ default 'F')"_s, u"create table t(a TEXT default 'F')"_s, true},
        {u"create table t (a text default 'F')"_s, u"create table t (a text default 'f')"_s, false},
        {u"create table \"T\" (a)"_s, u"create table \"t\" (a)"_s, true},
        {u"create index ix on t (a, b)"_s, u"create index ix on t (b, a)"_s, false},
        {u"create table t (s text default 'it''s')"_s, u"create table t (s text default 'it''s' )"_s, true},
        // Only ASCII blanks part words and only ASCII letters fold, as SQLite reads them.
        {u"create table t (a text not null)"_s, u"create table t (a text not\u00a0null)"_s, false},
        {u"create table t (a text collate nocase)"_s, u"create table t (a text collate\u3000nocase)"_s, false},
        {u"create table t (kid, check (kid > 0))"_s, u"create table t (\u212aid, check (kid > 0))"_s, false},
        {u"create table t (a)"_s, u"create table t (a\t)\r\n"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.toStdString());
        EXPECT_EQ(SchemaCheck::normalisedSql(c.a) == SchemaCheck::normalisedSql(c.b), c.same);
    }
}

// The database the program delivers is of the program's schema, whatever the
// script's comments and blanks.
TEST(SchemaCheck, DeliveredDatabaseIsTheProgramsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"tarvex.mdb"_s);
    DbSetup::createDatabase(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const SchemaCheck::Result r = SchemaCheck::compare(db);
    EXPECT_EQ(r.verdict, SchemaCheck::Verdict::Same) << r.difference.toStdString();
    EXPECT_TRUE(r.upgrades.isEmpty());
    // Made up to date again, it stays the same.
    SchemaCheck::bringUpToDate(db);
    EXPECT_EQ(SchemaCheck::compare(db).verdict, SchemaCheck::Verdict::Same);
    sqlite3_close(db);
}

// What the check tells of a database, in the user's words; SQLite's statistics
// are no part of the schema, the look-up index's settings are.
TEST(SchemaCheck, DifferencesAreToldInChinese)
{
    QTemporaryDir dir;
    const QString delivered = dir.filePath(u"tarvex.mdb"_s);
    DbSetup::createDatabase(delivered);
    const struct {
        const char* name;
        const char* statements;
        SchemaCheck::Verdict verdict;
        QString reason;
    } cases[] = {
        {"statistics", "analyze", SchemaCheck::Verdict::Same, QString()},
        {"an extra view", "create view evil as select * from goods", SchemaCheck::Verdict::Foreign,
         u"多出视图 evil"_s},
        {"a missing table", "drop table brand", SchemaCheck::Verdict::Foreign, u"缺少表 brand"_s},
        {"a changed trigger",
         "drop trigger goods_fts_ai; create trigger goods_fts_ai after insert on goods begin select 1; end",
         SchemaCheck::Verdict::Foreign, u"触发器 goods_fts_ai 与本系统的不同"_s},
        {"the look-up index's settings", "update goods_fts_config set v = 5", SchemaCheck::Verdict::Foreign,
         u"商品查询索引的设置与本系统的不同"_s},
        {"a storage table of the look-up index", "drop table goods_fts_docsize",
         SchemaCheck::Verdict::Foreign, u"缺少表 goods_fts_docsize"_s},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(u"case%1.mdb"_s.arg(++n));
        ASSERT_TRUE(QFile::copy(delivered, path));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, c.statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        const SchemaCheck::Result r = SchemaCheck::compare(db);
        EXPECT_EQ(r.verdict, c.verdict) << r.difference.toStdString();
        EXPECT_EQ(r.reason, c.reason);
        sqlite3_close(db);
    }
}
