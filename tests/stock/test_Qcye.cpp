// Opening balances: the checks and writes of a row, without the page.
#include "stock/Qcye.h"

#include "core/Db.h"

#include "support/Fixtures.h"

#include <functional>

namespace {

class QcyeTest : public LoggedInTest {
protected:
    // Seeds four goods and one balance row for A01 with no batch code, then opens the book so its
    // record set starts on that row. One goods code holds a quote, doubled inside the SQL literal,
    // and one goods item has an empty barcode.
    void SetUp() override
    {
        LoggedInTest::SetUp();
        conn().exec(QStringLiteral(
            "insert into goods (spno, spname, spmodal, spdw, barcode) values "
            "('A01', '衬衫', 'K1', '件', '6900000000011'), ('A02', '衬衫', 'K1', '件', '6900000000028'), "
            "('B01', '长裤', 'K2', '条', '6900000000035'), ('C''1', '引号', 'K3', '双', '')"));
        // grsl is seeded only so that later tests can show that saving or moving a balance leaves
        // it alone.
        conn().exec(QStringLiteral("insert into bala (spno, qcsl, qcje, grsl) values ('A01', 5, 50, 7)"));
        book = std::make_unique<QcyeBook>(conn());
        book->open();
    }

    QString bala()
    {
        // Renders every balance row, ordered by code, as "code qcsl qcje pccode" with '-' for
        // nulls, so the seeded row reads "A01 5.0 50.0 -".
        return conn()
            .scalar(QStringLiteral("select group_concat(spno || ' ' || coalesce(qcsl, '-') || ' ' || "
                                   "coalesce(qcje, '-') || ' ' || coalesce(pccode, '-'), ', ') "
                                   "from (select * from bala order by spno)"))
            .toString();
    }

    // Posting must be refused with this text and icon, leaving the row in edit.
    void expectRefused(const QString& text, bool errorIcon)
    {
        // Any exception other than QcyeRefused escapes and fails the test, and a post that returns
        // normally fails it explicitly.
        try {
            book->qry.post();
            ADD_FAILURE() << "posted";
        } catch (const QcyeRefused& r) {
            EXPECT_EQ(r.text(), text);
            EXPECT_EQ(r.errorIcon(), errorIcon);
        }
        // A refusal must keep the row in edit or insert so it can be corrected, and must leave no
        // transaction open behind it.
        EXPECT_NE(book->qry.state(), RecordSet::State::Browse);
        EXPECT_FALSE(conn().inTransaction());
    }

    std::unique_ptr<QcyeBook> book;
};

TEST_F(QcyeTest, RowsComeWithTheirGoodsAndANewRowStartsAtZero)
{
    ASSERT_EQ(book->qry.recordCount(), 1);
    EXPECT_EQ(book->qry.asString(QStringLiteral("_spname")), QStringLiteral("衬衫"));
    EXPECT_EQ(book->qry.asString(QStringLiteral("_barcode")), QStringLiteral("6900000000011"));
    book->qry.append();
    // A fresh row holds zero in both amounts yet counts as unmodified, so these defaults are not
    // treated as user changes.
    EXPECT_EQ(book->qry.value(QStringLiteral("qcsl")).toDouble(), 0);
    EXPECT_EQ(book->qry.value(QStringLiteral("qcje")).toDouble(), 0);
    EXPECT_FALSE(book->qry.modified());
}

TEST_F(QcyeTest, NothingChangesOnceBusinessHasStarted)
{
    // A single document row in djm is enough for business to count as started.
    conn().exec(QStringLiteral("insert into djm (pid, djtype) values (1, '101')"));
    const QString before = bala();
    book->qry.edit();
    book->qry.setValue(QStringLiteral("qcsl"), 9.0);
    // This refusal carries no error icon.
    expectRefused(kBusinessStarted, false);
    EXPECT_EQ(bala(), before);
    try {
        book->deleteCurrent();
        ADD_FAILURE() << "deleted";
    } catch (const QcyeRefused& r) {
        EXPECT_EQ(r.text(), kBusinessStarted);
    }
    EXPECT_EQ(bala(), before);

    // The business message comes before the others, even for an empty code.
    book->qry.cancel();
    book->qry.append();
    expectRefused(kBusinessStarted, false);
    book->qry.cancel();

    // Once the documents are gone, the same edit saves.
    conn().exec(QStringLiteral("delete from djm"));
    book->qry.edit();
    book->qry.setValue(QStringLiteral("qcsl"), 9.0);
    book->qry.post();
    // Saving fills the batch code from the goods code: "000" followed by A01.
    EXPECT_EQ(bala(), QStringLiteral("A01 9.0 50.0 000A01"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select grsl from bala")).toDouble(), 7);  // movements untouched
}

TEST_F(QcyeTest, ChecksInTheirOrder)
{
    // A text that matches nothing empties the code: "请选择商品".
    book->qry.append();
    // Nothing matches "zzz", so the look-up clears the code instead of keeping the old one.
    EXPECT_EQ(book->lookUp(QStringLiteral("zzz")), QcyeBook::Lookup::Cleared);
    EXPECT_EQ(book->qry.asString(QStringLiteral("spno")), QString());
    expectRefused(QStringLiteral("请选择商品"), true);
    // A code typed without the look-up that names no goods item.
    book->qry.setValue(QStringLiteral("spno"), QStringLiteral("X99"));
    expectRefused(QStringLiteral("商品不存在"), true);
    // A code that already has a row.
    book->qry.setValue(QStringLiteral("spno"), QStringLiteral("a01"));
    expectRefused(QStringLiteral("商品已存在"), false);
    book->qry.cancel();
    // The refused attempts wrote nothing, and the seeded row still has no batch code.
    EXPECT_EQ(bala(), QStringLiteral("A01 5.0 50.0 -"));

    // Editing only the quantity of an existing row needs no duplicate check.
    book->qry.edit();
    book->qry.setValue(QStringLiteral("qcje"), 55.5);
    book->qry.post();
    // Posting this edit also fills the missing batch code, here 000A01.
    EXPECT_EQ(bala(), QStringLiteral("A01 5.0 55.5 000A01"));
}

TEST_F(QcyeTest, LookUpOutcomes)
{
    book->qry.append();
    EXPECT_EQ(book->lookUp(QString()), QcyeBook::Lookup::PickAll);
    // A barcode that names one goods item takes that item's code and re-reads the joined goods
    // fields.
    EXPECT_EQ(book->lookUp(QStringLiteral("6900000000035")), QcyeBook::Lookup::Taken);
    EXPECT_EQ(book->qry.asString(QStringLiteral("spno")), QStringLiteral("B01"));
    EXPECT_EQ(book->qry.asString(QStringLiteral("_spname")), QStringLiteral("长裤"));  // read for the new code
    // Looking up the code the row already holds changes nothing.
    EXPECT_EQ(book->lookUp(QStringLiteral("B01")), QcyeBook::Lookup::Unchanged);
    // Several matches: the picker decides; the code stays until it does.
    EXPECT_EQ(book->lookUp(QStringLiteral("衬衫")), QcyeBook::Lookup::PickAmong);
    EXPECT_EQ(book->qry.asString(QStringLiteral("spno")), QStringLiteral("B01"));
    book->qry.setValue(QStringLiteral("qcsl"), 3.0);
    book->qry.post();
    // qcje was never set, so it kept its zero default.
    EXPECT_EQ(bala(), QStringLiteral("A01 5.0 50.0 -, B01 3.0 0.0 000B01"));
}

TEST_F(QcyeTest, ChangingACodeMovesTheBalanceAndItsBatch)
{
    book->qry.edit();
    // setCode also refreshes the joined goods fields for the new code, here the barcode of A02.
    book->setCode(QStringLiteral("A02"));
    EXPECT_EQ(book->qry.asString(QStringLiteral("_barcode")), QStringLiteral("6900000000028"));
    book->qry.post();
    // The existing row is rewritten under the new code with its batch code rebuilt, while its
    // amounts and grsl stay the same.
    EXPECT_EQ(bala(), QStringLiteral("A02 5.0 50.0 000A02"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select grsl from bala")).toDouble(), 7);

    // A code holding a quote is just a code.
    book->qry.edit();
    // The quote is stored unaltered in both spno and the batch code.
    book->setCode(QStringLiteral("C'1"));
    book->qry.post();
    EXPECT_EQ(bala(), QStringLiteral("C'1 5.0 50.0 000C'1"));
}

TEST_F(QcyeTest, DeleteWritesAtOnceAndAFailureChangesNothing)
{
    book->qry.append();
    book->setCode(QStringLiteral("B01"));
    book->qry.post();
    // Moves to A01, first in the record set, so the failing delete targets the seeded row.
    book->qry.first();
    // Makes the delete statement throw, to show that a failed deleteCurrent leaves nothing half
    // written.
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(QStringLiteral("delete from bala"))) {
            throw DbError(QStringLiteral("injected"), sql);
        }
    });
    EXPECT_THROW(book->deleteCurrent(), DbError);
    conn().setExecHook(nullptr);
    // After the failure, no transaction is left open, and both the record set and the table keep
    // both rows.
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(book->qry.recordCount(), 2);
    EXPECT_EQ(bala(), QStringLiteral("A01 5.0 50.0 -, B01 0.0 0.0 000B01"));

    book->deleteCurrent();
    EXPECT_EQ(book->qry.recordCount(), 1);
    EXPECT_EQ(bala(), QStringLiteral("B01 0.0 0.0 000B01"));
    // A successful delete goes straight to the table, leaving no cached updates for a later save.
    EXPECT_FALSE(book->qry.updatesPending());
}

}  // namespace
