/*
 * Gives every embedded form the shared program font when constructed.
 */
#include "InBase.h"

#include <QFont>

QFont formFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    return f;
}

TfrmInBase::TfrmInBase(QWidget* parent) : QWidget(parent)
{
    setFont(formFont());
}
