/*
 * Size picker over one grid of codes and names, filled by the base when shown and on each change
 * of the search text. OK or a double click stores the current row in SizeNo and SizeName.
 */
#include "TfrmSelSize.h"

#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/DbGrid.h"

#include <QGroupBox>

TfrmSelSize::TfrmSelSize(QWidget* parent) : ListPickerBase(parent, QStringLiteral("输入编码或名称"))
{
    setObjectName(QStringLiteral("frmSelSize"));
    setWindowTitle(QStringLiteral("请选择尺码"));

    grid = makePickerGrid(this, qry);
    grid->addColumn(QStringLiteral("sizeno"), QStringLiteral("尺码编码"), 120);
    grid->addColumn(QStringLiteral("sizename"), QStringLiteral("尺码名称"), 180);
    layOut(makeGroupBox(this, QStringLiteral("尺码列表(F3)"), grid), {{Qt::Key_F3, grid}});
    chooseOnDoubleClick();
    resize(420, 460);

    // The lambda reads SizeGroup each time it runs, so a group set after construction takes
    // effect.
    listWhenShownAndAsTyped(
        [this](const QString& text) { return PickerQueries::sizeList(dmMain->conn, text, SizeGroup); });
}

void TfrmSelSize::btnOkClick()
{
    if (!hasCurrentRow()) {
        return;
    }
    SizeNo = qry->asString(QStringLiteral("sizeno"));
    SizeName = qry->asString(QStringLiteral("sizename"));
    accept();
}
