#pragma once

#include "core/RecordSet.h"
#include "widgets/ModalBase.h"

class Connection;
class DbGrid;
class QPushButton;
class QSplitter;

// Columns shared by the held-bill list and the receipt look-up: the bill masters,
// and the lines (the look-up reads the goods name, style and unit under the
// aliases _spname, _spmodal, _spdw).
void AddDjMasterColumns(DbGrid& grid);
void AddDjLineColumns(DbGrid& grid, bool aliased);
// A read-only grid with whole-row selection over rs, named as the form's control.
DbGrid* NewDjGrid(const QString& name, RecordSet& rs, QWidget* parent);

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
    DbGrid* grid = nullptr;
    DbGrid* gridD = nullptr;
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
