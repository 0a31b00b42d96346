/*
 * Edits the retail payment kinds of the sktype table as a list with an editor form beside it,
 * through the list-edit dialog base. A FieldBinder binds the code, name, sort number and shortcut
 * fields to m_qry. The three flag boxes are instead written by hand in flagClicked and read back
 * by ShowRow after every load. Posting and deleting are guarded by the row checks the constructor
 * puts on the list, and the code can be typed only while a new row is being inserted.
 */
#include "TfrmSkType.h"

#include "core/DbProc.h"
#include "masterdata/PaymentKinds.h"
#include "widgets/DbGrid.h"
#include "widgets/EnterMovesFocus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kSkno = QStringLiteral("skno");
}

TfrmSkType::TfrmSkType(QWidget* parent) : TfrmListEditDialog(parent, QStringLiteral("零售收款方式"))
{
    setObjectName(QStringLiteral("frmSkType"));
    ListEdit& l = list();
    l.keyField = kSkno;
    // Before a post, the code and name must be filled, the code must be unused in sktype, and the
    // shift-and-key pair must not already be taken, as judged by IsHotkeyUsed with the row's own
    // code.
    l.postChecks = {
        RowChecks::emptyField(kSkno, QStringLiteral("编码不能为空")),
        RowChecks::emptyField(QStringLiteral("skname"), QStringLiteral("名称不能为空")),
        RowChecks::codeTaken(QStringLiteral("sktype"), kSkno, QStringLiteral("编码已存在")),
        RowChecks::refuseWhen(
            [](Connection& conn, const RecordSet& rs) {
                return IsHotkeyUsed(conn, rs.asString(kSkno), rs.asString(QStringLiteral("shift")),
                                    rs.asString(QStringLiteral("hotkey")));
            },
            QStringLiteral("快捷键定义重复")),
    };
    // Rows whose sysflag is T, and kinds that SkTypeInUse reports as in use, cannot be deleted.
    l.deleteChecks = {
        RowChecks::refuseWhen(
            [](Connection&, const RecordSet& rs) { return rs.asString(QStringLiteral("sysflag")) == QStringLiteral("T"); },
            QStringLiteral("系统默认，不允许删除！"), NoticeIcon::Information),
        RowChecks::refuseWhen(
            [](Connection& conn, const RecordSet& rs) { return SkTypeInUse(conn, rs.asString(kSkno)); },
            QStringLiteral("正在使用，不允许删除！"), NoticeIcon::Information),
    };
    m_qry->setSql(QStringLiteral("select * from sktype order by xh"));
    m_qry->setUpdateTable(QStringLiteral("sktype"), {kSkno});
    m_qry->onNewRecord = &SkTypeNewRecord;

    QFormLayout* form = makeListAndEditors(QStringLiteral("零售收款方式"), QStringLiteral("收款方式列表"), DBGridEh1);
    DBGridEh1->addColumn(kSkno, QStringLiteral("方式编码"), 80);
    DBGridEh1->addColumn(QStringLiteral("skname"), QStringLiteral("方式名称"), 110);
    DBGridEh1->addColumn(QStringLiteral("xh"), QStringLiteral("排序号"), 60);
    DBGridEh1->addColumn(QStringLiteral("shift"), QStringLiteral("Shift"), 60);
    DBGridEh1->addColumn(QStringLiteral("hotkey"), QStringLiteral("Key"), 50);
    edtNo = new QLineEdit;
    edtNo->setObjectName(QStringLiteral("edtNo"));
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    edtXh = new QLineEdit;
    edtXh->setObjectName(QStringLiteral("edtXh"));
    cboShift = new QComboBox;
    cboShift->setObjectName(QStringLiteral("cboShift"));
    // The empty first entry lets a kind have no modifier; cboKey likewise starts with an empty
    // entry before F1 to F12, 13 entries in all.
    cboShift->addItems({QString(), QStringLiteral("Shift"), QStringLiteral("Alt"), QStringLiteral("Ctrl")});
    cboKey = new QComboBox;
    cboKey->setObjectName(QStringLiteral("cboKey"));
    cboKey->addItem(QString());
    for (int i = 1; i <= 12; ++i) {
        cboKey->addItem(QStringLiteral("F%1").arg(i));
    }
    auto* keys = new QHBoxLayout;
    keys->addWidget(cboShift);
    keys->addWidget(new QLabel(QStringLiteral("+")));
    keys->addWidget(cboKey);
    chkStop = new QCheckBox(QStringLiteral("停用"));
    chkStop->setObjectName(QStringLiteral("chkStop"));
    chkJf = new QCheckBox(QStringLiteral("不计积分"));
    chkJf->setObjectName(QStringLiteral("chkJf"));
    chkZl = new QCheckBox(QStringLiteral("不允许找零"));
    chkZl->setObjectName(QStringLiteral("chkZl"));
    form->addRow(QStringLiteral("方式编码"), edtNo);
    form->addRow(QStringLiteral("方式名称"), edtName);
    form->addRow(QStringLiteral("排序号"), edtXh);
    form->addRow(QStringLiteral("快捷键"), keys);
    form->addRow(QString(), chkStop);
    form->addRow(QString(), chkJf);
    form->addRow(QString(), chkZl);

    m_binder = new FieldBinder(*m_qry, this);
    m_binder->bind(edtNo, kSkno);
    m_binder->bind(edtName, QStringLiteral("skname"));
    m_binder->bindNumber(edtXh, QStringLiteral("xh"), NumberKind::Quantity, QStringLiteral("排序号"), true);
    m_binder->bind(cboShift, QStringLiteral("shift"));
    m_binder->bind(cboKey, QStringLiteral("hotkey"));
    // Showing a row (also after a cancel) puts its stored flags in the boxes.
    m_binder->afterLoad = [this] { ShowRow(); };
    // The sort number's own checks from bindNumber join the post checks, so they run with the ones
    // above.
    for (RowCheck& c : m_binder->numberChecks()) {
        l.postChecks.push_back(std::move(c));
    }
    connect(chkStop, &QCheckBox::clicked, this, [this] { flagClicked(chkStop, QStringLiteral("stopflag")); });
    connect(chkJf, &QCheckBox::clicked, this, [this] { flagClicked(chkJf, QStringLiteral("jfflag")); });
    connect(chkZl, &QCheckBox::clicked, this, [this] { flagClicked(chkZl, QStringLiteral("zlflag")); });
    // The code can be typed only in Insert state, which keeps an existing row's key, the update
    // key of sktype, unchanged.
    m_buttons->onState = [this](RecordSet::State st) { setTypingAllowed(edtNo, st == RecordSet::State::Insert); };

    DBGridEh1->setDataSet(m_qry);
    m_qry->open();
    m_buttons->update();
    resize(760, 460);
}

void TfrmSkType::ShowRow()
{
    // A closed set or no current record counts as no row, and then every box is cleared.
    const bool row = m_qry->isActive() && m_qry->recNo() >= 0;
    // The CASH kind keeps its shortcut, change and stop settings, so those controls are locked for
    // it, while its points flag stays editable.
    const bool cash = row && m_qry->asString(kSkno) == QStringLiteral("CASH");
    setTypingAllowed(cboShift, !cash);
    setTypingAllowed(cboKey, !cash);
    chkZl->setEnabled(!cash);
    chkStop->setEnabled(!cash);
    // FLoading tells flagClicked to ignore the boxes while they are being set from the record.
    FLoading = true;
    chkJf->setChecked(row && m_qry->asString(QStringLiteral("jfflag")) == QStringLiteral("T"));
    chkZl->setChecked(row && m_qry->asString(QStringLiteral("zlflag")) == QStringLiteral("T"));
    chkStop->setChecked(row && m_qry->asString(QStringLiteral("stopflag")) == QStringLiteral("T"));
    FLoading = false;
}

void TfrmSkType::flagClicked(QCheckBox* box, const QString& field)
{
    // Clicks on an empty list, or while the boxes are being loaded, are not written.
    if (FLoading || m_qry->isEmpty()) {
        return;
    }
    const QString flag = box->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    runListAction([&] {
        if (m_qry->state() == RecordSet::State::Browse) {
            m_qry->edit();
        }
        // Example: ticking 不计积分 on a browsed row puts the row in edit state and writes jfflag = T.
        // The ShowRow that follows reads T back and ticks the box again.
        m_qry->setValue(field, flag);
    });
    ShowRow();  // going into editing showed the row as it was
}

void TfrmSkType::focusNewRow()
{
    edtNo->setFocus();
}

void TfrmSkType::focusEditRow()
{
    // Editing starts at the name because the code is locked outside Insert state.
    edtName->setFocus();
}
