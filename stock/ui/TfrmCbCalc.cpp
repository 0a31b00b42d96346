/*
 * The dialog lists the costed periods from kjq in tblCb, costs the next period and deletes the
 * latest one. OpenList reloads the list after each change and leaves the cursor on the last row;
 * btnDelClick takes the pid to delete from that row. btnCalcClick asks NextCostPeriod for FSdt and
 * FEdt and gets the operator's confirmation, with a warning first when the period has not ended.
 * DoCostCalc then runs RunCostCalc and reloads the list.
 */
#include "TfrmCbCalc.h"

#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/MainDM.h"
#include "stock/CostCalc.h"
#include "widgets/DbGrid.h"
#include "widgets/ModalBase.h"
#include "widgets/Prompter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Put ahead of the question whenever the period's end date is today or later.
const QString kMonthNotEnded =
    u"该月还没有结束：计算后再保存的该月单据将没有成本，直到删除该月的计算记录并重新计算。"_s;

}  // namespace

TfrmCbCalc::TfrmCbCalc(QWidget* parent) : TfrmCbCalc(dmMain->conn, parent) {}

// tblCb reads through the same connection the calculation and deletion use, so the list shows
// their results once reopened.
TfrmCbCalc::TfrmCbCalc(Connection& conn, QWidget* parent) : QDialog(parent), tblCb(&conn), m_conn(&conn)
{
    setObjectName(u"frmCbCalc"_s);
    setWindowTitle(u"成本计算"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    GroupBox1 = new QGroupBox(u"记录列表"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    DBGridEh1 = new DbGrid(GroupBox1);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->addColumn(u"xyear"_s, u"年"_s, 60);
    DBGridEh1->addColumn(u"xmonth"_s, u"月"_s, 50);
    DBGridEh1->addColumn(u"sdate"_s, u"起始日期"_s, 130).setDisplayFormat(u"yyyy-MM-dd"_s);
    DBGridEh1->addColumn(u"edate"_s, u"终止日期"_s, 130).setDisplayFormat(u"yyyy-MM-dd"_s);
    DBGridEh1->addColumn(u"cbflag"_s, u"状态"_s, 95);
    auto* boxLay = new QVBoxLayout(GroupBox1);
    boxLay->addWidget(DBGridEh1);

    btnCalc = new QPushButton(u"计算"_s, this);
    btnCalc->setObjectName(u"btnCalc"_s);
    btnDel = new QPushButton(u"删除"_s, this);
    btnDel->setObjectName(u"btnDel"_s);
    btnClose = new QPushButton(u"退出"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnCalc, btnDel, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1, 1);
    lay->addLayout(buttons);
    resize(520, 400);

    connect(btnCalc, &QPushButton::clicked, this, &TfrmCbCalc::btnCalcClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmCbCalc::btnDelClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmCbCalc::btnCloseClick);

    OpenList();
    DBGridEh1->setDataSet(&tblCb);
    // These hold today only until the first click of Calc, when NextCostPeriod replaces them.
    FSdt = Clock::today();
    FEdt = FSdt;
}

TfrmCbCalc::~TfrmCbCalc() = default;

void TfrmCbCalc::OpenList()
{
    tblCb.setSql(u"select pid, xyear, xmonth, sdate, edate, cbflag from kjq order by pid"_s);
    tblCb.open();
    // Leaves the cursor on the row with the highest pid, the period recorded last.
    tblCb.last();
}

void TfrmCbCalc::showEvent(QShowEvent* ev)
{
    // Spontaneous shows come from the window system, such as a restore after minimizing; only a
    // show requested by the program centres the dialog.
    if (!ev->spontaneous()) {
        centreFixedOnScreen(this);
    }
    QDialog::showEvent(ev);
}

void TfrmCbCalc::NextCostPeriod()
{
    // The scope qualifier calls the free function of this name; without it the call would be this
    // member calling itself.
    const CostPeriod p = ::NextCostPeriod(*m_conn);
    FSdt = p.sdt;
    FEdt = p.edt;
}

bool TfrmCbCalc::DoCostCalc(const QDate& sdt, const QDate& edt)
{
    const CostCalcOutcome r = RunCostCalc(*m_conn, sdt, edt);
    // On failure the list is not reloaded, so it still shows the periods as before.
    if (!r.ok) {
        ShowError(u"计算成本失败("_s + r.error + u")"_s);
        return false;
    }
    OpenList();
    return true;
}

void TfrmCbCalc::btnCalcClick()
{
    NextCostPeriod();
    const QString question =
        u"要计算"_s + DateTimeText::shortDate(FSdt) + u"至"_s + DateTimeText::shortDate(FEdt) + u"的成本吗？"_s;
    // A month that has not ended yet: bills saved after the calculation keep no
    // cost, so the operator is told so and has to choose Yes on purpose.
    if (FEdt >= Clock::today()) {
        // For example, with today the 20th and the next period ending on the 30th, FEdt is not
        // before today, so the warning and the question are shown together, separated by "\r".
        if (!AskNoYes(kMonthNotEnded + u"\r"_s + question)) {
            return;
        }
    } else if (!AskYesNo(question)) {
        return;
    }
    if (DoCostCalc(FSdt, FEdt)) {
        ShowInfo(u"成本计算成功！"_s);
    }
}

void TfrmCbCalc::btnDelClick()
{
    // An empty list has no period to delete and no pid to read.
    if (tblCb.isEmpty()) {
        return;
    }
    // The operator may have selected another row; the cursor goes back to the latest period, the
    // only one this button deletes.
    tblCb.last();
    if (!AskYesNo(u"确认要删除最近一次计算吗？"_s)) {
        return;
    }
    DeleteLatestCostPeriod(*m_conn, static_cast<int>(tblCb.asInteger(u"pid"_s)));
    OpenList();
}

void TfrmCbCalc::btnCloseClick()
{
    // The list is closed before reject() ends the dialog.
    tblCb.close();
    reject();
}
