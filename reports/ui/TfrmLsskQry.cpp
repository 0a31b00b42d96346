/*
 * Payment-line page: the operator text and the payment-kind combo join the period in a
 * RetailFilter, and setLsskQry gives qryM one row per payment line of the period's retail bills.
 */
#include "TfrmLsskQry.h"

#include "core/Clock.h"
#include "core/RecordSet.h"

#include <QComboBox>
#include <QLineEdit>

TfrmLsskQry::TfrmLsskQry(QWidget* parent)
    : RetailReportPage(parent, QStringLiteral("销售收款明细表"), QStringLiteral("LsskQry"),
                       QStringLiteral("单据列表"), QStringLiteral("零售收款明细表"), Clock::today())
{
    setObjectName(QStringLiteral("TfrmLsskQry"));
    edtPsn = new QLineEdit(this);
    edtPsn->setObjectName(QStringLiteral("edtPsn"));
    addFilter(QStringLiteral("操作员"), edtPsn);
    cboType = makeSkTypeCombo();
    addFilter(QStringLiteral("收款方式"), cboType);

    addColumn(QStringLiteral("djdate"), QStringLiteral("单据时间"), 170);
    addColumn(QStringLiteral("djno"), QStringLiteral("单据编号"), 120);
    addColumn(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 90);
    addColumn(QStringLiteral("skname"), QStringLiteral("收款方式"), 90, {}, FooterKind::Text, QStringLiteral("合计："));
    addColumn(QStringLiteral("skje"), QStringLiteral("实收金额"), 100, QStringLiteral("0.00"), FooterKind::Sum);
    addColumn(QStringLiteral("skcode"), QStringLiteral("辅助代码"), 120);
    finishControls();
}

void TfrmLsskQry::btnQueryClick()
{
    RetailFilter f = periodFilter();
    // "全部" yields an empty code and so no payment-kind filter. The operator must match as typed,
    // and an empty operator means all operators.
    f.skno = skTypeKey(cboType);
    f.psn = edtPsn->text();
    setLsskQry(*qryM, f);
    qryM->open();
}
