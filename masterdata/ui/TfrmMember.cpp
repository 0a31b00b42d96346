/*
 * Shows the member list page. qryM holds the filtered members, with a computed total score and a
 * category name looked up in a cached map, and each move to another row reloads that member's
 * sales (qryD) and point adjustments (qryS) into the grids on the other two tabs. A ListEdit over
 * qryM keeps the checks made before a row is stored or deleted. Add, modify, delete, type setup
 * and point adjustment open dialogs or use the ListEdit on the current row, and every button click
 * goes through runListAction. When the program shows the page, the period fields get the current
 * month and the types and members are loaded.
 */
#include "TfrmMember.h"

#include "ListEditUi.h"
#include "PickerKit.h"
#include "TfrmMemberAdj.h"
#include "TfrmMemberMdy.h"
#include "TfrmMemberType.h"

#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "masterdata/ListEdit.h"
#include "masterdata/Members.h"
#include "masterdata/TypeNames.h"
#include "widgets/DbGrid.h"
#include "widgets/EnterMovesFocus.h"
#include "widgets/PeriodEdit.h"
#include "widgets/PickEdit.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Card number: it is the update key, the ListEdit key, the history filter and the key used to find
// a member again after a requery.
const QString kCode = QStringLiteral("membercode");

// Every grid is read-only with whole-row selection, and each column starts 90 px wide until
// widened; field names are read as Latin-1 and titles as UTF-8.
DbGrid* makeListGrid(QWidget* parent, const char* name, RecordSet* rs,
                     std::initializer_list<std::pair<const char*, const char*>> cols)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setReadOnly(true);
    g->setRowSelect(true);
    for (const auto& [field, title] : cols) {
        g->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), 90);
    }
    g->setDataSet(rs);
    return g;
}

}  // namespace

TfrmMember::TfrmMember(QWidget* parent) : TfrmInBase(parent)
{
    setObjectName(QStringLiteral("frmMember"));
    setWindowTitle(QStringLiteral("会员档案"));
    Connection& conn = dmMain->conn;
    qryM = new RecordSet(&conn, this);
    // Rows are written back to the member table, keyed by card number.
    qryM->setUpdateTable(QStringLiteral("member"), {kCode});
    // Current points are the opening score plus the accumulated score, e.g. qcscore 100 and
    // hjscore 25.5 show 125.5.
    qryM->addCalcField(QStringLiteral("_score"), [](const RecordSet& rs, int row) {
        return QVariant(VarToFloatDef(rs.valueAt(row, QStringLiteral("qcscore"))) +
                        VarToFloatDef(rs.valueAt(row, QStringLiteral("hjscore"))));
    });
    // Looked up in m_typeNames, which QueryMembers loads again before each opening of the list and
    // CanClose clears.
    qryM->addCalcField(QStringLiteral("_typename"), [this](const RecordSet& rs, int row) {
        return QVariant(m_typeNames.value(rs.valueAt(row, QStringLiteral("typeno")).toString()));
    });
    qryD = new RecordSet(&conn, this);
    qryS = new RecordSet(&conn, this);

    // The ListEdit shows its notices and asks its questions through the prompter callbacks.
    m_list = std::make_unique<ListEdit>(conn, *qryM, prompterNotify(), prompterAsk());
    m_list->keyField = kCode;
    // The list checks a row once more before it is stored.
    m_list->postChecks = {
        RowChecks::emptyField(kCode, QStringLiteral("会员卡号不能为空"), NoticeIcon::Information),
        RowChecks::emptyField(QStringLiteral("membername"), QStringLiteral("会员名称不能为空"), NoticeIcon::Information),
        RowChecks::emptyField(QStringLiteral("typeno"), QStringLiteral("会员类别不能为空"), NoticeIcon::Information),
        RowChecks::codeTaken(QStringLiteral("member"), kCode, QStringLiteral("会员编码已存在，不能重复"),
                             NoticeIcon::Information),
        RowChecks::askWhen(
            [](Connection& c, const RecordSet& rs) {
                return MemberNameExists(c, rs.asString(kCode), rs.asString(QStringLiteral("membername")));
            },
            QStringLiteral("相同名称的会员已存在，继续保存吗？")),
    };
    m_list->emptyListText = QStringLiteral("请选择会员");
    m_list->deleteChecks = {RowChecks::refuseWhen(
        [](Connection& c, const RecordSet& rs) { return MemberInUse(c, rs.asString(kCode)); },
        QStringLiteral("会员正在使用，不能删除"), NoticeIcon::Information)};
    m_list->deleteQuestion = QStringLiteral("确定要删除吗？");
    m_list->reportDeleteFailure = true;
    // Each move to another member shows that member's whole history.
    qryM->afterScroll = [this](RecordSet&) { histories(); };

    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Every button goes through runListAction and has auto-default off, so Enter in the page never
    // presses it.
    auto button = [this](QBoxLayout* box, const char* name, const QString& text, std::function<void()> fn) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [fn] { runListAction(fn); });
        box->addWidget(b);
        return b;
    };
    btnType = button(bar, "btnType", QStringLiteral("类别设置"), [this] { btnTypeClick(); });
    // The types have a navigation item of their own, and its right.
    btnType->setEnabled(HasFormRight(conn, QStringLiteral("TfrmMemberType")));
    btnAppend = button(bar, "btnAppend", QStringLiteral("添加"), [this] { btnAppendClick(); });
    btnMdy = button(bar, "btnMdy", QStringLiteral("修改"), [this] { btnMdyClick(); });
    btnDel = button(bar, "btnDel", QStringLiteral("删除"), [this] { btnDelClick(); });
    btnAdj = button(bar, "btnAdj", QStringLiteral("积分调整"), [this] { btnAdjClick(); });
    bar->addStretch();
    lay->addLayout(bar);
    // The filters take a row of their own, so the page fits beside the
    // navigation bar on a 1024 px screen.
    auto* filterRow = new QHBoxLayout;
    // Enter in the filters moves on to the next of them.
    auto* filters = new QWidget(this);
    auto* fl = new QHBoxLayout(filters);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(new QLabel(QStringLiteral("会员类别"), filters));
    cboType = new QComboBox(filters);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->setMinimumWidth(120);
    fl->addWidget(cboType);
    fl->addWidget(new QLabel(QStringLiteral("卡号、名称或电话"), filters));
    edtCon = new QLineEdit(filters);
    edtCon->setObjectName(QStringLiteral("edtCon"));
    edtCon->setMinimumWidth(160);
    fl->addWidget(edtCon);
    // The query button sits with the filters, so Enter moving through them reaches it.
    btnQuery = button(fl, "btnQuery", QStringLiteral("查询"), [this] { QueryMembers(); });
    btnQuery->setParent(filters);
    new EnterMovesFocus(filters);
    filterRow->addWidget(filters);
    filterRow->addStretch();
    lay->addLayout(filterRow);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The grids are created without a parent; the tab widget or page layout takes ownership when
    // they are added.
    grid = makeListGrid(nullptr, "grid", qryM,
                        {{"membercode", "会员卡号"}, {"membername", "会员名称"}, {"_typename", "会员类别"},
                         {"phone", "电话"}, {"_score", "当前积分"}, {"hjje", "累计消费金额"}, {"state", "状态"},
                         {"addr", "地址"}, {"sex", "性别"}, {"email", "Email"}, {"sfz", "身份证号"},
                         {"birthday", "出生日期"}, {"createdate", "创建日期"}, {"mm", "备注"}});
    grid->columnByField(QStringLiteral("hjje"))->setDisplayFormat(QStringLiteral("0.00"));
    // Wide enough for a mobile number, an identity number and a stored date-time.
    for (const auto& [field, width] : {std::pair{"phone", 110}, {"hjje", 100}, {"sfz", 160}, {"birthday", 160},
                                       {"createdate", 160}, {"addr", 160}, {"email", 140}}) {
        grid->columnByField(QString::fromLatin1(field))->setWidth(width);
    }
    PageControl1->addTab(grid, QStringLiteral("会员列表"));
    // A double-click edits the current member, the same as the Modify button.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { runListAction([this] { btnMdyClick(); }); });

    // Builds one history tab: a start and end period field, a query button, and the grid below. s,
    // e and b are written back through references so the page's members hold them. The lambda
    // captures button by reference, which is valid only because it is called while the constructor
    // runs.
    auto historyPage = [this, &button](const char* sdt, const char* edt, const char* btn, PeriodEdit*& s,
                                       PeriodEdit*& e, QPushButton*& b, DbGrid* g, std::function<void()> fn) {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        auto* h = new QHBoxLayout;
        s = new PeriodEdit(PeriodEdit::End::Start, page);
        s->setObjectName(QString::fromLatin1(sdt));
        e = new PeriodEdit(PeriodEdit::End::Finish, page);
        e->setObjectName(QString::fromLatin1(edt));
        h->addWidget(new QLabel(QStringLiteral("日期"), page));
        h->addWidget(s);
        h->addWidget(new QLabel(QStringLiteral("至"), page));
        h->addWidget(e);
        b = button(h, btn, QStringLiteral("查询"), std::move(fn));
        h->addStretch();
        v->addLayout(h);
        v->addWidget(g, 1);
        return page;
    };
    DBGridEh1 = makeListGrid(nullptr, "DBGridEh1", qryD,
                             {{"djdate", "单据时间"}, {"djno", "单据编号"}, {"spno", "商品编码"}, {"spname", "商品名称"},
                              {"spmodal", "款号"}, {"colorname", "颜色"}, {"sizename", "尺码"}, {"spdw", "商品单位"},
                              {"sl", "数量"}, {"price", "单价"}, {"je", "金额"}, {"opertype", "销售类型"}});
    // The first column holds the document date and time.
    DBGridEh1->column(0).setWidth(160);
    DBGridEh1->columnByField(QStringLiteral("price"))->setDisplayFormat(QStringLiteral("0.00"));
    DBGridEh1->columnByField(QStringLiteral("je"))->setDisplayFormat(QStringLiteral("0.00"));
    // The footers total the quantity and the amount of the rows shown.
    DBGridEh1->columnByField(QStringLiteral("sl"))->setFooter(FooterKind::Sum);
    DBGridEh1->columnByField(QStringLiteral("je"))->setFooter(FooterKind::Sum, QStringLiteral("0.00"));
    DBGridEh1->setFooterVisible(true);
    // The query button filters by the chosen dates; a move to another member loads the whole
    // history without dates.
    PageControl1->addTab(historyPage("edtSDT", "edtEDT", "BitBtn1", edtSDT, edtEDT, BitBtn1, DBGridEh1,
                                     [this] { QuerySales(true); }),
                         QStringLiteral("消费明细"));
    DBGridEh2 = makeListGrid(nullptr, "DBGridEh2", qryS,
                             {{"addate", "调整时间"}, {"ad_psn", "调整人"}, {"adscore", "调整积分"}, {"admm", "调整备注"}});
    DBGridEh2->column(0).setWidth(160);
    DBGridEh2->column(3).setWidth(200);
    PageControl1->addTab(historyPage("edtSDT2", "edtEDT2", "BitBtn2", edtSDT2, edtEDT2, BitBtn2, DBGridEh2,
                                     [this] { QueryAdjusts(true); }),
                         QStringLiteral("积分调整记录"));
    lay->addWidget(PageControl1, 1);
}

TfrmMember::~TfrmMember() = default;

void TfrmMember::showEvent(QShowEvent* e)
{
    TfrmInBase::showEvent(e);
    // Spontaneous shows come from the window system, e.g. restoring a minimised window, and keep
    // the current tab, dates and rows; only a show made by the program resets them.
    if (e->spontaneous()) {
        return;
    }
    PageControl1->setCurrentIndex(0);
    const QDate today = Clock::today();
    // The periods run from the first of the current month through today.
    const QDate first(today.year(), today.month(), 1);
    edtSDT->setDate(first);
    edtSDT2->setDate(first);
    edtEDT->setDate(today);
    edtEDT2->setDate(today);
    // Types come first so that the category filter is on 全部 when the members are queried.
    runListAction([this] {
        LoadTypes();
        QueryMembers();
    });
}

void TfrmMember::LoadTypes()
{
    cboType->clear();
    // Index 0 is 全部 with an empty code; btnAppendClick presets a category only when the code is
    // not empty.
    cboType->addItem(QStringLiteral("全部"), QString());
    for (const auto& [code, name] : PickerQueries::memberTypeRows(dmMain->conn)) {
        cboType->addItem(name, code);
    }
    cboType->setCurrentIndex(0);
}

void TfrmMember::QueryMembers()
{
    // The names are read again on each query, so categories added or renamed in the type dialog
    // show after the next query.
    m_typeNames = LoadTypeNames(dmMain->conn, TypeTable::MemberType);
    openPickerList(qryM, memberListQuery(cboType->currentData().toString(), edtCon->text()));
    if (!qryM->isActive()) {
        histories();  // a list that failed to open closes the histories too
    }
}

void TfrmMember::histories()
{
    // Nothing loads while the list is closed, has no current row or is appending; the history sets
    // close only when there is no current row, so an insert keeps the previous member's history on
    // screen.
    if (!qryM->isActive() || qryM->recNo() < 0 || qryM->state() == RecordSet::State::Insert) {
        if (qryM->recNo() < 0) {
            qryD->close();
            qryS->close();
        }
        return;
    }
    QuerySales(false);
    QueryAdjusts(false);
}

void TfrmMember::QuerySales(bool withDates)
{
    if (!qryM->isActive() || qryM->recNo() < 0) {
        return;
    }
    Period p;
    // withDates false leaves p default-constructed, as a move to another member does; true takes
    // the two period fields of this tab.
    if (withDates) {
        p = {true, edtSDT->value(), edtEDT->value()};
    }
    openPickerList(qryD, memberSalesQuery(qryM->asString(kCode), p));
}

void TfrmMember::QueryAdjusts(bool withDates)
{
    if (!qryM->isActive() || qryM->recNo() < 0) {
        return;
    }
    Period p;
    if (withDates) {
        p = {true, edtSDT2->value(), edtEDT2->value()};
    }
    openPickerList(qryS, memberAdjustsQuery(qryM->asString(kCode), p));
}

void TfrmMember::btnTypeClick()
{
    if (!btnType->isEnabled()) {
        return;
    }
    {
        TfrmMemberType dlg(this);
        dlg.exec();
    }
    LoadTypes();
}

void TfrmMember::btnAppendClick()
{
    if (!qryM->isActive()) {
        return;
    }
    TfrmMemberMdy dlg(this);
    dlg.setWindowTitle(QStringLiteral("添加会员信息"));
    dlg.Mode = 1;
    dlg.DataSet = qryM;
    const QString type = cboType->currentData().toString();
    // A category chosen in the filter is preset in the new member's category field, shown with the
    // filter's text.
    if (!type.isEmpty()) {
        dlg.edtType->setPick(type, cboType->currentText());
    }
    dlg.exec();
}

void TfrmMember::btnMdyClick()
{
    // Modifying needs a current row, so an empty list is refused here with the message.
    if (!qryM->isActive() || qryM->isEmpty()) {
        ShowInfo(QStringLiteral("请选择会员"));
        return;
    }
    TfrmMemberMdy dlg(this);
    dlg.setWindowTitle(QStringLiteral("修改会员信息"));
    dlg.Mode = 2;
    dlg.DataSet = qryM;
    // The card number, which is the row's key, cannot be changed in modify mode.
    dlg.edtNo->setEnabled(false);
    const RecordSet& q = *qryM;
    const std::pair<QLineEdit*, const char*> fields[] = {
        {dlg.edtNo, "membercode"}, {dlg.edtName, "membername"}, {dlg.edtPhone, "phone"}, {dlg.edtAddr, "addr"},
        {dlg.edtEmail, "email"},   {dlg.edtSfz, "sfz"},         {dlg.edtMm, "mm"},
    };
    for (const auto& [edit, field] : fields) {
        edit->setText(q.asString(QString::fromLatin1(field)));
    }
    // findText gives -1 for a value not in the list; max turns that into the first item.
    dlg.cboSex->setCurrentIndex(std::max(0, dlg.cboSex->findText(q.asString(QStringLiteral("sex")))));
    dlg.cboState->setCurrentIndex(std::max(0, dlg.cboState->findText(q.asString(QStringLiteral("state")))));
    dlg.edtType->setPick(q.asString(QStringLiteral("typeno")), q.asString(QStringLiteral("_typename")));
    // Fifteen significant digits in 'g' form: 100 shows as 100 and 12.5 as 12.5.
    dlg.edtQcScore->setText(QString::number(q.asFloat(QStringLiteral("qcscore")), 'g', 15));
    const QDate birthday = DateTimeText::toDate(q.value(QStringLiteral("birthday")));
    // A birthday that is empty or cannot be read shows as emptyBirthday().
    dlg.edtBirthday->setDate(birthday.isValid() ? birthday : emptyBirthday());
    dlg.exec();
}

void TfrmMember::btnDelClick()
{
    // An active but empty list is passed on to m_list, whose emptyListText holds the same message.
    if (!qryM->isActive()) {
        ShowInfo(QStringLiteral("请选择会员"));
        return;
    }
    m_list->deleteCurrent();
}

void TfrmMember::btnAdjClick()
{
    if (!qryM->isActive() || qryM->recNo() < 0) {
        return;
    }
    TfrmMemberAdj dlg(this);
    // The shortest text of the number, as the shop reads points.
    dlg.lblScore->setText(QString::number(qryM->asFloat(QStringLiteral("_score")), 'g', 15));
    const QString code = qryM->asString(kCode);
    // Booked while the dialog is open: a refusal keeps what was typed in it.
    bool tried = false;
    // tried is set before AdjustPoints, so a failed attempt also counts; false keeps the dialog
    // open with its input.
    dlg.onConfirm = [&] {
        tried = true;
        try {
            AdjustPoints(dmMain->conn, code, dlg.cboMm->currentText(), dlg.AdScore);
            return true;
        } catch (const std::exception& e) {
            prompter().message(MsgIcon::Error, QStringLiteral("错误"),
                               QStringLiteral("保存失败(") + errorText(e) + QLatin1Char(')'));
            return false;
        }
    };
    // The list is queried again after any confirm attempt, even when the dialog then ends without
    // Accepted.
    if (dlg.exec() != QDialog::Accepted && !tried) {
        return;
    }
    // Back on the same member by card number: rows added meanwhile elsewhere
    // would put someone else at the old position.
    QueryMembers();
    if (qryM->isActive()) {
        // If the member is no longer in the filtered list, the cursor position is left to locate.
        qryM->locate(kCode, code);
    }
}

bool TfrmMember::CanClose()
{
    // The cached category names are dropped on close; the next QueryMembers loads them again.
    m_typeNames.clear();
    return true;
}
