/*
 * Builds the grid's find dialog and runs each search through DbGrid::findText. Each item of the
 * column combo holds either -1 for all columns or a grid column index. findNext passes that value,
 * together with the row after the current one as the start, and only looks at whether a row comes
 * back.
 */
#include "GridFind.h"

#include "DbGrid.h"
#include "Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

GridFindDialog::GridFindDialog(DbGrid* grid, QWidget* parent) : QDialog(parent), m_grid(grid)
{
    setWindowTitle(QStringLiteral("查找"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* root = new QGridLayout(this);
    edtText = new QLineEdit(this);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setMinimumWidth(220);
    cboColumn = new QComboBox(this);
    cboColumn->setObjectName(QStringLiteral("cboColumn"));
    // The data -1 means every column. The other items carry the grid index, which skips hidden
    // columns and so can differ from the item's position.
    cboColumn->addItem(QStringLiteral("所有列"), -1);
    for (int i = 0; i < grid->columnCount(); ++i) {
        const DbGridColumn& c = grid->column(i);
        if (c.visible()) {
            cboColumn->addItem(lowerTitle(c.title()), i);
        }
    }
    // The column the user is in is the likely one.
    const int cur = grid->currentColumn();
    if (cur >= 0) {
        // When the current column is hidden, findData finds nothing and the combo stays on all
        // columns.
        const int at = cboColumn->findData(cur);
        if (at >= 0) {
            cboColumn->setCurrentIndex(at);
        }
    }
    btnFind = new QPushButton(QStringLiteral("查找下一个"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    root->addWidget(new QLabel(QStringLiteral("查找内容"), this), 0, 0);
    root->addWidget(edtText, 0, 1);
    root->addWidget(new QLabel(QStringLiteral("查找范围"), this), 1, 0);
    root->addWidget(cboColumn, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnFind);
    buttons->addWidget(btnClose);
    root->addLayout(buttons, 2, 0, 1, 2);
    connect(btnFind, &QPushButton::clicked, this, [this] { findNext(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool GridFindDialog::findNext()
{
    const QString text = edtText->text();
    // An empty text searches nothing and shows no message.
    if (text.isEmpty()) {
        return false;
    }
    // The search starts one row below the current row, so pressing Find again moves past the last
    // hit.
    const int row = m_grid->findText(text, cboColumn->currentData().toInt(), m_grid->currentRow() + 1);
    if (row < 0) {
        ShowInfo(QStringLiteral("没有找到“") + text + QStringLiteral("”"));
        return false;
    }
    return true;
}
