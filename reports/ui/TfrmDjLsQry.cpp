/*
 * Bill browser for retail sales: btnQueryClick fills qryM with the period's bills, and each move
 * to another bill reloads qryD and qrySk with that bill's lines and payments. m_shownPid records
 * which bill the lower grids show, and FPrinting stops reloads while the base class prints.
 */
#include "TfrmDjLsQry.h"

#include "core/Clock.h"
#include "core/RecordSet.h"
#include "masterdata/ui/PickFields.h"
#include "widgets/PickEdit.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {
const QString k000 = QStringLiteral("0.00");

// A read-only grid of detail rows in its own group box.
QGroupBox* detailBox(QWidget* parent, const QString& title, const QString& name, DbGrid*& grid,
                     RecordSet* rs)
{
    // The caller's grid pointer is set here, so gridD and gridSk exist only after detailBox
    // returns.
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    grid = new DbGrid(box);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setDataSet(rs);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(grid);
    return box;
}
}  // namespace

TfrmDjLsQry::TfrmDjLsQry(QWidget* parent)
    : RetailReportPage(parent, QStringLiteral("销售单据查询"), QStringLiteral("DjLsQry"), QStringLiteral("单据列表"),
                       QStringLiteral("零售单据列表"), Clock::today())
{
    setObjectName(QStringLiteral("TfrmDjLsQry"));
    edtPsn = new QLineEdit(this);
    edtPsn->setObjectName(QStringLiteral("edtPsn"));
    addFilter(QStringLiteral("操作员"), edtPsn);
    edtMember = makePickField(this, QStringLiteral("edtMember"), PickKind::Member);
    addFilter(QStringLiteral("会员"), edtMember);
    edtDjno = new QLineEdit(this);
    edtDjno->setObjectName(QStringLiteral("edtDjno"));
    addFilter(QStringLiteral("单据编号"), edtDjno);

    // The bill list fits beside the navigation bar at 1024 x 768.
    addColumn(QStringLiteral("djdate"), QStringLiteral("单据时间"),
              QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("2026-12-31 23:59:59")) + 12);
    // Each width is the measured sample text plus 12 pixels, so a full timestamp and a
    // ten-character bill number fit without a fixed pixel count.
    addColumn(QStringLiteral("djno"), QStringLiteral("单据编号"),
              QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("LS00000000")) + 12);
    addColumn(QStringLiteral("hjje"), QStringLiteral("合计金额"), 90, k000, FooterKind::Sum);
    addColumn(QStringLiteral("skje"), QStringLiteral("实收金额"), 90, k000, FooterKind::Sum);
    addColumn(QStringLiteral("zlje"), QStringLiteral("找零"), 80, k000, FooterKind::Sum);
    addColumn(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 80);
    addColumn(QStringLiteral("membercode"), QStringLiteral("会员卡号"), 100);
    addColumn(QStringLiteral("score"), QStringLiteral("本单积分"), 70);
    // Footer sums stay off until a query returns rows.
    grid->setSumsActive(false);
    finishControls();

    qryD = new RecordSet(qryM->connection(), this);
    qryD->setObjectName(QStringLiteral("qryD"));
    qrySk = new RecordSet(qryM->connection(), this);
    qrySk->setObjectName(QStringLiteral("qrySk"));
    closeOnExit(qryD);
    closeOnExit(qrySk);

    gbD = detailBox(this, QStringLiteral("明细数据"), QStringLiteral("gbD"), gridD, qryD);
    gridD->setObjectName(QStringLiteral("gridD"));
    // Widths in the grid's font; as in the bill list above, the figures show
    // whole and the texts share what is left.
    const QFontMetrics fm(gridD->font());
    const int pad = 10;
    // Two-character titles measure "类型" with 2 pixels less padding; the short text columns take
    // this width.
    const int title2 = fm.horizontalAdvance(QStringLiteral("类型")) + pad - 2;
    const int title4 = fm.horizontalAdvance(QStringLiteral("商品编码")) + pad;
    const int qty = fm.horizontalAdvance(QStringLiteral("-9999")) + pad;
    const int price = fm.horizontalAdvance(QStringLiteral("9999.99")) + pad;
    const int money = fm.horizontalAdvance(QStringLiteral("99999.99")) + pad;
    const int rate = fm.horizontalAdvance(QStringLiteral("0.00")) + pad;
    gridD->addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), title4);
    gridD->addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 110);
    gridD->addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), title2);
    gridD->addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), title2);
    gridD->addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), title2);
    gridD->addColumn(QStringLiteral("spdw"), QStringLiteral("商品单位"), title4);
    gridD->addColumn(QStringLiteral("sl"), QStringLiteral("数量"), qty);
    gridD->addColumn(QStringLiteral("price1"), QStringLiteral("原价"), price).setDisplayFormat(k000);
    // The discount column takes the wider of its "0.00" value and its two-character title.
    gridD->addColumn(QStringLiteral("zkd"), QStringLiteral("折扣"), qMax(rate, title2)).setDisplayFormat(k000);
    gridD->addColumn(QStringLiteral("price"), QStringLiteral("单价"), price).setDisplayFormat(k000);
    gridD->addColumn(QStringLiteral("je"), QStringLiteral("金额"), money).setDisplayFormat(k000);
    gridD->addColumn(QStringLiteral("opertype"), QStringLiteral("类型"), title2);
    gridD->setFiguresWhole(gridD->ellipsisWidth());

    gbSk = detailBox(this, QStringLiteral("收款数据"), QStringLiteral("gbSk"), gridSk, qrySk);
    gridSk->setObjectName(QStringLiteral("gridSk"));
    gridSk->addColumn(QStringLiteral("skname"), QStringLiteral("收款方式"), title4);
    gridSk->addColumn(QStringLiteral("skje"), QStringLiteral("收款金额"), money).setDisplayFormat(k000);
    gridSk->addColumn(QStringLiteral("skcode"), QStringLiteral("辅助代码"), title4);
    gridSk->setFiguresWhole(gridSk->ellipsisWidth());

    auto* lower = new QHBoxLayout;
    lower->setSpacing(4);
    // Lines and payments split the lower row 4 to 1. Item 1 of the page layout gets stretch 3
    // against 2 for that row.
    lower->addWidget(gbD, 4);
    lower->addWidget(gbSk, 1);
    pageLayout->setStretch(1, 3);
    pageLayout->addLayout(lower, 2);

    // Every cursor move in the bill list calls qryMAfterScroll, which is what keeps the lower
    // grids in step with the current bill.
    qryM->afterScroll = [this](RecordSet&) { qryMAfterScroll(); };
}

void TfrmDjLsQry::btnQueryClick()
{
    RetailFilter f = periodFilter();
    f.djno = edtDjno->text();
    f.psn = edtPsn->text();
    f.memberCode = pickFilter(edtMember);
    // Sums are switched off while the list reopens, and back on only when it has rows.
    grid->setSumsActive(false);
    // Forgetting the shown bill makes the first scroll after opening reload the details, even when
    // it lands on the same pid as before the query.
    m_shownPid = -1;
    setDjLsQry(*qryM, f);
    qryM->open();
    // On an empty result qryMAfterScroll returns early, so the previous bill's lines and payments
    // are closed here instead of staying on screen.
    if (qryM->isEmpty()) {
        qryD->close();
        qrySk->close();
        return;
    }
    grid->setSumsActive(true);
}

void TfrmDjLsQry::qryMAfterScroll()
{
    if (FPrinting || !qryM->isActive() || qryM->isEmpty()) {
        return;
    }
    const qint64 pid = qryM->asInteger(QStringLiteral("pid"));
    // A scroll event on the bill already shown leaves the open details as they are, with no new
    // queries.
    if (pid == m_shownPid) {
        return;
    }
    m_shownPid = pid;
    qryD->close();
    // Each detail set is closed, given its statement and pid parameter, then reopened; lines load
    // first, then payments.
    setDjLsLines(*qryD, pid);
    qryD->open();
    qrySk->close();
    setDjLsPayments(*qrySk, pid);
    qrySk->open();
}

void TfrmDjLsQry::btnPrintClick()
{
    // While the flag is set, scrolling leaves the detail grids and m_shownPid unchanged, so after
    // printing the next move to a different bill reloads them.
    FPrinting = true;
    try {
        RetailReportPage::btnPrintClick();
    } catch (...) {
        FPrinting = false;
        throw;
    }
    FPrinting = false;
}
