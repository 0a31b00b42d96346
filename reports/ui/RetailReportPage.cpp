/*
 * Builds the part the retail report pages share: the main record set bound to the grid, the period
 * pickers, and the payment-kind combo with its key.
 */
#include "RetailReportPage.h"

#include "core/Clock.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"

#include <QComboBox>

RetailReportPage::RetailReportPage(QWidget* parent, const QString& caption, const QString& section,
                                   const QString& listTitle, const QString& pageHeader, const QDate& start)
    : ReportPage(parent, section, listTitle, pageHeader)
{
    setWindowTitle(caption);
    qryM = new RecordSet(&dmMain->conn, this);
    qryM->setObjectName(QStringLiteral("qryM"));
    grid->setDataSet(qryM);
    // The subclasses shown pass today as the start, so by default the period is the current day
    // only.
    addPeriod(start, Clock::today());
}

RetailFilter RetailReportPage::periodFilter() const
{
    RetailFilter f;
    f.sdt = edtSDT->value();
    f.edt = edtEDT->value();
    return f;
}

QComboBox* RetailReportPage::makeSkTypeCombo()
{
    auto* cbo = new QComboBox(this);
    cbo->setObjectName(QStringLiteral("cboType"));
    // The empty data on "全部" makes skTypeKey return an empty code, which the statements treat as
    // no filter.
    cbo->addItem(QStringLiteral("全部"), QString());
    for (const auto& [name, code] : skTypeItems(dmMain->conn)) {
        cbo->addItem(name, code);
    }
    cbo->setCurrentIndex(0);
    return cbo;
}

QString RetailReportPage::skTypeKey(const QComboBox* combo)
{
    return combo->currentData().toString();
}
