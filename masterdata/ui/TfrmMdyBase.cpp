/*
 * Supplies the shared save and close flow of the add-or-modify dialogs. The constructor makes the
 * Save and Close buttons and lets Enter move between fields. btnSaveClick runs the subclass's
 * CheckInput, puts DataSet into append or edit, calls WriteFields and posts, and done cancels any
 * row still left in editing. checkCodeNameType and makeTypeEdit give subclasses the common code,
 * name and category checks and the category field.
 */
#include "TfrmMdyBase.h"

#include "ListEditUi.h"

#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/PickEdit.h"
#include "widgets/EnterMovesFocus.h"
#include "widgets/Prompter.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmMdyBase::TfrmMdyBase(QWidget* parent) : TfrmModalBase(parent)
{
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&E)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnSave, btnClose}) {
        // With auto-default off, a focused button never becomes the dialog's default, so Enter
        // moves focus instead of pressing Save or Close.
        b->setAutoDefault(false);
    }
    connect(btnSave, &QPushButton::clicked, this, &TfrmMdyBase::btnSaveClick);
    // Reject ends in done, so Close also cancels a row that a failed save left in editing.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    new EnterMovesFocus(this);
}

QWidget* TfrmMdyBase::makeButtons()
{
    auto* w = new QWidget(this);
    auto* lay = new QHBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addStretch();
    lay->addWidget(btnSave);
    lay->addWidget(btnClose);
    return w;
}

bool TfrmMdyBase::refuse(QWidget* field, const QString& text)
{
    ShowInfo(text);
    if (field != nullptr) {
        field->setFocus();
    }
    // Always false, so a check can end with return refuse(...).
    return false;
}

bool TfrmMdyBase::checkCodeNameType(QLineEdit* edtNo, QLineEdit* edtName, PickEdit* edtType,
                                    const CodeNameTypeRule& rule)
{
    Connection& conn = dmMain->conn;
    if (edtNo->text().isEmpty()) {
        return refuse(edtNo, rule.emptyCode);
    }
    if (edtName->text().isEmpty()) {
        return refuse(edtName, rule.emptyName);
    }
    if (edtType->code().isEmpty()) {
        return refuse(edtType, rule.emptyType);
    }
    // A code already in the table is a refusal only in add mode.
    if (Mode == 1 && RecordExists(conn, rule.table, rule.codeField, edtNo->text())) {
        return refuse(edtNo, rule.codeTaken);
    }
    // A name held by another row does not refuse outright: the check passes only if the user
    // answers yes to rule.sameName.
    return !rule.nameTaken(conn, edtNo->text(), edtName->text()) || AskYesNo(rule.sameName);
}

PickEdit* TfrmMdyBase::newTypeEdit()
{
    auto* e = new PickEdit(this);
    e->setDirectInput(false);
    e->setEnterPicksWhenEmpty(true);
    e->setShowCode(true);
    QPalette pal = e->palette();
    // The tooltip background colour marks the field as filled by the picker rather than by typing.
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    e->setPalette(pal);
    return e;
}

void TfrmMdyBase::btnSaveClick()
{
    // Without a record set there is nothing to save, and a failed check has already shown its
    // refusal.
    if (DataSet == nullptr || !CheckInput()) {
        return;
    }
    try {
        // After a failed save the row is still being edited: save that one again.
        if (DataSet->state() == RecordSet::State::Browse) {
            if (Mode == 1) {
                DataSet->append();
            } else {
                DataSet->edit();
            }
        }
        WriteFields(*DataSet);
        DataSet->post();
    } catch (const std::exception& e) {
        prompter().message(MsgIcon::Error, QStringLiteral("错误"),
                           QStringLiteral("保存错误(") + errorText(e) + QLatin1Char(')'));
        return;
    }
    // Add mode stays open and clears its input for the next row; modify mode closes with Accepted.
    if (Mode == 1) {
        ClearInput();
    } else {
        accept();
    }
}

void TfrmMdyBase::done(int r)
{
    // A row that a failed save left in editing is not kept half-written.
    if (DataSet != nullptr && DataSet->isActive() &&
        (DataSet->state() == RecordSet::State::Edit || DataSet->state() == RecordSet::State::Insert)) {
        DataSet->cancel();
    }
    TfrmModalBase::done(r);
}

