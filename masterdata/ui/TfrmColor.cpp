/*
 * Makes the colour page from the shared code-and-name list editor over table colors, keyed by
 * colorno and named by colorname, with ColorInUse deciding deletes. The title, toolbar and grid
 * are stacked, and the grid takes the spare height.
 */
#include "TfrmColor.h"

#include "core/DbProc.h"
#include "widgets/DbGrid.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmColor::TfrmColor(QWidget* parent)
    : TfrmCodeNameList(parent, QStringLiteral("颜色设置"),
                       {QStringLiteral("colors"), QStringLiteral("colorno"), QStringLiteral("colorname"),
                        QStringLiteral("颜色编码"), QStringLiteral("颜色名称"), &ColorInUse})
{
    setObjectName(QStringLiteral("frmColor"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(makeTitlePanel(this, QStringLiteral("颜色设置")));
    lay->addWidget(makeToolBar(this));
    lay->addWidget(makeGrid(this, QStringLiteral("DBGridEh1")), 1);
    resize(460, 520);
}
