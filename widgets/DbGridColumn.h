#pragma once

#include "core/NumberLimits.h"

#include <QColor>
#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DbGrid;

// What a column's footer cell shows.
enum class FooterKind { None, Sum, Count, Text };

// How a cell of the column is edited.
enum class EditorKind {
    Text,    // a line edit
    Number,  // a line edit taking a decimal number; empty gives Null
    Date,    // a date edit; the stored time of day is kept
    Pick,    // an edit with a button (see DbGridColumn::onEditButton)
    Combo,   // a drop-down list of fixed items (see DbGridColumn::setPickList)
};

// How a cell is drawn; the grid's cell hook may change it.
struct CellStyle {
    QColor font;            // invalid: the grid's text colour
    QColor background;      // invalid: the grid's base colour
    bool selected = false;  // in: the cell is in the selected row or is the current cell
};

// One column of a DbGrid. Columns are numbered from 0 in the order they were
// added (their design order); that number is what settings store.
class DbGridColumn {
public:
    QString fieldName() const { return m_field; }
    void setFieldName(const QString& field);

    // A title holding "|" is drawn on two levels: the part before it above the
    // part after it; neighbouring columns with the same upper part share it.
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    Qt::Alignment titleAlignment() const { return m_titleAlign; }
    void setTitleAlignment(Qt::Alignment a);

    int width() const;
    void setWidth(int w);

    // Default: right for numbers, left for anything else.
    Qt::Alignment alignment() const { return m_align; }
    void setAlignment(Qt::Alignment a);
    bool hasAlignment() const { return m_alignSet; }

    // "0.00", "0", or for dates a pattern such as "yyyy-MM-dd".
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& f);

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool ro);

    bool visible() const { return m_visible; }
    void setVisible(bool v);

    // 0: the user decides whether the column is shown; 1: fixed, always as designed.
    int Tag = 0;
    // A click on the title sorts the rows by the column's field in memory; a
    // second click reverses the order.
    bool titleButton = false;

    EditorKind editor() const { return m_editor; }
    void setEditor(EditorKind k);
    // Items of a Combo column. With keys, the field stores the key of the chosen
    // item and shows its item text; without, the field stores the item text.
    void setPickList(const QStringList& items, const QStringList& keys = {});
    QStringList pickList() const { return m_items; }
    QStringList keyList() const { return m_keys; }
    // A number column held to the limits of an amount or a quantity: the editor
    // takes no more decimals than the kind has, and a typed value outside the
    // range is refused ("提示", named by the column's title) and not stored.
    // Makes the column a Number column.
    void setNumberKind(NumberKind kind);
    std::optional<NumberKind> numberKind() const { return m_numberKind; }

    // The button of a Pick cell (and its shortcut key) calls this with the grid's
    // current row as the record set's current row. Setting it makes the column a
    // Pick column.
    std::function<void()> onEditButton;
    QKeySequence editButtonShortcut;
    // Whether a Pick cell takes typing (default true).
    bool directInput = true;
    // Enter in the open cell editor: called with the typed text before it is
    // stored; return true when the text was dealt with (it is then not stored).
    std::function<bool(const QString& text)> onEditorEnter;
    // A text typed into a Text or Pick cell, once the cell is left: handed here
    // (with the grid's row current in the record set) instead of being stored,
    // unless it equals what the cell showed. Throwing refuses it: the error goes
    // to the application-wide handler and the cell keeps its value.
    std::function<void(const QString& text)> onSetText;
    // Shown as the tooltip of the column's cells.
    QString hint;
    // The most characters the editor of a Text or Pick cell takes (0: no limit),
    // so that typing stops where the save would refuse the text.
    int maxLength = 0;

    QColor color;       // background of the cells, invalid for the grid's
    QColor fontColor;   // text of the cells, invalid for the grid's
    QColor titleColor;  // text of the title, invalid for the header's
    bool bold = false;  // title and cells in bold

    // ---- footer
    FooterKind footerKind() const { return m_footerKind; }
    // Sum or Count of the column's field, or a fixed text.
    void setFooter(FooterKind kind, const QString& textOrFormat = QString());
    // The format of a Sum footer; empty: the column's display format.
    QString footerFormat() const { return m_footerFormat; }
    void setFooterFormat(const QString& f);
    QString footerValueText() const { return m_footerText; }

    DbGrid* grid() const { return m_grid; }
    int index() const { return m_index; }

private:
    friend class DbGrid;
    DbGridColumn(DbGrid* grid, int index) : m_grid(grid), m_index(index) {}
    void changed(bool layout = false);

    DbGrid* m_grid;
    int m_index;
    QString m_field;
    QString m_title;
    Qt::Alignment m_titleAlign = Qt::AlignLeft | Qt::AlignVCenter;
    int m_width = 80;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_alignSet = false;
    QString m_format;
    bool m_readOnly = false;
    bool m_visible = true;
    EditorKind m_editor = EditorKind::Text;
    QStringList m_items;
    QStringList m_keys;
    std::optional<NumberKind> m_numberKind;
    FooterKind m_footerKind = FooterKind::None;
    QString m_footerText;
    QString m_footerFormat;
};
