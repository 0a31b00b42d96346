#pragma once

#include "stock/StockCostReport.h"
#include "widgets/ReportPage.h"

class PickEdit;
class RecordSet;

// The frame the stock cost and margin reports share: the period from the
// month's first day to today, the category (parents allowed) and brand pick
// fields, and the result `tmp` built in memory and shown in the grid
// "商品列表".
class CostReportPage : public ReportPage {
    Q_OBJECT
public:
    PickEdit* edtType = nullptr;
    PickEdit* edtBrand = nullptr;
    RecordSet* tmp = nullptr;

    // Nothing to close: the result lives in memory.
    bool CanClose() override { return true; }

protected:
    CostReportPage(QWidget* parent, const QString& caption, const QString& section, const QString& pageHeader);

    // The period and the filters as the pickers and fields show them.
    CostReportFilter filter() const;
};

// Keeps the grid from following its record set while a result is built, and
// lets it follow again however the building ends.
class GridSuspend {
public:
    explicit GridSuspend(DbGrid* grid) : m_grid(grid) { m_grid->beginUpdate(); }
    ~GridSuspend() { m_grid->endUpdate(); }
    GridSuspend(const GridSuspend&) = delete;
    GridSuspend& operator=(const GridSuspend&) = delete;

private:
    DbGrid* m_grid;
};
