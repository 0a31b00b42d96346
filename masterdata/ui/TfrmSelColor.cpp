/*
 * Shows colours in a two-column grid over qry, filled through PickerQueries::colorList; OK or a
 * double click copies the current row's code and name into ColorNo and ColorName and accepts.
 */
#include "TfrmSelColor.h"

#include "core/RecordSet.h"
#include "widgets/DbGrid.h"

#include <QGroupBox>

TfrmSelColor::TfrmSelColor(QWidget* parent) : ListPickerBase(parent, QStringLiteral("输入编码或名称"))
{
    setObjectName(QStringLiteral("frmSelColor"));
    setWindowTitle(QStringLiteral("请选择颜色"));

    grid = makePickerGrid(this, qry);
    grid->addColumn(QStringLiteral("colorno"), QStringLiteral("颜色编码"), 120);
    grid->addColumn(QStringLiteral("colorname"), QStringLiteral("颜色名称"), 180);
    // F3 moves focus to the grid.
    layOut(makeGroupBox(this, QStringLiteral("颜色列表(F3)"), grid), {{Qt::Key_F3, grid}});
    chooseOnDoubleClick();
    resize(420, 460);

    listWhenShownAndAsTyped(PickerQueries::colorList);
}

void TfrmSelColor::btnOkClick()
{
    // With no current row, as in an empty list, OK leaves the picker open.
    if (!hasCurrentRow()) {
        return;
    }
    ColorNo = qry->asString(QStringLiteral("colorno"));
    ColorName = qry->asString(QStringLiteral("colorname"));
    accept();
}
