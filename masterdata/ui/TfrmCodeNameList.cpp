/*
 * Builds an in-place editor of one code-and-name table. The constructor fills the ListEdit's key
 * field, its save checks and its delete check from the CodeNameTable. makeGrid binds a two-column
 * grid to the query (sorted by code, updates matched on the code) and opens it. Subclasses call
 * makeGrid while laying out.
 */
#include "TfrmCodeNameList.h"

#include "core/TextLimits.h"
#include "widgets/DbGrid.h"

TfrmCodeNameList::TfrmCodeNameList(QWidget* parent, const QString& caption, CodeNameTable table)
    : TfrmListEditDialog(parent, caption), m_table(std::move(table))
{
    ListEdit& l = list();
    l.keyField = m_table.codeField;
    // These run in this order: empty code, empty name, then a code already in the table.
    l.postChecks = {
        RowChecks::emptyField(m_table.codeField, QStringLiteral("编码不能为空")),
        RowChecks::emptyField(m_table.nameField, QStringLiteral("名称不能为空")),
        RowChecks::codeTaken(m_table.table, m_table.codeField, QStringLiteral("编码已存在")),
    };
    // The field name and the in-use function are copied out so the delete check's lambda holds its
    // own copies.
    const QString codeField = m_table.codeField;
    const auto inUse = m_table.inUse;
    l.deleteChecks = {RowChecks::refuseWhen(
        [codeField, inUse](Connection& conn, const RecordSet& rs) { return inUse(conn, rs.asString(codeField)); },
        QStringLiteral("正在使用，不允许删除！"), NoticeIcon::Information)};
}

DbGrid* TfrmCodeNameList::makeGrid(QWidget* parent, const QString& objectName)
{
    m_grid = new DbGrid(parent);
    m_grid->setObjectName(objectName);
    // A code stops where the table would refuse it.
    m_grid->addColumn(m_table.codeField, m_table.codeTitle, 120).maxLength = TextLimit::kCode;
    m_grid->addColumn(m_table.nameField, m_table.nameTitle, 200);
    m_grid->setAlwaysShowEditor(true);
    m_grid->setEnterMovesToNextCell(true);
    m_qry->setSql(QStringLiteral("select * from %1 order by %2").arg(m_table.table, m_table.codeField));
    m_qry->setUpdateTable(m_table.table, {m_table.codeField});
    m_grid->setDataSet(m_qry);
    // A stored code never changes: the code is typed only in a new row.
    m_buttons->onState = [this](RecordSet::State st) {
        m_grid->column(0).setReadOnly(st != RecordSet::State::Insert);
    };
    m_buttons->update();
    m_qry->open();
    return m_grid;
}

void TfrmCodeNameList::commitEditors()
{
    // commitEditors can run before makeGrid has made the grid, and then there is nothing to
    // commit.
    if (m_grid != nullptr) {
        m_grid->commitEdit();
    }
}

void TfrmCodeNameList::focusNewRow()
{
    m_grid->setFocus();
    // A new row starts at the code column, which is editable only in that state.
    m_grid->setCurrentColumn(0);
}

void TfrmCodeNameList::focusEditRow()
{
    m_grid->setFocus();
    // An existing row starts at the name column, because its code is read-only.
    m_grid->setCurrentColumn(1);
}
