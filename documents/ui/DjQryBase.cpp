/*
 * Query dialog for bills of one type, showing the conditions, the matching bills and the lines of
 * the current bill. The Look passed in fixes the bill type, and whether a supplier filter and
 * column and the line sum footers appear. btnQueryClick builds the bills SQL from the filled-in
 * conditions and picks the normal or voided table pair from the state box. It sets the lines SQL
 * before opening the bills, so the afterScroll opener finds that SQL ready. Choosing a bill by F3,
 * the browse button or a double-click closes the dialog with its pid in FPid; voided bills cannot
 * be chosen.
 */
#include "DjQryBase.h"

#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/DbProc.h"
#include "core/NumberLimits.h"
#include "masterdata/ui/TfrmSelSeller.h"
#include "widgets/DbGrid.h"
#include "widgets/PeriodEdit.h"
#include "widgets/PickEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kNormal = QStringLiteral("正常");
const QString kVoided = QStringLiteral("作废");
const QString kMoney = QStringLiteral("0.00");

// Sets only :pid. The SQL itself comes from btnQueryClick, the only place qryM is opened, so it is
// always set before any bill is current.
void openLines(RecordSet& d, int pid)
{
    d.setParam(QStringLiteral(":pid"), pid);
    d.open();
}

}  // namespace

DjQryBase::DjQryBase(Connection& conn, const Look& look, QWidget* parent)
    : DjListDialog(conn, &openLines, parent), m_look(look)
{
    setWindowTitle(QStringLiteral("查询单据"));
    auto* root = new QVBoxLayout(this);

    gbWhere = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* w = new QGridLayout(gbWhere);
    edtSDT = new PeriodEdit(PeriodEdit::End::Start, gbWhere);
    edtSDT->setObjectName(QStringLiteral("edtSDT"));
    edtEDT = new PeriodEdit(PeriodEdit::End::Finish, gbWhere);
    edtEDT->setObjectName(QStringLiteral("edtEDT"));
    edtDjno = new QLineEdit(gbWhere);
    edtDjno->setObjectName(QStringLiteral("edtDjno"));
    edtDjno2 = new QLineEdit(gbWhere);
    edtDjno2->setObjectName(QStringLiteral("edtDjno2"));
    edtOper = new QLineEdit(gbWhere);
    edtOper->setObjectName(QStringLiteral("edtOper"));
    cboState = new QComboBox(gbWhere);
    cboState->setObjectName(QStringLiteral("cboState"));
    cboState->addItems({kNormal, kVoided});
    btnQuery = new QPushButton(QStringLiteral("查询[F2]"), gbWhere);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnBrowse = new QPushButton(QStringLiteral("查看[F3]"), gbWhere);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnClose = new QPushButton(QStringLiteral("关闭[ESC]"), gbWhere);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The buttons do not act as auto-default buttons, which leaves Enter to formKey.
    for (QPushButton* b : {btnQuery, btnBrowse, btnClose}) {
        b->setAutoDefault(false);
    }

    w->addWidget(new QLabel(QStringLiteral("日期[F1]"), gbWhere), 0, 0);
    w->addWidget(edtSDT, 0, 1);
    w->addWidget(new QLabel(QStringLiteral("至"), gbWhere), 0, 2);
    w->addWidget(edtEDT, 0, 3);
    w->addWidget(new QLabel(QStringLiteral("单号"), gbWhere), 0, 4);
    w->addWidget(edtDjno, 0, 5);
    w->addWidget(new QLabel(QStringLiteral("至"), gbWhere), 0, 6);
    w->addWidget(edtDjno2, 0, 7);
    int col = 0;
    // With the supplier row, its label takes column 0 and its edit columns 1 to 3, then col
    // becomes 2+2 = 4. That puts the operator label under the bill-number label above it. Without
    // the supplier row, the operator label starts at column 0.
    if (look.withSeller) {
        edtSeller = new PickEdit(gbWhere);
        edtSeller->setObjectName(QStringLiteral("edtSeller"));
        // The supplier can only be picked, not typed in.
        edtSeller->setDirectInput(false);
        edtSeller->setClearKeys(true);
        edtSeller->setEnterPicksWhenEmpty(true);
        edtSeller->onPick = [this] { pickSeller(); };
        // Clearing the edit also forgets the chosen supplier number.
        connect(edtSeller, &PickEdit::cleared, this, [this] { FSellerNo.clear(); });
        w->addWidget(new QLabel(QStringLiteral("厂商"), gbWhere), 1, col++);
        w->addWidget(edtSeller, 1, col++, 1, 3);
        col += 2;
    }
    w->addWidget(new QLabel(QStringLiteral("操作员"), gbWhere), 1, col++);
    w->addWidget(edtOper, 1, col++);
    w->addWidget(new QLabel(QStringLiteral("状态"), gbWhere), 1, col++);
    w->addWidget(cboState, 1, col++);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnQuery);
    buttons->addWidget(btnBrowse);
    buttons->addWidget(btnClose);
    // The buttons span all eight condition columns, aligned to the right.
    w->addLayout(buttons, 2, 0, 1, 8, Qt::AlignRight);
    root->addWidget(gbWhere);

    // ---- documents
    auto* gbM = new QGroupBox(QStringLiteral("单据信息[F4]"), this);
    auto* lm = new QVBoxLayout(gbM);
    grid = NewDjGrid(QStringLiteral("grid"), qryM, gbM);
    grid->addColumn(QStringLiteral("djdate"), QStringLiteral("单据日期"), 90)
        .setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Caption for the count; showCount writes the number into it when there is no supplier column.
    grid->addColumn(QStringLiteral("djno"), QStringLiteral("单据编号"), 110)
        .setFooter(FooterKind::Text, QStringLiteral("条数："));
    if (look.withSeller) {
        // With a supplier column, the count footer sits under the supplier names instead.
        grid->addColumn(QStringLiteral("sellername"), QStringLiteral("厂商"), 150)
            .setFooter(FooterKind::Count);
    }
    DbGridColumn& hj = grid->addColumn(QStringLiteral("hjje"), QStringLiteral("合计金额"), 120);
    hj.setDisplayFormat(kMoney);
    hj.setFooter(FooterKind::Sum, kMoney);
    grid->addColumn(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 80);
    grid->addColumn(QStringLiteral("mm"), QStringLiteral("摘要"), 200);
    grid->setFooterVisible(true);
    lm->addWidget(grid);
    root->addWidget(gbM, 1);

    // ---- lines of the current document
    auto* gbD = new QGroupBox(QStringLiteral("商品列表"), this);
    auto* ld = new QVBoxLayout(gbD);
    gridD = NewDjGrid(QStringLiteral("gridD"), qryD, gbD);
    gridD->addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 100);
    gridD->addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 130);
    gridD->addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), 80);
    gridD->addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 60);
    gridD->addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 60);
    DbGridColumn& dw = gridD->addColumn(QStringLiteral("spdw"), QStringLiteral("商品单位"), 70);
    DbGridColumn& sl = gridD->addColumn(QStringLiteral("sl"), QStringLiteral("数量"), 70);
    gridD->addColumn(QStringLiteral("price"), QStringLiteral("单价"), 80)
        .setDisplayFormat(numberDisplayFormat(NumberKind::UnitPrice));
    DbGridColumn& je = gridD->addColumn(QStringLiteral("je"), QStringLiteral("金额"), 120);
    je.setDisplayFormat(kMoney);
    // Line sums appear only when the Look asks for them; otherwise gridD shows no footer.
    if (look.lineFooters) {
        dw.setFooter(FooterKind::Text, QStringLiteral("合计："));
        sl.setFooter(FooterKind::Sum);
        je.setFooter(FooterKind::Sum, kMoney);
        gridD->setFooterVisible(true);
    }
    ld->addWidget(gridD);
    root->addWidget(gbD, 1);

    resize(860, 620);

    connect(btnQuery, &QPushButton::clicked, this, &DjQryBase::btnQueryClick);
    connect(btnBrowse, &QPushButton::clicked, this, &DjQryBase::btnBrowseClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &QAbstractItemView::doubleClicked, this, &DjQryBase::btnBrowseClick);
    // The browse button is disabled while the state box shows voided.
    connect(cboState, &QComboBox::currentIndexChanged, this,
            [this] { btnBrowse->setEnabled(!voidedState()); });
    // Called last, so every control built above is watched.
    watchKeys();
}

bool DjQryBase::voidedState() const
{
    return cboState->currentText() == kVoided;
}

void DjQryBase::FormShow()
{
    const QDate today = Clock::today();
    // Both ends start at today, and the query runs at once.
    edtSDT->setDate(today);
    edtEDT->setDate(today);
    btnQueryClick();
}

void DjQryBase::pickSeller()
{
    TfrmSelSeller dlg(this);
    // Cancelling the picker leaves the previous supplier and FSellerNo as they were.
    if (dlg.exec() == QDialog::Accepted) {
        FSellerNo = dlg.SellerNo;
        edtSeller->setPick(dlg.SellerNo, dlg.SellerName);
    }
}

void DjQryBase::btnQueryClick()
{
    const bool voided = voidedState();
    // Voided bills are read from djm2/djd2 and normal ones from djm/djd; the lines query below
    // uses the same choice.
    const QString m = voided ? QStringLiteral("djm2") : QStringLiteral("djm");
    const QString d = voided ? QStringLiteral("djd2") : QStringLiteral("djd");
    QString sql = QStringLiteral("select m.*");
    if (m_look.withSeller) {
        sql += QStringLiteral(", s.sellername");
    }
    sql += QStringLiteral(" from ") + m + QStringLiteral(" m");
    if (m_look.withSeller) {
        sql += QStringLiteral(" left join seller s on m.sellerno = s.sellerno");
    }
    sql += QStringLiteral(" where m.djtype = :djtype and m.djdate between :sdt and :edt");
    Params params{{QStringLiteral(":djtype"), m_look.djtype},
                  {QStringLiteral(":sdt"), DateTimeText::fromDateTime(edtSDT->value())},
                  {QStringLiteral(":edt"), DateTimeText::fromDateTime(edtEDT->value())}};
    // Each end of the number range applies only when it is filled in, so one end alone gives an
    // open range. Both ends are inclusive.
    if (!edtDjno->text().isEmpty()) {
        sql += QStringLiteral(" and m.djno >= :djno1");
        params.push_back({QStringLiteral(":djno1"), edtDjno->text()});
    }
    if (!edtDjno2->text().isEmpty()) {
        sql += QStringLiteral(" and m.djno <= :djno2");
        params.push_back({QStringLiteral(":djno2"), edtDjno2->text()});
    }
    if (m_look.withSeller && !FSellerNo.isEmpty()) {
        sql += QStringLiteral(" and m.sellerno = :sellerno");
        params.push_back({QStringLiteral(":sellerno"), FSellerNo});
    }
    if (!edtOper->text().isEmpty()) {
        // The operator text goes through likeContains, and the SQL names backslash as the escape
        // character for that pattern.
        sql += QStringLiteral(" and m.psn_dj like :oper escape '\\'");
        params.push_back({QStringLiteral(":oper"), likeContains(edtOper->text())});
    }
    sql += QStringLiteral(" order by m.pid desc");

    // The lines SQL is set before qryM opens, because moving qryM runs the opener, which only sets
    // :pid and opens qryD.
    qryD.close();
    qryD.setSql(
        QStringLiteral("select d.*, g.spname, g.spmodal, g.spdw, c.colorname, s.sizename from ") + d +
        QStringLiteral(" d left join goods g on d.spno = g.spno left join colors c on g.colorno = c.colorno "
                       "left join sizes s on g.sizeno = s.sizeno where d.pid = :pid order by d.xh"));
    qryM.close();
    qryM.setSql(sql);
    // Parameters of an earlier query, such as a number bound now left empty, are dropped before
    // the new ones are set.
    qryM.clearParams();
    for (const auto& [name, value] : params) {
        qryM.setParam(name, value);
    }
    qryM.open();
    // With no bills the lines close. Otherwise first() is followed by a direct qryMAfterScroll
    // call, so the first bill's lines open in either case.
    if (qryM.isEmpty()) {
        qryD.close();
    } else {
        qryM.first();
        qryMAfterScroll();
    }
    showCount();
}

void DjQryBase::showCount()
{
    // Without a supplier column the count stands beside its caption.
    if (!m_look.withSeller) {
        // Rebuilt after each query, giving "条数：12" for twelve bills.
        grid->columnByField(QStringLiteral("djno"))
            ->setFooter(FooterKind::Text, QStringLiteral("条数：%1").arg(qryM.recordCount()));
    }
}

void DjQryBase::btnBrowseClick()
{
    // Also covers the double-click and F3 routes, which the disabled button does not block.
    if (voidedState()) {
        return;
    }
    chooseCurrent();
}

bool DjQryBase::formKey(QKeyEvent* ev)
{
    // Only plain and keypad keys are handled; with Ctrl, Alt or Shift held the key goes on to its
    // control.
    if (ev->modifiers() != Qt::NoModifier && ev->modifiers() != Qt::KeypadModifier) {
        return false;
    }
    if (ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter) {
        QWidget* f = focusWidget();
        // Enter inside either grid is left to that grid.
        if (f == grid || f == gridD) {
            return false;
        }
        // Enter on an empty supplier edit opens the picker first, and focus moves on afterwards
        // all the same.
        if (edtSeller != nullptr && f == edtSeller && edtSeller->text().isEmpty()) {
            pickSeller();
        }
        // From the state box, Enter goes back to the operator edit instead of moving on to the
        // next control.
        if (f == cboState) {
            edtOper->setFocus();
        } else {
            focusNextChild();
        }
        return true;
    }
    // F1 goes to the dates, F2 queries, F3 chooses, F4 goes to the bills grid, and Esc closes with
    // reject.
    return runKey(ev, {{Qt::Key_F1, [this] { edtSDT->setFocus(); }},
                       {Qt::Key_F2, [this] { btnQueryClick(); }},
                       {Qt::Key_F3, [this] { btnBrowseClick(); }},
                       {Qt::Key_F4, [this] { grid->setFocus(); }},
                       {Qt::Key_Escape, [this] { reject(); }}});
}
