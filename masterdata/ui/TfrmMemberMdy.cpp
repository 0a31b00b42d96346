/*
 * Builds the member detail form and supplies the three hooks TfrmMdyBase calls: CheckInput
 * validates the opening points and the card number, name and type, WriteFields copies every input
 * into the member record, and ClearInput resets the form for the next member. The birthday picker
 * uses emptyBirthday as both its lowest date and its starting value, so a birthday left untouched
 * is stored as that date.
 */
#include "TfrmMemberMdy.h"

#include "TfrmSelMemberType.h"

#include "core/DateTimeText.h"
#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "core/TextLimits.h"
#include "widgets/NumberEdit.h"
#include "widgets/PickEdit.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QDate emptyBirthday()
{
    // Also the picker's minimum date, so no earlier date can be picked and this one stays the
    // lowest.
    return QDate(1899, 12, 30);
}

TfrmMemberMdy::TfrmMemberMdy(QWidget* parent) : TfrmMdyBase(parent)
{
    setObjectName(QStringLiteral("frmMemberMdy"));
    setWindowTitle(QStringLiteral("会员详情"));
    // Each text box stops where the member's column would refuse the text.
    auto edit = [this](const char* name, int maxLength = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(200);
        if (maxLength > 0) {
            e->setMaxLength(maxLength);
        }
        return e;
    };
    edtNo = edit("edtNo", TextLimit::kCode);
    edtName = edit("edtName", TextLimit::Member::kName);
    cboSex = new QComboBox(this);
    cboSex->setObjectName(QStringLiteral("cboSex"));
    // The blank first entry stands for no sex given; ClearInput returns to it.
    cboSex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    edtType = makeTypeEdit<TfrmSelMemberType>();
    edtType->setObjectName(QStringLiteral("edtType"));
    edtQcScore = edit("edtQcScore");
    setNumberInput(edtQcScore, NumberKind::Points);
    edtPhone = edit("edtPhone", TextLimit::Member::kPhone);
    edtAddr = edit("edtAddr", TextLimit::Member::kAddress);
    edtEmail = edit("edtEmail", TextLimit::Member::kEmail);
    edtSfz = edit("edtSfz", TextLimit::Member::kIdNumber);
    edtBirthday = new QDateEdit(this);
    edtBirthday->setObjectName(QStringLiteral("edtBirthday"));
    edtBirthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtBirthday->setCalendarPopup(true);
    edtBirthday->setMinimumDate(emptyBirthday());
    cboState = new QComboBox(this);
    cboState->setObjectName(QStringLiteral("cboState"));
    cboState->addItems({QStringLiteral("正常"), QStringLiteral("禁用")});
    edtMm = edit("edtMm", TextLimit::kNote);

    // Labels and inputs in layout and tab order.
    const std::pair<const char*, QWidget*> rows[] = {
        {"会员卡号", edtNo},  {"会员名称", edtName},   {"性  别", cboSex},       {"会员类别", edtType},
        {"初始积分", edtQcScore}, {"电    话", edtPhone}, {"地    址", edtAddr},    {"Email", edtEmail},
        {"身份证号", edtSfz}, {"出生日期", edtBirthday}, {"状态", cboState},      {"备    注", edtMm},
    };
    auto* grid = new QGridLayout;
    int i = 0;
    QWidget* prev = nullptr;
    for (const auto& [label, w] : rows) {
        // Two label/input pairs per row: i / 2 is the row and (i % 2) * 2 the label column, so the
        // sixth entry, i = 5, puts its label at row 2, column 2 and its input at column 3.
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), i / 2, (i % 2) * 2);
        grid->addWidget(w, i / 2, (i % 2) * 2 + 1);
        if (prev != nullptr) {
            setTabOrder(prev, w);
        }
        prev = w;
        ++i;
    }
    // Tab order runs through the inputs row by row, then Save, then Close.
    setTabOrder(prev, btnSave);
    setTabOrder(btnSave, btnClose);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(makeButtons());
    // The first member added starts with the empty birthday too, never today.
    edtBirthday->setDate(emptyBirthday());
    edtQcScore->setText(QStringLiteral("0"));
    edtNo->setFocus();
}

bool TfrmMemberMdy::CheckInput()
{
    // Opening points that cannot be read are refused, never stored as 0.
    if (refuseNumberInput(edtQcScore, NumberKind::Points, QStringLiteral("初始积分"))) {
        return false;
    }
    // The texts are, in order, the messages for an empty card number, name and type, the table and
    // column in which the card number must be unique, the message for a taken card number, the
    // name check, and the question put when that check finds the name.
    return checkCodeNameType(edtNo, edtName, edtType,
                             {QStringLiteral("会员卡号不能为空"), QStringLiteral("会员名称不能为空"), QStringLiteral("会员类别不能为空"),
                              QStringLiteral("member"), QStringLiteral("membercode"), QStringLiteral("会员编码已存在，不能重复"), &MemberNameExists,
                              QStringLiteral("相同名称的会员已存在，继续保存吗？")});
}

void TfrmMemberMdy::WriteFields(RecordSet& rs)
{
    rs.setValue(QStringLiteral("membercode"), edtNo->text());
    rs.setValue(QStringLiteral("membername"), edtName->text());
    // The chosen type's code is stored, not the name shown.
    rs.setValue(QStringLiteral("typeno"), edtType->code());
    // Sex and state are stored as the shown text, so sex may be stored empty.
    rs.setValue(QStringLiteral("sex"), cboSex->currentText());
    rs.setValue(QStringLiteral("phone"), edtPhone->text());
    rs.setValue(QStringLiteral("addr"), edtAddr->text());
    rs.setValue(QStringLiteral("email"), edtEmail->text());
    rs.setValue(QStringLiteral("sfz"), edtSfz->text());
    rs.setValue(QStringLiteral("birthday"), DateTimeText::fromDate(edtBirthday->date()));
    // CheckInput has already refused unreadable points; an input with no value is stored as 0.
    rs.setValue(QStringLiteral("qcscore"), numberInputValue(edtQcScore).value_or(0.0));
    rs.setValue(QStringLiteral("state"), cboState->currentText());
    rs.setValue(QStringLiteral("mm"), edtMm->text());
}

void TfrmMemberMdy::ClearInput()
{
    // The type is not cleared, so the next member added starts with the same type.
    for (QLineEdit* e : {edtNo, edtName, edtPhone, edtAddr, edtEmail, edtSfz, edtMm}) {
        e->clear();
    }
    cboSex->setCurrentIndex(0);
    cboState->setCurrentIndex(0);
    edtQcScore->setText(QStringLiteral("0"));
    edtBirthday->setDate(emptyBirthday());
    edtNo->setFocus();
}
