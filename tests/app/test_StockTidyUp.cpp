/*
 * Tests StockTidyUp on three goods seeded with opening rows and documents. Answering No to its
 * question leaves table bala as it was. Answering Yes rebuilds the rows and reports success. A
 * database error during the update rolls everything back and shows the error text. TestPrompter
 * both answers the question and records every prompt, so the count of entries shows how far the
 * action got.
 */
#include "app/MenuActions.h"

#include "support/Fixtures.h"
#include "support/StockDocs.h"
#include "support/TestPrompter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class StockTidyUpTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        docs.attach(conn());
        for (const char* g : {"A", "B", "C"}) {
            docs.goods(QString::fromLatin1(g));
        }
        // A has a row whose columns drifted; B was never posted; C has a row but
        // no documents.
        docs.opening(u"A"_s, 5, 50);
        docs.opening(u"C"_s, 1, 10);
        // Sets grsl and lssl to fixed values on every existing row, so the Yes test can show the
        // tidy-up recomputes them rather than keeping what is stored.
        conn().exec(u"update bala set grsl = 99, lssl = 42"_s);
        docs.doc(u"101"_s, u"2024-03-01"_s, {{u"A"_s, 10}, {u"B"_s, 4}});
        docs.doc(u"203"_s, u"2024-03-02 10:00:00"_s, {{u"A"_s, 3}});
        docs.doc(u"302"_s, u"2024-03-03"_s, {{u"B"_s, -1}});
    }

    StockDocs docs;
    TestPrompter prompts;
};

TEST_F(StockTidyUpTest, NoChangesNothing)
{
    // The snapshot taken before the action is the baseline the No answer must leave unchanged.
    const QStringList before = docs.snapshot(u"bala"_s);
    prompts.answer(Answer::No);
    StockTidyUp();
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].caption, u"询问"_s);
    EXPECT_EQ(prompts.entries()[0].text, u"确认要进行库存整理吗？"_s);
    EXPECT_EQ(docs.snapshot(u"bala"_s), before);
}

TEST_F(StockTidyUpTest, YesAddsMissingRowsAndSetsTheColumns)
{
    prompts.answer(Answer::Yes);
    StockTidyUp();
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[1].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.entries()[1].caption, u"提示"_s);
    EXPECT_EQ(prompts.entries()[1].text, u"整理成功"_s);
    // B had no opening row, so its new row has nulls where A keeps 5|50 and C keeps 1|10. A's 10
    // and 3 and B's 4 and -1 come from the three documents and land in different columns by
    // document type. C, with no documents, gets zeros.
    EXPECT_EQ(docs.snapshot(u"bala"_s),
              (QStringList{u"A|5|50|10|0|0|0|3|0|<null>"_s, u"B|<null>|<null>|4|0|0|0|0|-1|<null>"_s,
                           u"C|1|10|0|0|0|0|0|0|<null>"_s}));
}

TEST_F(StockTidyUpTest, AFailureRollsBackAndSaysSo)
{
    const QStringList before = docs.snapshot(u"bala"_s);
    // The hook throws when the statement text starts with the bala update, after the tidy-up has
    // begun its changes; it is cleared right after so later statements run normally.
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(u"update bala set grsl = s.grsl"_s)) {
            throw DbError(u"database is locked"_s, sql);
        }
    });
    prompts.answer(Answer::Yes);
    StockTidyUp();
    conn().setExecHook({});
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[1].icon, MsgIcon::Error);
    EXPECT_EQ(prompts.entries()[1].caption, u"错误"_s);
    EXPECT_EQ(prompts.entries()[1].text, u"整理失败(database is locked)"_s);
    EXPECT_EQ(docs.snapshot(u"bala"_s), before);
    // The failure must also end the transaction, not leave the connection inside one.
    EXPECT_FALSE(conn().inTransaction());
}

}  // namespace
