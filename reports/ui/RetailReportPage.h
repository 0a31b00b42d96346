#pragma once

#include "reports/RetailQueries.h"
#include "widgets/ReportPage.h"

class QComboBox;
class RecordSet;

// What the retail query and summary pages share: the period (today unless the
// page starts elsewhere), the result `qryM` shown in the grid, the payment kind
// list and the period as a filter.
class RetailReportPage : public ReportPage {
    Q_OBJECT
public:
    RecordSet* qryM = nullptr;

protected:
    RetailReportPage(QWidget* parent, const QString& caption, const QString& section, const QString& listTitle,
                     const QString& pageHeader, const QDate& start);

    // The period of the pickers with no other filter.
    RetailFilter periodFilter() const;

    // cboType: "全部" (no filter) and the payment kinds by name, keyed by code.
    QComboBox* makeSkTypeCombo();
    // The chosen payment kind's code; empty for "全部".
    static QString skTypeKey(const QComboBox* combo);
};
