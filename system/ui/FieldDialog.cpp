/*
 * Makes Enter on a field move to the next control and Enter on a focused button click it, sends
 * Esc to the button FEscButton names, and builds length-limited password fields.
 */
#include "FieldDialog.h"

#include "core/TextLimits.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

void FieldDialog::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
        } else {
            focusNextChild();
        }
        ev->accept();
        return;
    }
    // If no Esc button is set, Esc falls through to QDialog, which rejects the dialog.
    if (ev->key() == Qt::Key_Escape && FEscButton != nullptr) {
        FEscButton->click();
        ev->accept();
        return;
    }
    QDialog::keyPressEvent(ev);
}

QLineEdit* FieldDialog::passwordField(const QString& name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(TextLimit::kPassword);
    return e;
}
