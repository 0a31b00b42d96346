/*
 * Tests the supplier page and its edit dialog against a seeded database. SetUp adds three
 * categories and five suppliers, one in a category with no row ('99') and one with no category. It
 * then builds the page's category tree. The helpers read the listed rows as "code/category name",
 * pick a tree node by code and count stored suppliers. The tests cover what each node lists, the
 * order of the dialog's save checks, a save the database refuses, deletes of suppliers in use, and
 * category codes that contain brackets.
 */
#include "core/RecordSet.h"
#include "masterdata/ui/TfrmSeller.h"
#include "masterdata/ui/TfrmSellerMdy.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"
#include "widgets/PickEdit.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/PickerDriver.h"
#include "support/SaveChecks.h"
#include "support/TestPrompter.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class SellersTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        conn().exec(QStringLiteral("insert into sellertype (typeno, typename) values ('01', '服装'), ('0101', '男装'), "
                                   "('02', '鞋')"));
        conn().exec(QStringLiteral("insert into seller (sellerno, sellername, typeno) values "
                                   "('S1', '甲厂', '0101'), ('S2', '乙厂', '01'), ('S3', '丙厂', '02'), "
                                   "('S4', '丁厂', '99'), ('S5', '戊厂', null)"));
        page = std::make_unique<TfrmSeller>();
        page->BuildTypeTree();
    }

    QStringList listed() const
    {
        QStringList out;
        page->ADOQuery1->forEachRow([&](int r) {
            out << page->ADOQuery1->valueAt(r, QStringLiteral("sellerno")).toString() + QLatin1Char('/') +
                       page->ADOQuery1->valueAt(r, QStringLiteral("_typename")).toString();
        });
        return out;
    }
    void select(const QString& code)
    {
        const int i = FindNodeByCode(page->tv, code);
        page->tv->selectNode(NodeAtIndex(page->tv, i));
    }
    int sellers(const QString& where = QStringLiteral("1=1"))
    {
        return conn().scalar(QStringLiteral("select count(*) from seller where ") + where).toInt();
    }

    std::unique_ptr<TfrmSeller> page;
};

TEST_F(SellersTest, CategoryListsItselfAndBelowRootEveryoneWithACategory)
{
    EXPECT_EQ(listed(), (QStringList{"S1/男装", "S2/服装"}));  // the first category at start
    select(QString());
    // The root lists S4 with an empty category name because '99' has no sellertype row. S5 has a
    // null category and is not listed at all.
    EXPECT_EQ(listed(), (QStringList{"S1/男装", "S2/服装", "S3/鞋", "S4/"}));
    TestPrompter p;
    // Appending under the root is refused with a prompt to choose a specific category.
    page->btnAppend->click();
    EXPECT_EQ(p.last(), QStringLiteral("请选择具体类别"));
}

TEST_F(SellersTest, DialogChecksInOrderAndAsksAboutTheName)
{
    TestPrompter p;
    TfrmSellerMdy dlg;
    dlg.Mode = 1;
    dlg.DataSet = page->ADOQuery1;
    // Each row fills the code, name and category boxes, saves, and expects the message of the
    // first check that fails. An empty "[]" counts as no category. A taken code is caught before a
    // taken name.
    expectSaveMessages(p, dlg.edtNo, dlg.edtName, dlg.edtType, [&] { dlg.btnSaveClick(); },
                       {
                           {"", "", "", "厂商编码不能为空"},
                           {"S9", "", "", "厂商名称不能为空"},
                           {"S9", "新厂", "", "厂商类别不能为空"},
                           {"S9", "新厂", "[]", "厂商类别不能为空"},
                           {"S1", "新厂", "[01]服装", "厂商编码已存在，不能重复"},
                           {"S9", "甲厂", "[01]服装", "相同名称的厂商已存在，继续保存吗？"},
                       });
    // None of the refused saves stored a row.
    EXPECT_EQ(sellers(), 5);

    // Yes to the name question saves; the new supplier is the last row and
    // the dialog is cleared but for the category.
    p.clear();
    // The boxes still hold S9, 甲厂 and [01]服装 from the last row, so answering Yes stores a second
    // 甲厂.
    p.answer(Answer::Yes);
    dlg.edtHlpcode->setText(QStringLiteral("JC"));
    dlg.btnSaveClick();
    // Category '01' is stored, taken from the "[01]服装" text, together with the help code.
    EXPECT_EQ(sellers(QStringLiteral("sellerno = 'S9' and sellername = '甲厂' and typeno = '01' and hlpcode = 'JC'")), 1);
    page->ADOQuery1->last();
    EXPECT_EQ(page->ADOQuery1->asString(QStringLiteral("sellerno")), QStringLiteral("S9"));
    EXPECT_TRUE(dlg.edtNo->text().isEmpty());
    EXPECT_TRUE(dlg.edtHlpcode->text().isEmpty());
    EXPECT_EQ(dlg.edtType->text(), QStringLiteral("[01]服装"));
}

TEST_F(SellersTest, FailedSaveShowsTheErrorAndKeepsTheRowBeingEdited)
{
    TestPrompter p;
    TfrmSellerMdy dlg;
    dlg.Mode = 1;
    dlg.DataSet = page->ADOQuery1;
    dlg.edtNo->setText(QStringLiteral("S9"));
    dlg.edtName->setText(QStringLiteral("新厂"));
    dlg.edtType->setPick(QStringLiteral("01"), QStringLiteral("服装"));
    // The postcode is set only to check that a failed save leaves the boxes as typed.
    dlg.edtPostno->setText(QStringLiteral("100000"));
    // The database refuses the row (the boxes take nothing a column refuses).
    conn().exec(
        QStringLiteral("create temp trigger refuse_seller before insert on seller "
                       "begin select raise(abort, '拒绝'); end"));
    // The trigger makes every insert abort with 拒绝, and the dialog shows that text inside
    // 保存错误(...).
    dlg.btnSaveClick();
    ASSERT_EQ(p.entries().size(), 1);
    EXPECT_EQ(p.last(), QStringLiteral("保存错误(拒绝)"));
    EXPECT_EQ(p.entries()[0].caption, QStringLiteral("错误"));
    // The dataset stays in Insert, so the same click can retry.
    EXPECT_EQ(page->ADOQuery1->state(), RecordSet::State::Insert);
    EXPECT_EQ(dlg.edtPostno->text(), QStringLiteral("100000"));
    conn().exec(QStringLiteral("drop trigger refuse_seller"));
    dlg.btnSaveClick();
    EXPECT_EQ(sellers(QStringLiteral("sellerno = 'S9'")), 1);
    // Category 01 now lists S1, S2 and S9, which is 3 rows.
    EXPECT_EQ(page->ADOQuery1->recordCount(), 3);
}

TEST_F(SellersTest, SupplierOnAVoidedReceiptIsKept)
{
    TestPrompter p;
    // A djm2 row referencing S1 marks it as in use.
    conn().exec(QStringLiteral("insert into djm2 (pid, djtype, sellerno) values (1, '101', 'S1')"));
    // The cursor is on S1, the first row, so the delete is refused.
    page->btnDel->click();
    EXPECT_EQ(p.last(), QStringLiteral("厂商正在使用，不能删除"));
    // Moving to S2, which nothing references, lets the confirmed delete go through.
    page->ADOQuery1->next();
    p.answer(Answer::Yes);
    page->btnDel->click();
    EXPECT_EQ(p.last(), QStringLiteral("确定要删除吗？"));
    EXPECT_EQ(sellers(QStringLiteral("sellerno = 'S2'")), 0);
    EXPECT_EQ(sellers(QStringLiteral("sellerno = 'S1'")), 1);
    EXPECT_EQ(page->ADOQuery1->recordCount(), 1);

    // Category 02 holds only S3, so deleting it empties the list.
    select(QStringLiteral("02"));
    p.answer(Answer::Yes);
    page->btnDel->click();
    EXPECT_EQ(page->ADOQuery1->recordCount(), 0);
    p.clear();
    // With no current row, both delete and modify ask for a supplier to be chosen.
    page->btnDel->click();
    page->btnMdy->click();
    EXPECT_EQ(p.texts(), (QStringList{"请选择厂商", "请选择厂商"}));
}

// The category stored is the code picked, brackets in it or not.
TEST_F(SellersTest, PickedCategoryCodeIsStoredAsPicked)
{
    // Both codes contain the bracket characters that also frame the code in the "[code]name" text.
    const char* codes[] = {"0]", "[1"};
    for (const char* code : codes) {
        conn().exec(QStringLiteral("insert into sellertype (typeno, typename) values (:c, '类')"),
                    {{QStringLiteral(":c"), QString::fromUtf8(code)}});
    }
    TestPrompter p;
    TfrmSellerMdy dlg;
    dlg.Mode = 1;
    dlg.DataSet = page->ADOQuery1;
    int n = 0;
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        const QString no = QStringLiteral("B%1").arg(++n);
        dlg.edtNo->setText(no);
        dlg.edtName->setText(QStringLiteral("新厂") + no);
        // The answer is armed before pick(), so the picker chooses this node when it is shown.
        pickTreeNodeWhenShown(QString::fromUtf8(code));
        dlg.edtType->pick();
        p.clear();
        dlg.btnSaveClick();
        // No prompt means every save check passed.
        EXPECT_TRUE(p.entries().isEmpty()) << p.last().toStdString();
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral("select typeno from seller where sellerno = :no"),
                              {{QStringLiteral(":no"), no}})
                      .toString(),
                  QString::fromUtf8(code));
    }
}

}  // namespace
