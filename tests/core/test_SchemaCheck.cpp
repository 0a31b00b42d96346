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
