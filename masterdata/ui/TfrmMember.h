#pragma once

#include "widgets/InBase.h"

#include <QHash>

#include <memory>

class DbGrid;
class ListEdit;
class PeriodEdit;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RecordSet;
struct Period;

// "会员档案": the members of a type and a search text, with the current
// member's retail purchases and points adjustments; adding and changing
// through the member dialog, member types, deleting and adjusting points here.
class TfrmMember : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmMember(QWidget* parent = nullptr);
    ~TfrmMember() override;

    QPushButton* btnType = nullptr;
    QPushButton* btnAppend = nullptr;
    QPushButton* btnMdy = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnAdj = nullptr;
    QComboBox* cboType = nullptr;
    QLineEdit* edtCon = nullptr;
    QPushButton* btnQuery = nullptr;
    QTabWidget* PageControl1 = nullptr;
    DbGrid* grid = nullptr;
    PeriodEdit* edtSDT = nullptr;
    PeriodEdit* edtEDT = nullptr;
    QPushButton* BitBtn1 = nullptr;
    DbGrid* DBGridEh1 = nullptr;
    PeriodEdit* edtSDT2 = nullptr;
    PeriodEdit* edtEDT2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    DbGrid* DBGridEh2 = nullptr;
    RecordSet* qryM = nullptr;
    RecordSet* qryD = nullptr;
    RecordSet* qryS = nullptr;

    void LoadTypes();
    void QueryMembers();
    void QuerySales(bool withDates);
    void QueryAdjusts(bool withDates);
    void btnTypeClick();
    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();
    void btnAdjClick();
    bool CanClose() override;

    ListEdit& list() const { return *m_list; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void histories();

    std::unique_ptr<ListEdit> m_list;
    QHash<QString, QString> m_typeNames;
};
