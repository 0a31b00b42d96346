#pragma once

#include "core/RecordSet.h"
#include "documents/ui/BillGrid.h"
#include "widgets/ModalBase.h"

class Connection;
class QPushButton;
class QSplitter;

// Columns shared by the held-bill list and the receipt look-up: the bill masters,
// and the lines (the look-up reads the goods name, style and unit under the
// aliases _spname, _spmodal, _spdw).
QList<BillGridColumn> DjMasterColumns();
QList<BillGridColumn> DjLineColumns(bool aliased);

// The held-bill list ("提取单据"): the held bills newest first with the lines of
// the current one. Retrieving closes with OK and the bill's id in FPid; deleting
// removes the held bill at once.
class TfrmUpDj : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmUpDj(QWidget* parent = nullptr);  // on the data module's connection
    explicit TfrmUpDj(Connection& conn, QWidget* parent = nullptr);

    int FPid = 0;

    RecordSet qryM;
    RecordSet qryD;
    BillGrid* grid = nullptr;
    BillGrid* gridD = nullptr;
    QSplitter* splitter = nullptr;
    QPushButton* btnGet = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnClose = nullptr;

public Q_SLOTS:
    void FormShow();
    void btnGetClick();
    void btnDelClick();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void qryMAfterScroll();
    bool formKey(QKeyEvent* ev);

    Connection* m_conn;
    bool m_shown = false;
};
