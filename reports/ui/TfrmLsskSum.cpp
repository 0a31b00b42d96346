/*
 * Payment summary page: it takes the same filters as the payment-line page, but setLsskSum groups
 * the period's payments per day, operator and payment kind name, with their total and count.
 */
#include "TfrmLsskSum.h"

#include "core/Clock.h"
#include "core/RecordSet.h"

#include <QComboBox>
#include <QLineEdit>

TfrmLsskSum::TfrmLsskSum(QWidget* parent)
    : RetailReportPage(parent, QStringLiteral("销售收款统计"), QStringLiteral("LsskSum"), QStringLiteral("单据列表"),
                       QStringLiteral("零售收款汇总表"), Clock::today())
{
    setObjectName(QStringLiteral("TfrmLsskSum"));
    edtPsn = new QLineEdit(this);
    edtPsn->setObjectName(QStringLiteral("edtPsn"));
    addFilter(QStringLiteral("操作员"), edtPsn);
    cboType = makeSkTypeCombo();
    addFilter(QStringLiteral("收款方式"), cboType);

    // djdate here is the first ten characters of the bill time, so one row covers a whole day.
    addColumn(QStringLiteral("djdate"), QStringLiteral("单据日期"), 100);
    addColumn(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 90);
    addColumn(QStringLiteral("skname"), QStringLiteral("收款方式"), 90, {}, FooterKind::Text, QStringLiteral("合计："));
    addColumn(QStringLiteral("skje"), QStringLiteral("实收金额"), 110, QStringLiteral("0.00"), FooterKind::Sum);
    // The count footer adds up the per-group counts, giving the number of payment lines in the
    // result.
    addColumn(QStringLiteral("cs"), QStringLiteral("次数"), 70, {}, FooterKind::Sum);
    finishControls();
}

void TfrmLsskSum::btnQueryClick()
{
    RetailFilter f = periodFilter();
    f.skno = skTypeKey(cboType);
    f.psn = edtPsn->text();
    setLsskSum(*qryM, f);
    qryM->open();
}
