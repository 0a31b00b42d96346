#include "masterdata/GoodsList.h"
#include "masterdata/ui/TfrmGoods.h"
#include "masterdata/ui/TfrmGoodsMdy.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"
#include "widgets/PickEdit.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

class GoodsListTest : public DbTest {
protected:
    void run(const char* sql) { conn().exec(u(sql)); }
    int count(const char* sql) { return conn().scalar(u(sql)).toInt(); }

    QStringList column(const RecordSet& rs, const char* field)
    {
        QStringList values;
        rs.forEachRow([&](int row) { values << rs.valueAt(row, QString::fromLatin1(field)).toString(); });
        return values;
    }

    TestPrompter prompts;
};

TEST_F(GoodsListTest, StyleFlagsAreComputedInMemoryAndOnlyChangedOnesStored)
{
    run("insert into goods (spno, spmodal, typeno, fontflag, lineflag) values "
        "('A1', 'A', '01', 0, 1), ('A2', 'A', '01', null, null), ('A3', 'A', '01', 1, 1), ('B1', 'B', '01', 0, 0), "
        "('C1', 'C', '02', 1, 1)");
    GoodsList list(conn());
    EXPECT_EQ(list.open(QStringLiteral("01")), 2) << "A2 (Null) and A3 only";
    EXPECT_EQ(column(list.qry, "fontflag"), (QStringList{"0", "1", "1", "0"}));
    EXPECT_EQ(column(list.qry, "lineflag"), (QStringList{"1", "1", "0", "0"}));
    EXPECT_EQ(conn().scalar(u("select group_concat(fontflag || lineflag, ',') from (select * from goods "
                              "where typeno='01' order by spno)")).toString(),
              QStringLiteral("01,11,10,00"));
    EXPECT_EQ(list.qry.rowStatus(1), RecordSet::RowStatus::Unchanged);
    // Current flags are not written again; a one-row list has both flags 0.
    EXPECT_EQ(list.UpdateStyleFlags(), 0);
    list.open(QStringLiteral("02"));
    EXPECT_EQ(count("select fontflag + lineflag from goods where spno='C1'"), 0);
}

// Long styles are written by one statement over the category: the rows left out
// of it (first, last, single) and the other categories keep what they must.
TEST_F(GoodsListTest, LongStylesGetTheirFlagsWrittenTogether)
{
    Transaction tx(conn());
    Query ins(conn());
    ins.prepare(u("insert into goods (spno, spmodal, typeno, fontflag, lineflag) values (:spno, :m, :t, :f, :l)"));
    auto add = [&](const QString& spno, const char* modal, const char* typeno, const QVariant& flag) {
        ins.bindAll({{u(":spno"), spno}, {u(":m"), u(modal)}, {u(":t"), u(typeno)}, {u(":f"), flag}, {u(":l"), flag}});
        ins.exec();
    };
    for (int i = 0; i < 1200; ++i) {
        add(QStringLiteral("L%1").arg(i, 5, 10, QLatin1Char('0')), "L", "01", i % 3 == 0 ? QVariant() : QVariant(0));
    }
    add(u("S1"), "S", "0101", 1);
    add(u("X1"), "L", "02", QVariant());
    tx.commit();

    GoodsList list(conn());
    EXPECT_EQ(list.open(QStringLiteral("01")), 1200 + 1);
    EXPECT_EQ(count("select count(*) from goods where spmodal='L' and typeno='01' and fontflag=1 and lineflag=1"),
              1198);
    EXPECT_EQ(count("select fontflag * 10 + lineflag from goods where spno='L00000'"), 1);
    EXPECT_EQ(count("select fontflag * 10 + lineflag from goods where spno='L01199'"), 10);
    EXPECT_EQ(count("select fontflag + lineflag from goods where spno='S1'"), 0);
    EXPECT_EQ(count("select count(*) from goods where spno='X1' and fontflag is null"), 1);
    EXPECT_EQ(list.UpdateStyleFlags(), 0);
}

// The flags written for a list are those the rows' order gives in memory (exact
// texts, an empty style equal to none), for every category; only rows whose
// stored flags differ are written, and rows outside the list keep theirs. The
// styles differ in letter case, length, trailing blanks, Chinese text and the
// signs between the upper and lower case letters, so any other order shows.
TEST_F(GoodsListTest, FlagsWrittenAreThoseOfTheListsOrderInMemory)
{
    run("insert into goods (spno, spmodal, typeno, fontflag, lineflag) values "
        "('G01', null, '01', 1, 1), ('G02', '', '01', null, 0), ('G03', 'a', '0101', 0, 0), "
        "('G04', 'A', '01', 1, null), ('G05', 'A', '0101', 0, 1), ('G06', 'A ', '01', 0, 0), "
        "('G07', 'b', '02', 1, 1), ('G08', 'B', '01', 1, 1), ('G09', 'B', '01', 1, 0), ('G10', 'c', null, 1, 1), "
        "('G11', 'B', '0101', null, null), ('G12', 'd', '01', 0, 0), ('g13', 'ab', '01', 1, 1), "
        "('G14', 'AB', '01', 0, 0), ('G15', 'Ab', '0101', 1, 0), ('G16', '中', '01', 0, 1), "
        "('G17', '中A', '01', 1, 1), ('g18', '中a', '01', null, 1), ('G19', 'aB ', '01', 0, 0), "
        "('G20', '中', '0101', 1, 1), ('G21', 'z', '01', 1, 1), ('G22', '_', '01', 0, 0), ('G23', '[', '01', 0, 0), "
        "('G30', 'Q', '01', 0, 0), ('G31', 'q', '01', 0, 0), ('G32', 'Q', '01', 0, 0), ('G33', '', '01', 0, 0), "
        "('G34', null, '01', 0, 0)");
    // Codes and styles longer than the bytes the sort looks at first, equal
    // there or differing only beyond them, and texts with a byte 0 or 1 where
    // a shorter text ends.
    run("insert into goods (spno, spmodal, typeno, fontflag, lineflag) values "
        "('G40-LONG-CODE-0002', 'STYLE-LONG-b', '01', 0, 0), ('g40-long-code-0001', 'style-long-B', '01', 1, 0), "
        "('G40-LONG-CODE-00010', 'STYLE-LONG-a', '0101', 1, 1), ('G40-LONG-CODE-0001A', 'STYLE-LONG-b', '01', 0, 1), "
        "('G41-SIXTEEN-BYTF', 'STYLE-LONGA', '01', 0, 0), ('G41-SIXTEEN-BYTD', 'STYLE-LONGA', '01', 1, 1), "
        "('G42-SIXTEEN-BYTE1', 'STYLE-PAIR', '01', 1, 1), ('G42-SIXTEEN-BYTE', 'STYLE-PAIR', '01', 1, 1), "
        "('G42-SIXTEEN-BYTF', 'STYLE-PAIR2', '01', 0, 0), ('G42-SIXTEEN-BYTF1', 'STYLE-PAIR2', '01', 0, 0), "
        "('G42', 'SEVEN77', '01', 0, 0), ('G43', 'SEVEN77' || char(1), '01', 0, 0), "
        "('G44', 'SEVEN77', '01', 0, 0), ('G45', 'SEVEN77' || char(1), '01', 1, 1), ('G46', 'SEVEN77a', '01', 0, 0), "
        "('G47', 'AB' || char(0), '01', 0, 0), ('G48', 'AB', '01', 1, 1), ('G49', 'AB' || char(0), '01', 1, 1)");
    // Styles holding a zero byte (written by another program), which the
    // column's collation compares no further than a zero byte met in both and
    // then by length: the first three are one style, ordered by their codes.
    run("insert into goods (spno, spmodal, typeno, fontflag, lineflag) values "
        "('G50', 'W' || char(0) || 'b', '01', 0, 0), ('G51', 'w' || char(0) || 'a', '01', 0, 0), "
        "('G52', 'W' || char(0) || 'b', '01', 0, 0), ('G53', 'W' || char(0) || 'bb', '01', 0, 0), "
        "('G54', 'W' || char(0), '01', 0, 0), ('G55', 'W', '01', 0, 0)");
    // One list for every category, the largest before a small one: what it
    // keeps from one opening to the next changes nothing of the next.
    GoodsList list(conn());
    for (const char* category : {"01", "0101", "", "02"}) {
        SCOPED_TRACE(category);
        // What the list's order gives, and how many stored rows differ from it.
        RecordSet whole(&conn());
        const ListQuery q = goodsOfCategory(QString::fromLatin1(category));
        whole.setSql(q.sql);
        for (const auto& [name, value] : q.params) {
            whole.setParam(name, value);
        }
        whole.open();
        const StyleFlags expected = ComputeStyleFlags(whole);
        int differing = 0;
        QStringList want;
        for (int row = 0; row < whole.recordCount(); ++row) {
            const QVariant f = whole.valueAt(row, QStringLiteral("fontflag"));
            const QVariant l = whole.valueAt(row, QStringLiteral("lineflag"));
            differing += f.isNull() || l.isNull() || f.toInt() != expected.fontflag[row] ||
                         l.toInt() != expected.lineflag[row];
            want << whole.valueAt(row, QStringLiteral("spno")).toString() + QLatin1Char('=') +
                        QString::number(expected.fontflag[row]) + QString::number(expected.lineflag[row]);
        }
        const QString outside = conn().scalar(u("select group_concat(spno || coalesce(fontflag, 'n') || "
                                                  "coalesce(lineflag, 'n'), ',') from goods where typeno is null "
                                                  "or typeno not like :c || '%'"),
                                              {{u(":c"), QString::fromLatin1(category)}}).toString();

        EXPECT_EQ(list.open(QString::fromLatin1(category)), differing);
        QStringList stored;
        for (int row = 0; row < list.qry.recordCount(); ++row) {
            const QString spno = list.qry.valueAt(row, QStringLiteral("spno")).toString();
            stored << spno + QLatin1Char('=') +
                          conn().scalar(u("select fontflag || lineflag from goods where spno = :s"), {{u(":s"), spno}})
                              .toString();
        }
        EXPECT_EQ(stored, want);
        EXPECT_EQ(column(list.qry, "fontflag").join(QString()) + column(list.qry, "lineflag").join(QString()),
                  QString([&] {
                      QString s;
                      for (int f : expected.fontflag) s += QString::number(f);
                      for (int l : expected.lineflag) s += QString::number(l);
                      return s;
                  }()));
        EXPECT_EQ(conn().scalar(u("select group_concat(spno || coalesce(fontflag, 'n') || coalesce(lineflag, 'n'), "
                                  "',') from goods where typeno is null or typeno not like :c || '%'"),
                                {{u(":c"), QString::fromLatin1(category)}})
                      .toString(),
                  outside);
        EXPECT_EQ(list.UpdateStyleFlags(), 0);
    }
}

TEST_F(GoodsListTest, CategoryPrefixAsTypedAndNamesByExactCode)
{
    run("insert into goodstype (typeno, typename) values ('01', '男装'), ('0101', '衬衫'), ('0_', '杂项')");
    run("insert into brand (brandno, brandname) values ('B1', '自有')");
    run("insert into colors (colorno, colorname) values ('01', '黑色')");
    run("insert into goods (spno, spmodal, typeno, brandno, colorno) values ('G1', 'A', '0101', 'B1', '01'), "
        "('G2', 'B', '01', 'b1', null), ('G3', 'C', '0_', null, null), ('G4', 'D', null, null, null)");
    GoodsList list(conn());
    list.open(QString());
    EXPECT_EQ(column(list.qry, "spno"), (QStringList{"G1", "G2", "G3"}));
    list.open(QStringLiteral("0_"));
    EXPECT_EQ(column(list.qry, "spno"), (QStringList{"G3"}));
    list.open(QStringLiteral("01"));
    EXPECT_EQ(column(list.qry, "spno"), (QStringList{"G1", "G2"}));
    EXPECT_EQ(column(list.qry, "_typename"), (QStringList{u("衬衫"), u("男装")}));
    EXPECT_EQ(column(list.qry, "_brandname"), (QStringList{u("自有"), QString()}));
    EXPECT_EQ(column(list.qry, "_colorname"), (QStringList{u("黑色"), QString()}));
    // Category and brand names are read again at every selection.
    run("update goodstype set typename='衬衣' where typeno='0101'");
    list.open(QStringLiteral("01"));
    EXPECT_EQ(list.qry.valueAt(0, QStringLiteral("_typename")).toString(), u("衬衣"));
}

TEST_F(GoodsListTest, ReturnsToTheCodeThenTheStyleThenThePosition)
{
    run("insert into goods (spno, spmodal, typeno) values ('A1', 'A', '01'), ('A2', 'A', '01'), ('B1', 'B', '01')");
    GoodsList list(conn());
    list.open(QStringLiteral("01"));
    list.returnTo(QStringLiteral("A2"), QStringLiteral("A"), 0);
    EXPECT_EQ(list.qry.recNo(), 1);
    list.returnTo(QStringLiteral("A9"), QStringLiteral("B"), 0);
    EXPECT_EQ(list.qry.recNo(), 2);
    list.returnTo(QStringLiteral("X1"), QStringLiteral("X"), 7);
    EXPECT_EQ(list.qry.recNo(), 2);
}

class GoodsPageTest : public GoodsListTest {
protected:
    void SetUp() override
    {
        GoodsListTest::SetUp();
        run("insert into goodstype (typeno, typename) values ('01', '男装'), ('0101', '衬衫'), ('02', '女装')");
        run("insert into goods (spno, spmodal, spname, typeno, lsprice) values ('A1', 'A', '甲', '0101', 10), "
            "('A2', 'A', '甲', '0101', 10), ('B1', 'B', '乙', '0101', 20), ('C1', 'C', '丙', '02', 30)");
        page = std::make_unique<TfrmGoods>(conn());
        showActive(page.get());
    }

    void select(const char* code)
    {
        page->tv->selectNode(NodeAtIndex(page->tv, FindNodeByCode(page->tv, u(code))));
    }

    std::unique_ptr<TfrmGoods> page;
};

TEST_F(GoodsPageTest, OpensOnTheFirstCategoryWithItsColumns)
{
    EXPECT_EQ(CodeTree::nodeCode(page->tv->currentItem()), QStringLiteral("01"));
    EXPECT_EQ(page->tv->rootNode()->text(0), u("全部类别"));
    EXPECT_EQ(column(page->list.qry, "spno"), (QStringList{"A1", "A2", "B1"}));
    QStringList titles;
    for (int i = 0; i < page->grid->columnCount(); ++i) {
        titles << page->grid->column(i).title();
    }
    EXPECT_EQ(titles.join(QLatin1Char(',')),
              u("商品编码,商品名称,款号,颜色,尺码,商品单位,拼音简码,商品类别,品牌,季节,吊牌价,进货单价,销售单价,会员单价,单品积分"));
    EXPECT_EQ(page->grid->cellText(0, 12), QStringLiteral("10.00"));
    // Leaving the page's tab and coming back keeps the category chosen.
    select("02");
    page->hide();
    page->show();
    EXPECT_EQ(CodeTree::nodeCode(page->tv->currentItem()), QStringLiteral("02"));
    EXPECT_EQ(column(page->list.qry, "spno"), (QStringList{"C1"}));
}

// Categories added or deleted while the page was in the background are there, or
// gone, when its tab is shown again; the category chosen stays while it exists.
TEST_F(GoodsPageTest, TreeIsBuiltAgainWhenTheTabIsShownAgain)
{
    const struct {
        const char* selected;  // before the tab is left
        const char* sql;       // meanwhile, elsewhere
        const char* current;   // when the tab is back
        const char* listed;
        bool inTree;  // whether the category changed meanwhile is in the tree
        const char* changed;
    } cases[] = {
        {"0101", "insert into goodstype (typeno, typename) values ('03', '童装')", "0101", "A1,A2,B1", true,
         "03"},
        {"02", "delete from goodstype where typeno = '02'", "01", "A1,A2,B1", false, "02"},
        {"", "delete from goodstype where typeno = '03'", "", "A1,A2,B1,C1", false, "03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        select(c.selected);
        page->hide();
        run(c.sql);
        page->show();
        EXPECT_EQ(CodeTree::nodeCode(page->tv->currentItem()), u(c.current));
        EXPECT_EQ(column(page->list.qry, "spno").join(QLatin1Char(',')), u(c.listed));
        EXPECT_EQ(FindNodeByCode(page->tv, u(c.changed)) >= 0, c.inTree);
    }
    // 添加 files goods under a category that exists.
    select("01");
    page->hide();
    run("delete from goodstype where typeno = '01'");
    run("insert into goodstype (typeno, typename) values ('02', '女装')");
    page->show();
    QString preset;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TfrmGoodsMdy*>(w);
        ASSERT_NE(dlg, nullptr);
        preset = dlg->edtType->text();
        dlg->reject();
    });
    page->btnAppendClick();
    EXPECT_EQ(preset, u("[02]女装")) << "0101 lost its parent and is no longer in the tree";
}

TEST_F(GoodsPageTest, AddNeedsACategoryAndPresetsTheSelectedOne)
{
    page->tv->selectNode(page->tv->rootNode());
    page->btnAppendClick();
    EXPECT_EQ(prompts.last(), u("请选择具体类别"));

    select("01");
    QString preset;
    QString caption;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TfrmGoodsMdy*>(w);
        ASSERT_NE(dlg, nullptr);
        preset = dlg->edtType->text();
        caption = dlg->windowTitle();
        dlg->reject();
    });
    page->btnAppendClick();
    EXPECT_EQ(preset, u("[01]男装"));
    EXPECT_EQ(caption, u("添加商品信息"));
}

TEST_F(GoodsPageTest, DeleteRefusesUsedCodesAndKeepsTheStyleNumberShown)
{
    run("insert into bala (spno, qcsl) values ('A2', 1)");
    run("insert into djd3 (pid, xh, spno) values (1, 1, 'B1')");
    select("01");
    for (const char* used : {"A2", "B1"}) {
        SCOPED_TRACE(used);
        page->list.qry.locate(QStringLiteral("spno"), u(used));
        page->btnDelClick();
        EXPECT_EQ(prompts.last(), u("商品正在使用，不能删除"));
        EXPECT_EQ(prompts.entries().last().icon, MsgIcon::Information);
    }
    EXPECT_EQ(count("select count(*) from goods"), 4);

    page->list.qry.locate(QStringLiteral("spno"), QStringLiteral("A1"));
    prompts.answer(Answer::Yes);
    page->btnDelClick();
    EXPECT_EQ(prompts.last(), u("确定要删除吗？"));
    EXPECT_EQ(count("select count(*) from goods where spno='A1'"), 0);
    EXPECT_EQ(column(page->list.qry, "spno"), (QStringList{"A2", "B1"}));
    // A2 is now the style's first row: it shows the number, in the list and stored.
    EXPECT_EQ(count("select fontflag from goods where spno='A2'"), 0);
    EXPECT_EQ(column(page->list.qry, "fontflag"), (QStringList{"0", "0"}));
}

TEST_F(GoodsPageTest, AfterModifyTheSameRowIsCurrentEvenWhenItsStyleMoved)
{
    page->tv->selectNode(page->tv->rootNode());
    page->list.qry.locate(QStringLiteral("spno"), QStringLiteral("B1"));
    auto modify = [&](const char* typeno, const char* typeName, double price) {
        whenModal([=](QWidget* w) {
            auto* dlg = qobject_cast<TfrmGoodsMdy*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->edtName->text(), u("乙"));
            EXPECT_EQ(dlg->edtLsprice->text(), QStringLiteral("20"));
            dlg->edtType->setPick(u(typeno), u(typeName));
            dlg->edtLsprice->setText(QString::number(price));
            dlg->btnSave->click();
        });
        page->btnMdyClick();
    };
    modify("02", "女装", 20);
    EXPECT_EQ(page->list.qry.asString(QStringLiteral("spno")), QStringLiteral("B1"));
    EXPECT_EQ(count("select count(*) from goods where spno='B1' and typeno='02'"), 1);

    // From a category the style leaves: the list keeps a row in range.
    select("02");
    page->list.qry.locate(QStringLiteral("spno"), QStringLiteral("C1"));
    ASSERT_EQ(page->list.qry.recNo(), 1);
    page->list.qry.locate(QStringLiteral("spno"), QStringLiteral("B1"));
    modify("0101", "衬衫", 20);
    EXPECT_EQ(column(page->list.qry, "spno"), (QStringList{"C1"}));
    EXPECT_EQ(page->list.qry.recNo(), 0);
}

}  // namespace
