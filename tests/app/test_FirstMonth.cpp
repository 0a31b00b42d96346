// A shop sets itself up from the delivered empty database with the program's own
// pages, opened from the main window: categories, colours and sizes, a style, a
// supplier, a member, a receipt, sales, a stock count, the stock query, the
// reports, then the cost of two months.
#include "app/RegisterForms.h"
#include "app/TfrmMain.h"
#include "core/Clock.h"
#include "core/RecordSet.h"
#include "documents/RetailBill.h"
#include "documents/ui/TfrmCheck.h"
#include "documents/ui/TfrmDjCg.h"
#include "documents/ui/TfrmDjLs.h"
#include "documents/ui/TfrmDjPd.h"
#include "masterdata/ui/CategoryEditor.h"
#include "masterdata/ui/TfrmColor.h"
#include "masterdata/ui/TfrmGoods.h"
#include "masterdata/ui/TfrmGoodsMdy.h"
#include "masterdata/ui/TfrmGoodsType.h"
#include "masterdata/ui/TfrmMember.h"
#include "masterdata/ui/TfrmMemberMdy.h"
#include "masterdata/ui/TfrmMemberType.h"
#include "masterdata/ui/TfrmSelMember.h"
#include "masterdata/ui/TfrmSeller.h"
#include "masterdata/ui/TfrmSellerMdy.h"
#include "masterdata/ui/TfrmSellerType.h"
#include "masterdata/ui/TfrmSize.h"
#include "masterdata/ui/TfrmSkType.h"
#include "reports/ui/TfrmDjLsQry.h"
#include "stock/ui/TfrmCbCalc.h"
#include "stock/ui/TfrmKcQry.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"
#include "widgets/DbGridText.h"
#include "widgets/FitLabel.h"
#include "widgets/FormRegistry.h"
#include "widgets/NavBar.h"
#include "widgets/Pager.h"
#include "widgets/PickEdit.h"
#include "widgets/ReportPage.h"
#include "widgets/SizePanel.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using CodeName = std::pair<QString, QString>;

class FirstMonthTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        savedRegistry = formRegistry();
        RegisterForms(formRegistry());
        w = std::make_unique<TfrmMain>();
        w->resize(1024, 768);
        showActive(w.get());
    }
    void TearDown() override
    {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        formRegistry() = savedRegistry;
        LoggedInTest::TearDown();
    }

    // Clicks the navigation item of that caption.
    void click(const QString& caption)
    {
        int position = -1;
        for (int i = 0; i < w->nav->itemCount(); ++i) {
            if (w->nav->itemCaption(i) == caption) {
                position = i;
            }
        }
        ASSERT_GE(position, 0) << caption.toStdString();
        w->NavItemClick(position);
        QApplication::processEvents();
    }

    // Clicks a dialog's item; `act` works inside the dialog, which is closed
    // afterwards if it is still open.
    template <typename Dlg>
    void dialog(const QString& caption, const std::function<void(Dlg*)>& act)
    {
        bool shown = false;
        whenModal([&](QWidget* m) {
            shown = true;
            auto* d = qobject_cast<Dlg*>(m);
            if (d == nullptr) {
                ADD_FAILURE() << caption.toStdString() << " opened " << m->metaObject()->className();
                m->close();
                return;
            }
            act(d);
            if (d->isVisible()) {
                d->close();
            }
        });
        click(caption);
        EXPECT_TRUE(shown) << caption.toStdString();
    }

    // Clicks a page's item and answers the page it opened on.
    template <typename Page>
    Page* page(const QString& caption)
    {
        click(caption);
        const int i = w->pager1->findPage(caption);
        if (i < 0) {
            ADD_FAILURE() << "no page " << caption.toStdString();
            return nullptr;
        }
        return qobject_cast<Page*>(w->pager1->pageContent(i));
    }

    void closePage(const QString& caption)
    {
        const int i = w->pager1->findPage(caption);
        ASSERT_GE(i, 0) << caption.toStdString();
        EXPECT_TRUE(w->pager1->closePage(i)) << caption.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A modal dialog that the code after this call opens: `act` fills and saves it.
    template <typename Dlg>
    static void whenDialog(const std::function<void(Dlg*)>& act)
    {
        whenModal([act](QWidget* m) {
            auto* d = qobject_cast<Dlg*>(m);
            ASSERT_NE(d, nullptr) << m->metaObject()->className();
            act(d);
            d->close();
        });
    }

    // Typing into the grid cell of the current row, as the grid's editor does.
    static void type(DbGrid* g, const QString& field, const QString& text)
    {
        const int row = g->dataSet()->recNo();
        const int col = g->columnByField(field)->index();
        ASSERT_TRUE(g->gridModel()->setData(g->gridModel()->index(row, col), text, Qt::EditRole));
    }
    // Types into a cell's own editor and leaves the cell for the next one.
    static void typeInto(DbGrid* g, int row, int col, const QString& text)
    {
        g->setFocus();
        g->setCurrentIndex(g->gridModel()->index(row, col));
        g->edit(g->currentIndex());
        QLineEdit* editor = nullptr;
        for (QLineEdit* le : g->viewport()->findChildren<QLineEdit*>()) {
            if (le->isVisible()) {
                editor = le;
            }
        }
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        g->setCurrentIndex(g->gridModel()->index(row, col + 1));
    }
    // An editor bound to the current row takes what the user types.
    static void edit(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        Q_EMIT e->textEdited(text);
    }
    static void choose(QComboBox* c, int index)
    {
        c->setCurrentIndex(index);
        Q_EMIT c->activated(index);
    }
    static void enter(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        sendKey(e, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    }

    // A receipt from S01 on its page: (goods, quantity, unit price) lines.
    void receive(const QList<std::tuple<QString, QString, QString>>& lines)
    {
        auto* cg = page<TfrmDjCg>(u"进货单"_s);
        ASSERT_NE(cg, nullptr);
        enter(cg->edtSeller, u"S01"_s);
        for (const auto& [spno, sl, price] : lines) {
            enter(cg->edtInput, spno);
            type(cg->grid, u"sl"_s, sl);
            type(cg->grid, u"price"_s, price);
        }
        EXPECT_TRUE(cg->btnSaveClick());
        closePage(u"进货单"_s);
    }

    // One bill on the sale screen, paid in cash.
    void sell(TfrmDjLs* ls, const QStringList& codes, const QString& member, const QString& cash)
    {
        for (const QString& c : codes) {
            enter(ls->edtInput, c);
        }
        if (!member.isEmpty()) {
            whenDialog<TfrmSelMember>([member](TfrmSelMember* picker) {
                picker->edt->setText(member);
                ASSERT_TRUE(picker->qry->locate(u"membercode"_s, member));
                picker->btnOk->click();
            });
            ls->DoFuncCode(u"VIP"_s);
        }
        whenModal([cash](QWidget* dlg) {
            auto* check = qobject_cast<TfrmCheck*>(dlg);
            ASSERT_NE(check, nullptr) << dlg->metaObject()->className();
            check->edtCash->setText(cash);
            check->btnCheck->click();
        });
        ls->DoFuncCode(u"SAVE"_s);
    }

    void calcCost()
    {
        prompts.answer(Answer::Yes);
        dialog<TfrmCbCalc>(u"成本计算"_s, [](TfrmCbCalc* f) { f->btnCalc->click(); });
        EXPECT_EQ(prompts.last(), u"成本计算成功！"_s);
    }

    // A category, a supplier and a goods item with long names and codes.
    void addLongNamedGoods()
    {
    conn().exec(
        u"insert into goodstype (typeno, typename, groupid) values ('01', '男士春夏季纯棉休闲服装', 0)"_s);
    conn().exec(
        u"insert into seller (sellerno, sellername) values ('S01', '广州市白云区服装批发有限公司')"_s);
    conn().exec(
        u"insert into goods (spno, spname, spmodal, typeno, spdw, inprice, lsprice) values "
        "('G000000000001', '男士纯棉长袖休闲衬衫加厚款', 'K2026-0001-XL', '01', '件', 1234.56, 19999.99)"_s);
    }

    // Each of these report pages, opened and queried, shows its figures whole
    // and in view (see below).
    void expectReportsFiguresWhole(const QStringList& captions)
    {
        for (const QString& caption : captions) {
            SCOPED_TRACE(caption.toStdString());
            auto* report = page<ReportPage>(caption);
            ASSERT_NE(report, nullptr);
            report->btnQueryClick();
            QApplication::processEvents();
            expectFiguresWholeInView(report);
            closePage(caption);
            QApplication::processEvents();
        }
    }

    // Each column of figures of every grid on the page is in view, and its
    // figures and total show whole; the grid does not scroll sideways.
    static void expectFiguresWholeInView(QWidget* page)
    {
        for (DbGrid* grid : page->findChildren<DbGrid*>()) {
            const RecordSet* rs = grid->dataSet();
            ASSERT_TRUE(rs != nullptr && rs->isActive());
            ASSERT_GT(rs->recordCount(), 0);
            for (int col = 0; col < grid->columnCount(); ++col) {
                const DbGridColumn& c = grid->column(col);
                if (!c.visible() || !rs->hasField(c.fieldName()) || !isNumberValue(grid->cellValue(0, col))) {
                    continue;
                }
                SCOPED_TRACE(c.title().toStdString());
                const int left = grid->columnViewportPosition(col);
                EXPECT_GE(left, 0);
                EXPECT_LE(left + grid->columnWidth(col), grid->viewport()->width());
                for (int row = 0; row < rs->recordCount(); ++row) {
                    const QString text = grid->cellText(row, col);
                    EXPECT_NE(grid->gridModel()
                                  ->data(grid->gridModel()->index(row, col), Qt::ToolTipRole)
                                  .toString(),
                              text)
                        << text.toStdString() << " in " << grid->columnWidth(col);
                }
                EXPECT_EQ(grid->footerShownText(col).toStdString(), grid->footerText(col).toStdString());
                expectTitleWhole(grid, col);
            }
            EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        }
    }

    // The column's title fits the room the header's style leaves for it.
    static void expectTitleWhole(const DbGrid* grid, int col)
    {
        const QHeaderView* hh = grid->horizontalHeader();
        QStyleOptionHeader opt;
        opt.initFrom(hh);
        opt.rect = QRect(0, 0, hh->sectionSize(col), hh->height());
        opt.text = lowerTitle(grid->column(col).title());
        const QRect label = hh->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, hh);
        QFont f = hh->font();
        f.setBold(grid->column(col).bold);
        EXPECT_LE(QFontMetrics(f).horizontalAdvance(opt.text), label.width()) << opt.text.toStdString();
    }

    double num(const QString& sql) { return conn().scalar(sql).toDouble(); }
    QStringList rows(const QString& sql)
    {
        QStringList out;
        Query q(conn());
        q.exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                cells << q.value(i).toString();
            }
            out << cells.join(u'|');
        }
        return out;
    }

    TestPrompter prompts;
    FormRegistry savedRegistry;
    std::unique_ptr<TfrmMain> w;
};

TEST_F(FirstMonthTest, EmptyDatabaseToTwoClosedMonths)
{
    // ---- master data
    auto* types = page<TfrmGoodsType>(u"商品类别"_s);
    ASSERT_NE(types, nullptr);
    CategoryEditor* ed = types->editor;
    for (const auto& [no, name] : {CodeName{u"01"_s, u"男装"_s}, CodeName{u"02"_s, u"女装"_s}}) {
        ed->tv->selectNode(ed->tv->rootNode());
        ed->btnAppendClick();
        ed->edtNo->setText(no);
        ed->edtName->setText(name);
        ed->btnSaveClick();
    }
    closePage(u"商品类别"_s);

    dialog<TfrmColor>(u"颜色设置"_s, [](TfrmColor* f) {
        for (const auto& [no, name] : {CodeName{u"01"_s, u"黑色"_s}, CodeName{u"02"_s, u"白色"_s}}) {
            f->btnAppend->click();
            type(f->grid(), u"colorno"_s, no);
            type(f->grid(), u"colorname"_s, name);
            f->btnSave->click();
        }
    });
    dialog<TfrmSize>(u"尺码设置"_s, [](TfrmSize* f) {
        for (const auto& [no, name] : {CodeName{u"M"_s, u"中号"_s}, CodeName{u"L"_s, u"大号"_s}}) {
            f->btnAppend->click();
            type(f->grid(), u"sizeno"_s, no);
            type(f->grid(), u"sizename"_s, name);
            f->btnSave->click();
        }
    });

    // The style A01 in black, medium and large, from the goods page's category.
    auto* goods = page<TfrmGoods>(u"商品目录"_s);
    ASSERT_NE(goods, nullptr);
    goods->tv->selectNode(NodeAtIndex(goods->tv, FindNodeByCode(goods->tv, u"01"_s)));
    QString typeShown;
    whenDialog<TfrmGoodsMdy>([&typeShown](TfrmGoodsMdy* d) {
        typeShown = d->edtType->text();
        d->edtModal->setText(u"A01"_s);
        d->edtName->setText(u"衬衫"_s);
        d->edtInprice->setText(u"50"_s);
        d->edtLsprice->setText(u"100"_s);
        d->edtSpdw->setText(u"件"_s);
        for (const QString& size : {u"M"_s, u"L"_s}) {
            d->btnDAddClick();
            const int row = d->style.tmp.recNo();
            typeInto(d->grid, row, 0, u"01"_s);
            typeInto(d->grid, row, 1, size);
        }
        d->btnSaveClick();
    });
    goods->btnAppendClick();
    EXPECT_EQ(typeShown, u"[01]男装"_s);
    EXPECT_EQ(goods->list.qry.recordCount(), 2);
    closePage(u"商品目录"_s);

    dialog<TfrmSellerType>(u"厂商类别"_s, [](TfrmSellerType* f) {
        f->editor->btnAppendClick();
        f->editor->edtNo->setText(u"01"_s);
        f->editor->edtName->setText(u"本地"_s);
        f->editor->btnSaveClick();
    });
    auto* sellers = page<TfrmSeller>(u"厂商档案"_s);
    ASSERT_NE(sellers, nullptr);
    sellers->tv->selectNode(NodeAtIndex(sellers->tv, FindNodeByCode(sellers->tv, u"01"_s)));
    whenDialog<TfrmSellerMdy>([](TfrmSellerMdy* d) {
        d->edtNo->setText(u"S01"_s);
        d->edtName->setText(u"天虹服饰"_s);
        d->btnSaveClick();
    });
    sellers->btnAppendClick();
    EXPECT_EQ(sellers->ADOQuery1->recordCount(), 1);
    closePage(u"厂商档案"_s);

    // Members of this type pay 90 % and earn a point for every 10 yuan.
    dialog<TfrmMemberType>(u"会员类型"_s, [](TfrmMemberType* f) {
        f->btnAppend->click();
        edit(f->edtNo, u"ZK"_s);
        edit(f->edtName, u"九折卡"_s);
        choose(f->cboZktype, 0);  // 使用折扣
        edit(f->edtZkd, u"0.9"_s);
        choose(f->cboJftype, 1);  // 按销售额积分
        edit(f->edtJfrate, u"10"_s);
        f->btnSave->click();
    });
    auto* members = page<TfrmMember>(u"会员档案"_s);
    ASSERT_NE(members, nullptr);
    whenDialog<TfrmMemberMdy>([](TfrmMemberMdy* d) {
        d->edtNo->setText(u"M001"_s);
        d->edtName->setText(u"王五"_s);
        d->edtType->setPick(u"ZK"_s, u"九折卡"_s);
        d->btnSaveClick();
    });
    members->btnAppendClick();
    EXPECT_EQ(members->qryM->recordCount(), 1);
    closePage(u"会员档案"_s);

    dialog<TfrmSkType>(u"零售收款方式"_s, [](TfrmSkType* f) {
        f->btnAppend->click();
        edit(f->edtNo, u"WX"_s);
        edit(f->edtName, u"微信"_s);
        choose(f->cboKey, f->cboKey->findText(u"F3"_s));
        f->btnSave->click();
    });

    EXPECT_EQ(rows(u"select spno, spname, typeno, colorno, sizeno, inprice, lsprice from goods order by spno"_s),
              (QStringList{u"A0101L|衬衫|01|01|L|50|100"_s, u"A0101M|衬衫|01|01|M|50|100"_s}));
    EXPECT_EQ(rows(u"select sellerno, sellername, typeno from seller"_s), QStringList{u"S01|天虹服饰|01"_s});
    EXPECT_EQ(rows(u"select membercode, typeno from member"_s), QStringList{u"M001|ZK"_s});
    EXPECT_EQ(rows(u"select skno, hotkey from sktype where skno='WX'"_s), QStringList{u"WX|F3"_s});

    // ---- March: a receipt, two bills, a count
    receive({{u"A0101M"_s, u"10"_s, u"50"_s}, {u"A0101L"_s, u"5"_s, u"50"_s}});
    EXPECT_EQ(rows(u"select djno, sellerno, hjje from djm where djtype='101'"_s),
              QStringList{u"JH000001|S01|750"_s});

    Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
    auto* ls = page<TfrmDjLs>(u"前台销售"_s);
    ASSERT_NE(ls, nullptr);
    sell(ls, {u"A0101M"_s, u"A0101M"_s}, u"M001"_s, u"200"_s);  // 2 × 90 to the member
    sell(ls, {u"A0101L"_s}, QString(), u"100"_s);
    closePage(u"前台销售"_s);
    EXPECT_EQ(rows(u"select djno, membercode, hjje, skje, zlje from djm where djtype='203' order by djno"_s),
              (QStringList{u"LS000001|M001|180|200|20"_s, u"LS000002||100|100|0"_s}));
    EXPECT_EQ(num(u"select hjscore from member where membercode='M001'"_s), 18);

    Clock::setNow(QDateTime(QDate(2026, 3, 20), QTime(18, 0)));
    auto* pd = page<TfrmDjPd>(u"盘点单"_s);
    ASSERT_NE(pd, nullptr);
    pd->btnDAddClick();
    type(pd->grid, u"spno"_s, u"A0101M"_s);  // one shirt is missing
    type(pd->grid, u"sl"_s, u"-1"_s);
    EXPECT_TRUE(pd->btnSaveClick());
    closePage(u"盘点单"_s);

    // The stock query: received, counted, sold and what is left.
    auto* kc = page<TfrmKcQry>(u"库存数量查询"_s);
    ASSERT_NE(kc, nullptr);
    kc->btnQueryClick();
    QStringList stock;
    for (int r = 0; r < kc->qryM->recordCount(); ++r) {
        QStringList cells{kc->qryM->valueAt(r, u"spno"_s).toString()};
        for (const char* f : {"grsl", "pdsl", "lssl", "qmsl"}) {
            cells << QString::number(kc->qryM->valueAt(r, QString::fromLatin1(f)).toDouble());
        }
        stock << cells.join(u'|');
    }
    stock.sort();
    EXPECT_EQ(stock, (QStringList{u"A0101L|5|0|1|4"_s, u"A0101M|10|-1|2|7"_s}));
    closePage(u"库存数量查询"_s);

    // The month's reports list the month's sales and the receipt.
    const struct {
        const char* caption;
        const char* field;
        const char* footer;
    } reports[] = {
        {"销售收款明细表", "skje", "280.00"},
        {"商品销售汇总表", "je", "280.00"},
        {"商品进货汇总表", "je", "750.00"},
    };
    for (const auto& r : reports) {
        const QString caption = QString::fromUtf8(r.caption);
        SCOPED_TRACE(r.caption);
        auto* rp = page<ReportPage>(caption);
        ASSERT_NE(rp, nullptr);
        rp->edtSDT->setDate(QDate(2026, 3, 1));
        rp->edtEDT->setDate(QDate(2026, 3, 31));
        rp->btnQueryClick();
        EXPECT_EQ(rp->grid->footerText(*rp->grid->columnByField(QString::fromLatin1(r.field))),
                  QString::fromLatin1(r.footer));
        closePage(caption);
    }

    // ---- March closes: every shirt cost 50
    Clock::setNow(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    calcCost();
    EXPECT_EQ(rows(u"select xyear, xmonth, sdate, edate from kjq"_s),
              QStringList{u"2026|3|2026-03-01 00:00:00|2026-03-31 00:00:00"_s});
    EXPECT_EQ(rows(u"select d.spno, d.sl, d.cbje from djm m join djd d on d.pid = m.pid "
                   "where m.djtype='203' order by d.pid, d.xh"_s),
              (QStringList{u"A0101M|1|50"_s, u"A0101M|1|50"_s, u"A0101L|1|50"_s}));

    // ---- April: two more at 65, one sold; its cost averages what is left of
    // March (8 worth 400; the count moves no cost) with the new ones: 530 / 10.
    Clock::setNow(QDateTime(QDate(2026, 4, 3), QTime(10, 0)));
    receive({{u"A0101M"_s, u"2"_s, u"65"_s}});
    Clock::setNow(QDateTime(QDate(2026, 4, 5), QTime(11, 0)));
    ls = page<TfrmDjLs>(u"前台销售"_s);
    ASSERT_NE(ls, nullptr);
    sell(ls, {u"A0101M"_s}, QString(), u"100"_s);
    closePage(u"前台销售"_s);
    Clock::setNow(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
    calcCost();
    EXPECT_EQ(rows(u"select xmonth from kjq order by pid"_s), (QStringList{u"3"_s, u"4"_s}));
    EXPECT_EQ(rows(u"select m.djno, d.cbje from djm m join djd d on d.pid = m.pid "
                   "where m.djtype='203' and m.djdate >= '2026-04-01'"_s),
              QStringList{u"LS000003|53"_s});
    EXPECT_EQ(rows(u"select spno, cbsl, cbje from goods where spno='A0101M'"_s), QStringList{u"A0101M|10|530"_s});
    EXPECT_EQ(num(u"select coalesce(qcsl,0)+coalesce(grsl,0)+coalesce(pdsl,0)-coalesce(lssl,0) from bala "
                  "where spno='A0101M'"_s),
              8);
}

// Every page a navigation item opens fits a 1024×768 screen beside the bar.
TEST_F(FirstMonthTest, EveryPageFitsTheScreenBesideTheNavigationBar)
{
    int pages = 0;
    for (int i = 0; i < w->nav->itemCount(); ++i) {
        const TMyItemObject* it = std::as_const(*w).item(i);
        if (it == nullptr || it->showtype != u"IN"_s || !formRegistry().contains(it->classname)) {
            continue;
        }
        SCOPED_TRACE(it->menuname.toStdString());
        w->NavItemClick(i);
        QApplication::processEvents();
        ASSERT_EQ(w->pager1->count(), 2);
        ++pages;
        EXPECT_LE(w->minimumSizeHint().width(), 1024);
        EXPECT_LE(w->minimumSizeHint().height(), 768);
        prompts.answer(Answer::No);  // a new document is not kept
        EXPECT_TRUE(w->pager1->closePage(1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->resize(1024, 768);
    }
    EXPECT_GE(pages, 15);
}

// At 1024×768 beside the bar the receipt's lines show at least ten rows above
// the quick entry, which stays a click away and folds again.
TEST_F(FirstMonthTest, ReceiptLinesGetTheRoomAboveTheQuickEntry)
{
    conn().exec(u"insert into goods (spno, spname, inprice) values ('G1', '衬衫', 10)"_s);
    auto* cg = page<TfrmDjCg>(u"进货单"_s);
    ASSERT_NE(cg, nullptr);
    for (int i = 0; i < 12; ++i) {
        enter(cg->edtInput, u"G1"_s);
    }
    QApplication::processEvents();
    ASSERT_EQ(cg->dj.qryD.recordCount(), 12);
    cg->grid->scrollToTop();

    // Rows 1 to 10 wholly in view, the quick entry's tabs below the lines and on the page.
    const auto linesInView = [cg] {
        int whole = 0;
        for (int row = 0; row < cg->dj.qryD.recordCount(); ++row) {
            const QRect r = cg->grid->visualRect(cg->grid->gridModel()->index(row, 0));
            if (r.top() >= 0 && r.bottom() < cg->grid->viewport()->height()) {
                ++whole;
            }
        }
        return whole;
    };
    const auto tabsInView = [cg] {
        const QRect tabs(cg->PageControl1->tabBar()->mapTo(cg, QPoint(0, 0)), cg->PageControl1->tabBar()->size());
        return cg->PageControl1->isVisible() && tabs.top() >= cg->grid->geometry().bottom() &&
               tabs.bottom() < cg->height();
    };
    EXPECT_TRUE(cg->quickFolded());
    EXPECT_GE(linesInView(), 10);
    EXPECT_TRUE(tabsInView());
    EXPECT_EQ(cg->PageControl1->tabText(0), u"网格输入模式"_s);
    EXPECT_EQ(cg->btnQuickFold->text(), u"展开"_s);

    // Opened by its button, the quick entry shows its editors whole; the lines give way.
    cg->btnQuickFold->click();
    QApplication::processEvents();
    EXPECT_FALSE(cg->quickFolded());
    EXPECT_EQ(cg->btnQuickFold->text(), u"收起"_s);
    const QRect matrix(cg->grid1->mapTo(cg, QPoint(0, 0)), cg->grid1->size());
    EXPECT_LE(matrix.bottom(), cg->height());
    EXPECT_GE(linesInView(), 1);
    // Folded again by the operator, it stays folded whatever the window does.
    cg->btnQuickFold->click();
    w->resize(1024, 1000);
    QApplication::processEvents();
    EXPECT_TRUE(cg->quickFolded());
    w->resize(1024, 768);
    QApplication::processEvents();

    // Going into one of its fields opens it.
    cg->edtModal->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(cg->quickFolded());
    EXPECT_TRUE(cg->edtModal->hasFocus());
    EXPECT_TRUE(tabsInView());
}

// A screen with room for both keeps the quick entry open beside ten lines.
TEST_F(FirstMonthTest, ReceiptOnATallScreenOpensWithTheQuickEntry)
{
    w->resize(1024, 1000);
    QApplication::processEvents();
    auto* cg = page<TfrmDjCg>(u"进货单"_s);
    ASSERT_NE(cg, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(cg->quickFolded());
    EXPECT_GE(cg->grid->viewport()->height(), TfrmDjCg::kQuickRoomLines * cg->grid->rowHeight());
}

// After a checkout the sale screen still fits beside the bar, shows the due,
// paid and change figures whole, and leaves the window at the screen's width.
TEST_F(FirstMonthTest, SaleScreenFitsTheScreenAfterACheckout)
{
    conn().exec(u"insert into goods (spno, spname, lsprice) values ('G1', '衬衫', 123456.78)"_s);
    auto* ls = page<TfrmDjLs>(u"前台销售"_s);
    ASSERT_NE(ls, nullptr);
    const int emptyMinimum = w->minimumSizeHint().width();
    sell(ls, {u"G1"_s}, QString(), u"200000"_s);
    QApplication::processEvents();
    const QString tip = u"应收：123456.78  实收：200000.00  找零：76543.22"_s;
    ASSERT_EQ(ls->pnlTip->text().trimmed(), tip);
    EXPECT_LE(w->minimumSizeHint().width(), emptyMinimum);
    EXPECT_LE(w->width(), 1024);
    auto* fit = qobject_cast<FitLabel*>(ls->pnlTip);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->shownText().toStdString(), tip.toStdString()) << fit->width();
    EXPECT_GE(fit->shownFont().pixelSize(), 12);

    closePage(u"前台销售"_s);
    QApplication::processEvents();
    EXPECT_LE(w->width(), 1024);
    EXPECT_LE(w->minimumSizeHint().width(), 1024);
}

// The sale query shows a bill's figures, in the list and in its lines and
// payments, without scrolling at 1024×768.
TEST_F(FirstMonthTest, SaleQueryShowsTheLinesFiguresAtTheScreensWidth)
{
    conn().exec(u"insert into goods (spno, spname, lsprice) values ('G1', '纯棉长袖衬衫', 1234.56)"_s);
    auto* ls = page<TfrmDjLs>(u"前台销售"_s);
    ASSERT_NE(ls, nullptr);
    sell(ls, {u"G1"_s}, QString(), u"2000"_s);
    closePage(u"前台销售"_s);
    auto* q = page<TfrmDjLsQry>(u"销售查询"_s);
    ASSERT_NE(q, nullptr);
    q->btnQueryClick();
    QApplication::processEvents();
    ASSERT_EQ(q->qryD->recordCount(), 1);
    const struct {
        DbGrid* grid;
        QStringList fields;
    } grids[] = {
        {q->gridD, {u"sl"_s, u"price1"_s, u"zkd"_s, u"price"_s, u"je"_s}},
        {q->gridSk, {u"skje"_s}},
    };
    for (const auto& g : grids) {
        for (const QString& f : g.fields) {
            SCOPED_TRACE(f.toStdString());
            const int col = g.grid->columnByField(f)->index();
            const QRect cell = g.grid->visualRect(g.grid->gridModel()->index(0, col));
            EXPECT_GE(cell.left(), 0);
            EXPECT_LE(cell.right(), g.grid->viewport()->width());
            EXPECT_FALSE(g.grid->gridModel()->data(g.grid->gridModel()->index(0, col), Qt::ToolTipRole).isValid());
        }
    }
    EXPECT_EQ(q->grid->horizontalScrollBar()->maximum(), 0);  // the bill list is whole too
}

// Every dialog a navigation item opens shows and fits a 1024×768 screen.
TEST_F(FirstMonthTest, EveryDialogFitsTheScreen)
{
    int dialogs = 0;
    for (int i = 0; i < w->nav->itemCount(); ++i) {
        const TMyItemObject* it = std::as_const(*w).item(i);
        if (it == nullptr || it->showtype != u"MD"_s || !formRegistry().contains(it->classname)) {
            continue;
        }
        SCOPED_TRACE(it->classname.toStdString());
        QSize size;
        whenModal([&size](QWidget* m) {
            size = m->frameGeometry().size().expandedTo(m->minimumSizeHint());
            m->close();
        });
        w->NavItemClick(i);
        QApplication::processEvents();
        ASSERT_TRUE(size.isValid());
        ++dialogs;
        EXPECT_LE(size.width(), 1024);
        EXPECT_LE(size.height(), 768);
    }
    EXPECT_GE(dialogs, 13);
}

// At 1024×768 with the navigation bar open, every report and query page shows
// each column of figures whole and in view, in every grid it has: the figures
// of a large receipt and sale, long names and the totals. Text columns give way.
TEST_F(FirstMonthTest, EveryReportShowsItsFiguresWholeBesideTheNavigationBar)
{
    addLongNamedGoods();
    receive({{u"G000000000001"_s, u"1234"_s, u"1234.56"_s}});
    auto* ls = page<TfrmDjLs>(u"前台销售"_s);
    ASSERT_NE(ls, nullptr);
    sell(ls, {u"G000000000001"_s}, QString(), u"20000"_s);
    closePage(u"前台销售"_s);
    QApplication::processEvents();
    ASSERT_TRUE(w->nav->isVisible());

    const QStringList pages = {u"销售查询"_s,       u"销售收款明细表"_s, u"销售收款统计"_s,
                               u"商品销售明细表"_s, u"商品销售汇总表"_s, u"商品进货汇总表"_s,
                               u"库存数量查询"_s,   u"库存成本分析"_s,   u"经营利润分析"_s};
    expectReportsFiguresWhole(pages);
}

// A shop's month with all its movements, costed at the month's end: an opening
// stock, a receipt, a count, a sale. Beside the open navigation bar the cost
// and margin reports of the month show every figure whole and in view.
TEST_F(FirstMonthTest, ACostedMonthsReportsShowTheirFiguresWholeBesideTheNavigationBar)
{
    addLongNamedGoods();
    conn().exec(u"insert into bala (spno, qcsl, qcje) values ('G000000000001', 8765, 10820918.40)"_s);
    receive({{u"G000000000001"_s, u"1234"_s, u"1234.56"_s}});
    auto* pd = page<TfrmDjPd>(u"盘点单"_s);
    ASSERT_NE(pd, nullptr);
    pd->btnDAddClick();
    type(pd->grid, u"spno"_s, u"G000000000001"_s);
    type(pd->grid, u"sl"_s, u"-1234"_s);
    EXPECT_TRUE(pd->btnSaveClick());
    closePage(u"盘点单"_s);
    auto* ls = page<TfrmDjLs>(u"前台销售"_s);
    ASSERT_NE(ls, nullptr);
    sell(ls, {u"G000000000001"_s}, QString(), u"20000"_s);
    closePage(u"前台销售"_s);
    Clock::setNow(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    calcCost();
    Clock::setNow(QDateTime(QDate(2026, 3, 31), QTime(18, 0)));  // the reports open on March
    QApplication::processEvents();
    ASSERT_TRUE(w->nav->isVisible());

    expectReportsFiguresWhole({u"库存成本分析"_s, u"经营利润分析"_s});
}

// The sale screen folds the navigation bar when it opens. Opened again with a
// click on its edge, the bar leaves the lines less room: every column of
// figures, with its title and total, still shows whole and in view, on a bill
// of a return, member prices and more lines than the grid shows at once, and
// every title of those columns shows whole on the empty bill as well.
TEST_F(FirstMonthTest, SaleScreenShowsItsFiguresWholeWithTheNavigationBarOpenedAgain)
{
    addLongNamedGoods();
    conn().exec(
        u"insert into membertype (typeno, typename, zktype, zkd, jftype, jfrate) values "
        "('ZK', '折扣卡', 'ZK', 0.85, 'NOT', 0)"_s);
    conn().exec(u"insert into member (membercode, membername, typeno) values ('M1', '王五', 'ZK')"_s);
    receive({{u"G000000000001"_s, u"1234"_s, u"1234.56"_s}});
    auto* ls = page<TfrmDjLs>(u"前台销售"_s);
    ASSERT_NE(ls, nullptr);
    ASSERT_TRUE(w->RzSizePanel1->isFolded());
    auto clickEdge = [this] {
        QWidget* edge = w->RzSizePanel1->hotSpot();
        const QPointF at(edge->rect().center());
        QMouseEvent press(QEvent::MouseButtonPress, at, edge->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(edge, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, edge->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(edge, &release);
        QApplication::processEvents();
    };

    // The empty bill: every column of figures shows its title whole.
    clickEdge();
    ASSERT_TRUE(w->nav->isVisible());
    for (const QString& f : {u"sl"_s, u"price1"_s, u"zkd"_s, u"price"_s, u"je"_s, u"_kc"_s}) {
        const int col = ls->grid->columnByField(f)->index();
        const int left = ls->grid->columnViewportPosition(col);
        EXPECT_GE(left, 0) << f.toStdString();
        EXPECT_LE(left + ls->grid->columnWidth(col), ls->grid->viewport()->width()) << f.toStdString();
        expectTitleWhole(ls->grid, col);
    }
    clickEdge();
    ASSERT_TRUE(w->RzSizePanel1->isFolded());

    for (int i = 0; i < 20; ++i) {
        enter(ls->edtInput, u"G000000000001"_s);
    }
    ls->bill.SetQuantity(1, 49);
    ls->bill.qryD.moveTo(3);
    ls->bill.SetReturn();
    ls->bill.SetMember(BillMember{u"M1"_s, u"王五"_s, u"折扣卡"_s, 0}, u"ZK"_s);

    clickEdge();
    ASSERT_TRUE(w->nav->isVisible());
    ASSERT_TRUE(ls->grid->verticalScrollBar()->isVisible());
    EXPECT_EQ(w->width(), 1024);

    expectFiguresWholeInView(ls);
    // The texts gave way, down to what shows their "…".
    const int name = ls->grid->columnByField(u"_spname"_s)->index();
    EXPECT_LT(ls->grid->columnWidth(name),
              ls->grid->fontMetrics().horizontalAdvance(u"男士纯棉长袖休闲衬衫加厚款"_s));
    EXPECT_GE(ls->grid->columnWidth(name), ls->grid->ellipsisWidth());
}

}  // namespace
