/*
 * Each setter stores its value and then tells the owning grid through changed(), which passes the
 * column's index to DbGrid::columnChanged. The layout flag is true only for title, width and
 * visibility changes. Field, display format and footer changes also mark the grid's footers for
 * recounting. A column with no grid only stores its values.
 */
#include "DbGridColumn.h"

#include "DbGrid.h"

void DbGridColumn::changed(bool layout)
{
    if (m_grid != nullptr) {
        m_grid->columnChanged(m_index, layout);
    }
}

// A new field can change which fields the grid knows and what a Sum or Count footer adds up, so
// both are redone before the change notice.
void DbGridColumn::setFieldName(const QString& field)
{
    m_field = field;
    if (m_grid != nullptr) {
        m_grid->probeFields();
        m_grid->recalcFooters();
    }
    changed();
}

void DbGridColumn::setTitle(const QString& title)
{
    m_title = title;
    changed(true);
}

void DbGridColumn::setTitleAlignment(Qt::Alignment a)
{
    m_titleAlign = a;
    changed();  // only the title is drawn again; widths and order stay
}

int DbGridColumn::width() const
{
    return m_width;
}

void DbGridColumn::setWidth(int w)
{
    m_width = w;
    changed(true);
}

void DbGridColumn::setAlignment(Qt::Alignment a)
{
    m_align = a;
    m_alignSet = true;
    changed();
}

void DbGridColumn::setDisplayFormat(const QString& f)
{
    m_format = f;
    if (m_grid != nullptr) {
        m_grid->recalcFooters();
    }
    changed();
}

void DbGridColumn::setReadOnly(bool ro)
{
    m_readOnly = ro;
    changed();
}

void DbGridColumn::setVisible(bool v)
{
    m_visible = v;
    changed(true);
}

void DbGridColumn::setEditor(EditorKind k)
{
    m_editor = k;
    changed();
}

// This overrides any editor chosen earlier with setEditor, as setPickList does with Combo.
void DbGridColumn::setNumberKind(NumberKind kind)
{
    m_numberKind = kind;
    m_editor = EditorKind::Number;
    changed();
}

void DbGridColumn::setPickList(const QStringList& items, const QStringList& keys)
{
    m_items = items;
    m_keys = keys;
    m_editor = EditorKind::Combo;
    changed();
}

// Count and None leave the stored text and format as they were, so switching back to Sum later
// reuses the old format. Only the footers are recounted here; changed() is not called.
void DbGridColumn::setFooter(FooterKind kind, const QString& textOrFormat)
{
    m_footerKind = kind;
    if (kind == FooterKind::Text) {
        m_footerText = textOrFormat;
    } else if (kind == FooterKind::Sum) {
        m_footerFormat = textOrFormat;
    }
    if (m_grid != nullptr) {
        m_grid->recalcFooters();
    }
}

void DbGridColumn::setFooterFormat(const QString& f)
{
    m_footerFormat = f;
    if (m_grid != nullptr) {
        m_grid->recalcFooters();
    }
}
