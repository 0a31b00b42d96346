/*
 * Tests the data initialisation: the TfrmInit dialog with its part checkboxes and delete button,
 * the InitialiseData call and the InitStatements list behind them. The fixture fills a logged-in
 * database with master data, documents in three header/detail/payment table sets, stock balances,
 * a cost period, member points, a bill number counter and an extra operator with rights. Each
 * dialog test scripts the prompter's answer before clicking delete. It then counts rows or
 * compares a dump of every table taken before and after.
 */
#include "core/DbSetup.h"
#include "core/DjStore.h"
#include "support/Fixtures.h"
#include "support/TestPrompter.h"
#include "system/DataInit.h"
#include "system/ui/TfrmInit.h"

#include <QCheckBox>
#include <QPushButton>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A shop with a bit of everything: master data, documents of every kind, a cost
// period and points adjustments.
class DataInitTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        // Goods gets two rows, so later counts expect 2 for goods and 1 for the other master
        // tables. djparams.maxno is set to 9 so that a restart of bill numbering shows as 000001
        // rather than the next number.
        const char* rows[] = {
            "insert into goods (spno, spname, spmodal, barcode) values ('A1', '衬衫', 'M1', '690001'), ('A2', '长裤', 'M2', null)",
            "insert into goodstype (typeno, typename) values ('01', '上衣')",
            "insert into brand (brandno, brandname) values ('B1', '牌子')",
            "insert into seller (sellerno, sellername) values ('S1', '厂商')",
            "insert into sellertype (typeno, typename) values ('01', '本地')",
            "insert into colors (colorno, colorname) values ('01', '黑色')",
            "insert into sizes (sizeno, sizename) values ('M', '中号')",
            "insert into sizegroup (pid, f1) values (1, 'M')",
            "insert into membertype (typeno, typename) values ('T1', '普通')",
            "insert into member (membercode, membername, typeno, qcscore, hjscore, hjje) values ('V1', '王', 'T1', 5, 7, 100)",
            "insert into memberadjust (addate, membercode, adscore) values ('2014-01-01 00:00:00', 'V1', 5)",
            "insert into djm (pid, djtype, djno) values (1, '101', 'JH000003'), (2, '203', 'LS000009')",
            "insert into djd (pid, xh, spno, sl) values (1, 1, 'A1', 5), (2, 1, 'A1', 1)",
            "insert into djsk (pid, xh, skno, skje) values (2, 1, 'CASH', 10)",
            "insert into djm2 (pid, djtype, djno) values (3, '302', 'PD000001')",
            "insert into djd2 (pid, xh, spno, sl) values (3, 1, 'A1', 1)",
            "insert into djsk2 (pid, xh, skno, skje) values (3, 1, 'CASH', 1)",
            "insert into djm3 (pid, djtype) values (1, '203')",
            "insert into djd3 (pid, xh, spno, sl) values (1, 1, 'A2', 1)",
            "insert into bala (spno, qcsl, grsl, lssl) values ('A1', 0, 5, 1)",
            "insert into kjq (xyear, xmonth) values (2014, 1)",
            "update djparams set maxno=9",
            "insert into operator (operno, opername, pwd) values ('002', '张三', '')",
            "insert into rolelist (operno, menuid) values ('002', 1101)",
            "insert into rolelist2 (operno, menuid, funcid) values ('002', 1102, 1)",
        };
        // The rows go in in list order. Detail and payment rows name their document by pid (1 and
        // 2 in djm, 3 in djm2, 1 in djm3).
        for (const char* sql : rows) {
            conn().exec(QString::fromUtf8(sql));
        }
    }
    // The table name is concatenated straight into the SQL, so it must be a plain identifier.
    int count(const QString& table)
    {
        // Table names come from this test's own list.
        return conn().scalar(u"select count(*) from "_s + table).toInt();
    }
    // Dumps every user table, ordered by name, with each row as its values followed by '|' and one
    // line per row. SQLite's own tables and the goods_fts tables are left out, so two dumps are
    // equal only if no other table changed.
    QString contents()
    {
        QString all;
        Query t(conn());
        t.exec(u"select name from sqlite_master where type='table' and name not like 'sqlite%' "
               "and name not like 'goods_fts%' order by name"_s);
        while (t.next()) {
            Query q(conn());
            q.exec(u"select * from "_s + t.str(u"name"_s));
            while (q.next()) {
                for (int i = 0; i < q.record().count(); ++i) {
                    all += q.value(i).toString() + u'|';
                }
                all += u'\n';
            }
        }
        return all;
    }

    // Records each message box as text, caption and icon, and returns the answer scripted with
    // answer().
    TestPrompter prompts;
};

}  // namespace

// Documents are always deleted: the checkbox starts checked and cannot be changed, so a dialog
// left as shown deletes documents only.
TEST_F(DataInitTest, DocumentsOnly)
{
    TfrmInit dlg;
    EXPECT_TRUE(dlg.chkDj->isChecked());
    EXPECT_FALSE(dlg.chkDj->isEnabled());
    prompts.answer(Answer::Yes);
    dlg.btnDelete->click();
    // Two prompts are expected: the confirmation question, then the success notice.
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[0].text, u"数据删除后将不可恢复，继续吗？"_s);
    EXPECT_EQ(prompts.entries()[0].caption, u"询问"_s);
    EXPECT_EQ(prompts.entries()[1].text, u"删除成功"_s);
    EXPECT_EQ(prompts.entries()[1].caption, u"成功"_s);
    EXPECT_EQ(prompts.entries()[1].icon, MsgIcon::Information);

    // Every document, payment, balance, cost-period and points-adjustment table is emptied.
    for (const char* t : {"djm", "djd", "djm2", "djd2", "djm3", "djd3", "djsk", "djsk2", "bala", "kjq", "memberadjust"}) {
        EXPECT_EQ(count(QString::fromLatin1(t)), 0) << t;
    }
    // Master data stays: goods keeps both A1 and A2, and the other tables keep their single row.
    for (const char* t : {"goods", "goodstype", "brand", "seller", "colors", "sizes", "member", "membertype"}) {
        EXPECT_EQ(count(QString::fromLatin1(t)), 1 + (QByteArray(t) == "goods")) << t;
    }
    // Operators and their rights are untouched, so 001 and 002 both remain.
    EXPECT_EQ(count(u"operator"_s), 2);
    EXPECT_EQ(count(u"rolelist"_s), 1);
    // Member totals are zeroed: 5 + 7 + 100 becomes 0.
    EXPECT_EQ(conn().scalar(u"select qcscore + hjscore + hjje from member"_s).toDouble(), 0.0);
    // Numbering restarts: LS000009 existed with maxno 9, yet the next 203 number is LS000001.
    EXPECT_EQ(GetNextBillNo(conn(), u"203"_s), u"LS000001"_s);
    EXPECT_EQ(GetNextBillNo(conn(), u"101"_s), u"JH000001"_s);
    // The counters start again at 1.
    conn().exec(u"insert into kjq (xyear, xmonth) values (2015, 1)"_s);
    conn().exec(u"insert into memberadjust (membercode, adscore) values ('V1', 1)"_s);
    // Both inserts get pid 1, which shows the tables' generated-key counters were reset along with
    // the rows.
    EXPECT_EQ(conn().scalar(u"select pid from kjq"_s).toInt(), 1);
    EXPECT_EQ(conn().scalar(u"select pid from memberadjust"_s).toInt(), 1);
    // The goods search index still matches the goods.
    conn().exec(u"insert into goods_fts (goods_fts) values ('integrity-check')"_s);
}

TEST_F(DataInitTest, EveryPartChosen)
{
    // The renames and the extra operator 003 give three operators. After deletion only 001 and 002
    // may remain.
    conn().exec(u"update operator set opername='管理员' where operno='001'"_s);
    conn().exec(u"update operator set opername='admin' where operno='002'"_s);
    conn().exec(u"insert into operator (operno, opername, pwd) values ('003', 'x', '')"_s);
    TfrmInit dlg;
    for (QCheckBox* c : {dlg.chkBrand, dlg.chkSeller, dlg.chkColor, dlg.chkSize, dlg.chkGoods, dlg.chkMember,
                         dlg.chkOperator}) {
        c->setChecked(true);
    }
    prompts.answer(Answer::Yes);
    dlg.btnDelete->click();
    EXPECT_EQ(prompts.last(), u"删除成功"_s);
    // Choosing every part also empties the type tables, sizegroup, member adjustments and both
    // rights tables.
    for (const char* t : {"goods", "goodstype", "brand", "seller", "sellertype", "colors", "sizes", "sizegroup",
                          "member", "membertype", "memberadjust", "rolelist", "rolelist2"}) {
        EXPECT_EQ(count(QString::fromLatin1(t)), 0) << t;
    }
    EXPECT_EQ(conn().scalar(u"select group_concat(operno, ',') from (select operno from operator order by operno)"_s)
                  .toString(),
              u"001,002"_s);
    // Untouched tables.
    EXPECT_GT(count(u"menus"_s), 0);
    // menus, params (3 rows) and sktype (2 rows) belong to no part and keep their rows.
    EXPECT_EQ(count(u"params"_s), 3);
    EXPECT_EQ(count(u"sktype"_s), 2);
    conn().exec(u"insert into goods_fts (goods_fts) values ('integrity-check')"_s);
    // Goods were deleted, so the search index must now be both consistent and empty.
    EXPECT_EQ(conn().scalar(u"select count(*) from goods_fts"_s).toInt(), 0);
}

TEST_F(DataInitTest, FailingStatementChangesNothing)
{
    const QString before = contents();
    TfrmInit dlg;
    dlg.chkBrand->setChecked(true);
    dlg.chkOperator->setChecked(true);
    // The hook throws on the brand delete, which runs after the document deletes. Those earlier
    // deletes must therefore be undone for the dump to match.
    conn().setExecHook([](const QString& sql) {
        if (sql == u"delete from brand"_s) {
            throw DbError(u"database is locked"_s, sql);
        }
    });
    prompts.answer(Answer::Yes);
    dlg.btnDelete->click();
    // The hook is cleared before any further database work, so contents() and teardown run
    // unhooked.
    conn().setExecHook({});
    EXPECT_EQ(prompts.last(), u"删除失败"_s);
    EXPECT_EQ(prompts.entries().last().caption, u"错误"_s);
    EXPECT_EQ(prompts.entries().last().icon, MsgIcon::Error);
    EXPECT_EQ(contents(), before);
    // A failure must leave no transaction open on the connection.
    EXPECT_FALSE(conn().inTransaction());
}

// Answering No shows only the question and changes no table.
TEST_F(DataInitTest, NoDeletesNothing)
{
    const QString before = contents();
    TfrmInit dlg;
    prompts.answer(Answer::No);
    dlg.btnDelete->click();
    EXPECT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(contents(), before);
}

// The positions the month-end keeps go with the documents, and the database
// keeps what keeps them current: whole, or when a database tool dropped or
// changed part of it.
TEST_F(DataInitTest, KeptPositionsGoWithTheDocuments)
{
    // The cases run one after another on the same database, so later cases also start from
    // whatever InitialiseData restored in earlier ones.
    const struct {
        const char* name;
        std::vector<const char*> sql;
    } cases[] = {
        {"whole", {}},
        {"a trigger dropped", {"drop trigger kjqye_djd_bu"}},
        {"a trigger changed",
         {"drop trigger kjqye_djm_bd",
          "create trigger kjqye_djm_bd before delete on djm begin select 1; end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* sql : c.sql) {
            conn().exec(QString::fromLatin1(sql));
        }
        conn().exec(u"insert into kjqyem (kid, keepdate) values (7, '2014-02-01 00:00:00')"_s);
        // Detail rows for kid 6 have no kjqyem header, and they must be deleted too.
        conn().exec(
            u"insert into kjqyed (kid, n, spno, djtype) values (7, 1, 'A1', '101'), (6, 1, 'A1', '203')"_s);
        // A default InitChoice means documents only, as the dialog does with nothing extra
        // checked.
        InitialiseData(conn(), InitChoice());
        EXPECT_EQ(count(u"kjqyem"_s), 0);
        EXPECT_EQ(count(u"kjqyed"_s), 0);
        // After the reset, the schema additions must be whole again even when a trigger was
        // dropped or replaced beforehand.
        EXPECT_TRUE(DbSetup::hasSchemaAdditions(conn()));
    }
}

TEST(DataInitStatements, OrderOfTheBlocks)
{
    InitChoice all;
    all.brands = all.sellers = all.colors = all.sizes = all.goods = all.members = all.operators = true;
    const QStringList s = InitStatements(all);
    // Document details go first, ahead of their headers. Goods go before brands, and members
    // before rights.
    EXPECT_EQ(s.first(), u"delete from djd"_s);
    EXPECT_LT(s.indexOf(u"delete from goods"_s), s.indexOf(u"delete from brand"_s));
    EXPECT_LT(s.indexOf(u"delete from brand"_s), s.indexOf(u"delete from seller"_s));
    EXPECT_LT(s.indexOf(u"delete from colors"_s), s.indexOf(u"delete from sizes"_s));
    EXPECT_LT(s.indexOf(u"delete from member"_s), s.indexOf(u"delete from rolelist"_s));
    // memberadjust is deleted twice, once with the documents and once with the members.
    EXPECT_EQ(s.count(u"delete from memberadjust"_s), 2);
    // The documents-only block alone holds 15 statements.
    EXPECT_EQ(InitStatements(InitChoice()).size(), 15);
}
