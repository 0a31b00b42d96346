/*
 * Builds the stock count page on TfrmDjBase with the count configuration, then adds a search hint
 * beside the header and a footer with two read-only boxes: the total and the operator. The total
 * stays live because every change to the lines record set redraws it. showMaster refreshes both
 * footer boxes whenever the master is shown. While the bill is being edited, the total is summed
 * from the lines; otherwise it is the master's stored hjje field.
 */
#include "TfrmDjPd.h"

#include "core/MainDM.h"
#include "core/MyFun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Footer boxes are read-only and take no focus, so Tab and Enter never stop on them; the fixed
// width keeps both boxes the same size.
QLineEdit* footerEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(140);
    return e;
}
}  // namespace

TfrmDjPd::TfrmDjPd(QWidget* parent)
    : TfrmDjBase(countConfig(),
                 Look{QStringLiteral("盘点单"), QStringLiteral("盘 点 单"), 25, true, false, QStringLiteral("摘要")},
                 parent)
{
    setObjectName(QStringLiteral("TfrmDjPd"));
    lblHint = new QLabel(QStringLiteral("输入商品编码、名称、型号、简码或条码回车；F2选择"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    headerRow->addSpacing(12);
    headerRow->addWidget(lblHint);

    auto* footer = new QHBoxLayout;
    edtHjje = footerEdit(QStringLiteral("edtHjje"), this);
    edtHjje->setAlignment(Qt::AlignRight);
    edtPsnDj = footerEdit(QStringLiteral("edtPsnDj"), this);
    footer->addWidget(new QLabel(QStringLiteral("合计金额"), this));
    footer->addWidget(edtHjje);
    footer->addSpacing(24);
    footer->addWidget(new QLabel(QStringLiteral("操 作 员"), this));
    footer->addWidget(edtPsnDj);
    footer->addStretch(1);
    pageLayout->addLayout(footer);

    // The total follows the lines as they are typed, as the grid's footer does;
    // the master's own total is set when a line is posted.
    for (auto signal : {&RecordSet::rowChanged, &RecordSet::rowInserted, &RecordSet::rowRemoved}) {
        // Any row edit, insertion or removal in the lines redraws the footer total at once, before
        // the line is posted.
        connect(&dj.qryD, signal, this, [this] { showTotal(); });
    }
    // A reset of the lines record set also redraws the total, so a reloaded bill never shows the
    // previous bill's figure.
    connect(&dj.qryD, &RecordSet::reset, this, [this] { showTotal(); });

    // SetDjState runs last, after the hint and footer exist.
    SetDjState();
}

DjQryBase* TfrmDjPd::createList()
{
    return new TfrmDjPdQry(this);
}

QWidget* TfrmDjPd::firstEditor() const
{
    return edtMm;
}

void TfrmDjPd::showMaster()
{
    TfrmDjBase::showMaster();
    // Returns while the footer boxes are not yet created; otherwise edtPsnDj would be dereferenced
    // as null.
    if (edtHjje == nullptr) {
        return;
    }
    // The operator comes from the master's psn_dj field; with no bill open the box is emptied.
    edtPsnDj->setText(dj.hasDj() ? dj.qryM.asString(QStringLiteral("psn_dj")) : QString());
    showTotal();
}

void TfrmDjPd::showTotal()
{
    if (edtHjje == nullptr) {
        return;
    }
    if (!dj.hasDj()) {
        edtHjje->clear();
        return;
    }
    // FDjMode 1 and 2 count as editing, so the unsaved lines' totalAmount is shown. In any other
    // mode the saved hjje is shown. Either way it is formatted with two decimals.
    const bool editing = dj.FDjMode == 1 || dj.FDjMode == 2;
    edtHjje->setText(FloatToFixed(editing ? dj.totalAmount() : dj.qryM.asFloat(QStringLiteral("hjje")), 2));
}

TfrmDjPdQry::TfrmDjPdQry(QWidget* parent)
    : DjQryBase(dmMain->conn, Look{QStringLiteral("302"), false, true}, parent)
{
    setObjectName(QStringLiteral("TfrmDjPdQry"));
}
