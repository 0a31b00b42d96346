#include "TfrmDjPd.h"

#include "core/MainDM.h"
#include "core/MyFun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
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
    : TfrmDjBase(countConfig(), Look{QStringLiteral("盘点单"), QStringLiteral("盘 点 单"), 25, true, false},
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
    if (edtHjje == nullptr) {
        return;
    }
    const bool has = dj.hasDj();
    edtHjje->setText(has ? FloatToFixed(dj.qryM.asFloat(QStringLiteral("hjje")), 2) : QString());
    edtPsnDj->setText(has ? dj.qryM.asString(QStringLiteral("psn_dj")) : QString());
}

TfrmDjPdQry::TfrmDjPdQry(QWidget* parent)
    : DjQryBase(dmMain->conn, Look{QStringLiteral("302"), false, true}, parent)
{
    setObjectName(QStringLiteral("TfrmDjPdQry"));
}
