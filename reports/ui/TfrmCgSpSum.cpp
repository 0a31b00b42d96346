/*
 * Purchase summary page: the period and supplier pickers feed openCgSpSum, whose result fills the
 * grid through ADOQuery1, and printing adds the supplier to the page header. It derives from
 * ReportPage directly and owns its own record set rather than qryM.
 */
#include "TfrmCgSpSum.h"

#include "core/Clock.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "masterdata/ui/PickFields.h"
#include "reports/PurchaseSummary.h"
#include "widgets/GridPrinter.h"
#include "widgets/PickEdit.h"

#include <QGroupBox>

TfrmCgSpSum::TfrmCgSpSum(QWidget* parent)
    : ReportPage(parent, QString(), QStringLiteral("汇总结果"), QStringLiteral("商品进货汇总表"))
{
    setObjectName(QStringLiteral("TfrmCgSpSum"));
    setWindowTitle(QStringLiteral("商品进货汇总表"));
    gbTop->setObjectName(QStringLiteral("GroupBox1"));
    gbM->setObjectName(QStringLiteral("GroupBox2"));
    ADOQuery1 = new RecordSet(&dmMain->conn, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    grid->setDataSet(ADOQuery1);

    // The period starts on the first day of the current month and ends today.
    addPeriod(firstDayOfMonth(Clock::today()), Clock::today(), QStringLiteral("起始日期"));
    edtSeller = makePickField(this, QStringLiteral("edtSeller"), PickKind::Seller);
    addFilter(QStringLiteral("厂 商"), edtSeller);

    addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 110).titleButton = true;
    addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 140).titleButton = true;
    addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), 90).titleButton = true;
    addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 70);
    addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 70);
    // The unit column carries the footer label, placed left of the summed quantity and amount.
    addColumn(QStringLiteral("spdw"), QStringLiteral("商品单位"), 80, {}, FooterKind::Text, QStringLiteral("合计："))
        .titleButton = true;
    addColumn(QStringLiteral("sl"), QStringLiteral("数量"), 80, {}, FooterKind::Sum).titleButton = true;
    addColumn(QStringLiteral("je"), QStringLiteral("金额"), 110, QStringLiteral("0.00"), FooterKind::Sum)
        .titleButton = true;
    // Two header lines with placeholders; this page fills only %[v2], and does so in
    // btnPrintClick.
    prt->textBefore = QStringList{QStringLiteral("   %[v1]"), QStringLiteral("   %[v2]")};
    finishControls(QStringLiteral("汇总"));
}

void TfrmCgSpSum::btnQueryClick()
{
    openCgSpSum(*ADOQuery1, edtSDT->value(), edtEDT->value(), pickFilter(edtSeller));
}

void TfrmCgSpSum::btnPrintClick()
{
    // The header shows the picker's text, or "全部" when it is empty. It is set before the base
    // print, so each printout names the supplier chosen at that moment.
    const QString seller = edtSeller->text().isEmpty() ? QStringLiteral("全部") : edtSeller->text();
    prt->setSubstitute(QStringLiteral("%[v2]"), QStringLiteral("厂商：") + seller);
    ReportPage::btnPrintClick();
}
