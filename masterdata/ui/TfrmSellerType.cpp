/*
 * Wraps a CategoryEditor for supplier categories in a modal dialog and adds a close button, which
 * rejects the dialog, to the editor's tool buttons. The constructor that takes only a parent uses
 * the main data module's connection.
 */
#include "TfrmSellerType.h"

#include "CategoryEditor.h"

#include "core/MainDM.h"

#include <QToolButton>
#include <QVBoxLayout>

TfrmSellerType::TfrmSellerType(QWidget* parent) : TfrmSellerType(dmMain->conn, parent) {}

TfrmSellerType::TfrmSellerType(Connection& conn, QWidget* parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmSellerType"));
    setWindowTitle(QStringLiteral("厂商类别"));
    editor = new CategoryEditor(conn, CategoryKind::Seller, QStringLiteral("厂商类别"), this);
    btnClose = editor->addToolButton("btnClose", QStringLiteral("退出"));
    connect(btnClose, &QToolButton::clicked, this, &TfrmSellerType::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(editor);
    resize(640, 460);
}
