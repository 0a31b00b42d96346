/*
 * Builds the frame shared by the cost reports. A record set `tmp` is made without a connection and
 * shown in the grid. The page starts with a default period and has category and brand pickers.
 * filter() collects the period fields and both pickers into one CostReportFilter for the
 * subclasses' queries.
 */
#include "CostReportPage.h"

#include "core/Clock.h"
#include "core/RecordSet.h"
#include "masterdata/ui/PickFields.h"
#include "widgets/PickEdit.h"

CostReportPage::CostReportPage(QWidget* parent, const QString& caption, const QString& section,
                               const QString& pageHeader)
    : ReportPage(parent, section, QStringLiteral("商品列表"), pageHeader)
{
    setWindowTitle(caption);
    // With no connection the set is filled by the report builders rather than queried, and the
    // page, as its Qt parent, owns it.
    tmp = new RecordSet(nullptr, this);
    tmp->setObjectName(QStringLiteral("tmp"));
    grid->setDataSet(tmp);
    // The period runs from the current month's first day to today; on the 17th it covers days 1 to
    // 17.
    addPeriod(firstDayOfMonth(Clock::today()), Clock::today());
    edtType = makePickField(this, QStringLiteral("edtType"), PickKind::GoodsType);
    addFilter(QStringLiteral("类别"), edtType);
    edtBrand = makePickField(this, QStringLiteral("edtBrand"), PickKind::Brand);
    addFilter(QStringLiteral("品牌"), edtBrand);
}

CostReportFilter CostReportPage::filter() const
{
    CostReportFilter f;
    f.sdt = edtSDT->value();
    f.edt = edtEDT->value();
    f.typeNo = pickFilter(edtType);
    f.brandNo = pickFilter(edtBrand);
    return f;
}
