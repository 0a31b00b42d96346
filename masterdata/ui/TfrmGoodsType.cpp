/*
 * Builds the goods category page as a titled form whose whole area is one CategoryEditor of the
 * goods kind; the parameterless constructor uses the main data module's connection.
 */
#include "TfrmGoodsType.h"

#include "CategoryEditor.h"

#include "core/MainDM.h"

#include <QVBoxLayout>

TfrmGoodsType::TfrmGoodsType(QWidget* parent) : TfrmGoodsType(dmMain->conn, parent) {}

TfrmGoodsType::TfrmGoodsType(Connection& conn, QWidget* parent) : TfrmInBase(parent)
{
    setObjectName(QStringLiteral("frmGoodsType"));
    setWindowTitle(QStringLiteral("商品类别"));
    setFont(formFont());
    editor = new CategoryEditor(conn, CategoryKind::Goods, QStringLiteral("商品类别"), this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(editor);
}
