#pragma once

#include "core/RecordSet.h"

#include <QDate>
#include <QDialog>

class Connection;
class DbGrid;
class QGroupBox;
class QPushButton;

// "成本计算": lists the months already costed, costs the next one and deletes
// the record of the latest.
class TfrmCbCalc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCbCalc(QWidget* parent = nullptr);  // on the data module's connection
    explicit TfrmCbCalc(Connection& conn, QWidget* parent = nullptr);
    ~TfrmCbCalc() override;

    QGroupBox* GroupBox1 = nullptr;
    DbGrid* DBGridEh1 = nullptr;
    QPushButton* btnCalc = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnClose = nullptr;
    RecordSet tblCb;

    // The month being calculated: its first and its last day.
    QDate FSdt;
    QDate FEdt;

    // Sets FSdt and FEdt to the month to calculate next.
    void NextCostPeriod();
    // Costs the month and records it; the failure text is shown here.
    bool DoCostCalc(const QDate& sdt, const QDate& edt);

public Q_SLOTS:
    void btnCalcClick();
    void btnDelClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent* ev) override;

private:
    void OpenList();
    Connection* m_conn;
};
