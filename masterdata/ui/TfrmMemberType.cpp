/*
 * Edits the member type table in a list-and-editor dialog: the constructor sets up the query on
 * membertype keyed by typeno, the checks run before a row is saved or deleted, the grid, and the
 * editors bound to the row's fields. The type code can only be typed while a new row is being
 * inserted, and focusNewRow and focusEditRow put the cursor on the first input that can be typed
 * in each case.
 */
#include "TfrmMemberType.h"

#include "core/DbProc.h"
#include "core/TextLimits.h"
#include "masterdata/Members.h"
#include "widgets/DbGrid.h"
#include "widgets/EnterMovesFocus.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmMemberType::TfrmMemberType(QWidget* parent) : TfrmListEditDialog(parent, QStringLiteral("会员类型"))
{
    setObjectName(QStringLiteral("frmMemberType"));
    ListEdit& l = list();
    l.keyField = QStringLiteral("typeno");
    // Run in this order when a row is posted: the empty-field checks come before the test that the
    // code is not already in membertype.
    l.postChecks = {
        RowChecks::emptyField(QStringLiteral("typeno"), QStringLiteral("编码不能为空")),
        RowChecks::emptyField(QStringLiteral("typename"), QStringLiteral("名称不能为空")),
        RowChecks::emptyField(QStringLiteral("zktype"), QStringLiteral("使用方式不能为空")),
        RowChecks::emptyField(QStringLiteral("jftype"), QStringLiteral("积分类型不能为空")),
        RowChecks::codeTaken(QStringLiteral("membertype"), QStringLiteral("typeno"), QStringLiteral("编码已存在")),
    };
    // Deleting is refused, with an information notice, while MemberTypeInUse finds the row's type
    // code in use.
    l.deleteChecks = {RowChecks::refuseWhen(
        [](Connection& conn, const RecordSet& rs) { return MemberTypeInUse(conn, rs.asString(QStringLiteral("typeno"))); },
        QStringLiteral("正在使用，不允许删除！"), NoticeIcon::Information)};
    m_qry->setSql(QStringLiteral("select * from membertype order by typeno"));
    m_qry->setUpdateTable(QStringLiteral("membertype"), {QStringLiteral("typeno")});
    // Each new row is handed to MemberTypeNewRecord.
    m_qry->onNewRecord = &MemberTypeNewRecord;

    QFormLayout* form = makeListAndEditors(QStringLiteral("会员类型"), QStringLiteral("会员类型列表"), DBGridEh1);
    DBGridEh1->addColumn(QStringLiteral("typeno"), QStringLiteral("类型编码"), 90);
    DBGridEh1->addColumn(QStringLiteral("typename"), QStringLiteral("类型名称"), 140);
    QWidget* page = form->parentWidget();

    auto edit = [page](const char* name) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtNo = edit("edtNo");
    edtNo->setMaxLength(TextLimit::kCode);
    edtName = edit("edtName");
    edtZkd = edit("edtZkd");
    edtJfrate = edit("edtJfrate");
    cboZktype = new QComboBox(page);
    cboZktype->setObjectName(QStringLiteral("cboZktype"));
    cboZktype->addItems(zkTypeCaptions());
    cboJftype = new QComboBox(page);
    cboJftype->setObjectName(QStringLiteral("cboJftype"));
    cboJftype->addItems(jfTypeCaptions());
    auto* rate = new QHBoxLayout;
    rate->addWidget(edtJfrate);
    // The label says the rate is how many yuan earn one point.
    rate->addWidget(new QLabel(QStringLiteral("（？元积1分）"), page));
    form->addRow(QStringLiteral("类型编码"), edtNo);
    form->addRow(QStringLiteral("类型名称"), edtName);
    form->addRow(QStringLiteral("使用方式"), cboZktype);
    form->addRow(QStringLiteral("商品折扣"), edtZkd);
    form->addRow(QStringLiteral("积分类型"), cboJftype);
    form->addRow(QStringLiteral("消费积分"), rate);

    auto* binder = new FieldBinder(*m_qry, this);
    binder->bind(edtNo, QStringLiteral("typeno"));
    binder->bind(edtName, QStringLiteral("typename"));
    // The combos show captions and store the code at the same position in the matching code list.
    binder->bind(cboZktype, QStringLiteral("zktype"), zkTypeCodes());
    // A rate takes four decimals, as the sale screen's discount input does.
    binder->bindNumber(edtZkd, QStringLiteral("zkd"), NumberKind::Quantity, QStringLiteral("商品折扣"));
    binder->bind(cboJftype, QStringLiteral("jftype"), jfTypeCodes());
    binder->bindNumber(edtJfrate, QStringLiteral("jfrate"), NumberKind::Money, QStringLiteral("消费积分"));
    // The number checks made by bindNumber go after the checks above, and MemberTypeRateCheck runs
    // last.
    for (RowCheck& c : binder->numberChecks()) {
        l.postChecks.push_back(std::move(c));
    }
    l.postChecks.push_back(MemberTypeRateCheck());
    // The code is the update key, so it can be typed only in an inserted row; in any other state
    // edtNo refuses typing.
    m_buttons->onState = [this](RecordSet::State st) { setTypingAllowed(edtNo, st == RecordSet::State::Insert); };

    // The grid gets the query before it opens, and the buttons are updated afterwards so they
    // match the opened query.
    DBGridEh1->setDataSet(m_qry);
    m_qry->open();
    m_buttons->update();
    resize(660, 420);
}

void TfrmMemberType::focusNewRow()
{
    edtNo->setFocus();
}

void TfrmMemberType::focusEditRow()
{
    // The name, since the code cannot be typed in an existing row.
    edtName->setFocus();
}
