#pragma once

#include "core/NumberLimits.h"
#include "core/RecordSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QKeySequence>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DbGrid;
class DbGridDelegate;
class DbGridFooter;

// Text of a number in a display format such as "0.00" or "0": the value with as
// many decimals as the format has after its point, rounded as RoundFloat does.
// An empty format gives the general form (whole numbers without decimals, others
// with up to 15 significant digits).
QString FormatFloatText(double value, const QString& format);

// A value held as a number (whole or floating), not as text.
bool isNumberValue(const QVariant& v);

// The parts of a two-level column title "upper|lower" (see DbGridColumn::title);
// a title without "|" is all lower part.
QString upperTitle(const QString& title);
QString lowerTitle(const QString& title);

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

    QColor color;      // background of the cells, invalid for the grid's
    QColor fontColor;  // text of the cells, invalid for the grid's
    QColor titleColor; // text of the title, invalid for the header's
    bool bold = false; // title and cells in bold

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

// The Qt model over a RecordSet: one row per record, one column per grid column.
class DbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DbGridModel(DbGrid* grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void attach(RecordSet* rs);
    void resetAll();
    void columnsChanged();
    // One column added at the end: the model grows by it without starting over.
    void columnAppended();
    void columnChanged(int col);
    // Lets go of the record set and of every row and column, so that the view
    // asks for nothing more (the grid is going away).
    void release();

private:
    friend class DbGrid;
    QVariant cellData(const QModelIndex& index, int role) const;
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowChanged(int row);

    DbGrid* m_grid;
    QPointer<RecordSet> m_rs;
    std::vector<QMetaObject::Connection> m_conns;
    int m_rows = 0;
    int m_cols = 0;
};

// A grid over a RecordSet with a footer row. The grid's current row and the
// record set's current row follow each other; leaving a row being edited posts it.
// Errors while posting or storing a typed value go to the application-wide
// handler, and the grid stays on the row.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setDataSet(RecordSet* rs);
    RecordSet* dataSet() const { return m_rs; }

    // ---- columns
    DbGridColumn& addColumn(const QString& field, const QString& title, int width = 80);
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    DbGridColumn& column(int i) { return *m_columns.at(i); }
    const DbGridColumn& column(int i) const { return *m_columns.at(i); }
    // First column showing that field (case-insensitive) or with that title; nullptr when none.
    DbGridColumn* columnByField(const QString& field);
    DbGridColumn* columnByTitle(const QString& title);
    void clearColumns();

    // ---- footer
    void setFooterVisible(bool on);
    bool footerVisible() const { return m_footerVisible; }
    // Sums and counts are shown only while active (empty otherwise); fixed texts always.
    void setSumsActive(bool on);
    bool sumsActive() const { return m_sumsActive; }
    // The footer cell's text as shown (also for hidden columns).
    QString footerText(int col) const;
    QString footerText(const DbGridColumn& col) const { return footerText(col.index()); }
    // What the footer cell shows in its width: the whole text, or, when it does
    // not fit, its start with "…" (the whole text is then the cell's tooltip).
    QString footerShownText(int col) const;
    // The whole text when the footer cell cannot show it, else empty.
    QString footerToolTip(int col) const;
    // The unformatted value behind a Sum or Count footer.
    double footerValue(int col) const;
    // Marks the footers for recounting (done by the grid itself on every change
    // of the record set it sees).
    void recalcFooters();

    // ---- look and behaviour
    // Height of every row (0: from the font).
    void setRowHeight(int h);
    int rowHeight() const { return m_rowHeight; }
    using QTableView::rowHeight;
    using QTableView::setRowHeight;
    void setReadOnly(bool ro);
    bool readOnly() const { return m_readOnly; }
    void setRowSelect(bool on);  // whole rows are selected
    bool rowSelect() const { return m_rowSelect; }
    void setAlwaysShowEditor(bool on);
    bool alwaysShowEditor() const { return m_alwaysShowEditor; }
    void setEnterMovesToNextCell(bool on) { m_enterMoves = on; }
    bool enterMovesToNextCell() const { return m_enterMoves; }
    // Down on the last row, and Enter at the end of the last row, append a record.
    void setAllowAppend(bool on) { m_allowAppend = on; }
    bool allowAppend() const { return m_allowAppend; }
    // Called for every cell drawn (row of the record set, column), e.g. to colour
    // returned lines; the hook must not move the record set.
    std::function<void(int row, const DbGridColumn& col, CellStyle& style)> onDrawCell;

    // A column that takes the room the other visible columns leave, so that the
    // grid shows every column without a horizontal scroll bar; it gives way first
    // when the grid is narrow, down to minWidth (then the grid scrolls). -1: none.
    void setFillColumn(int col, int minWidth);
    // Several columns share that room in proportion to their widths at this
    // call, each down to minWidth.
    void setFillColumns(const QList<int>& cols, int minWidth);

    // While suspended the grid ignores the record set; resuming rebuilds the rows
    // and the footers (for loops that touch many rows).
    void beginUpdate();
    void endUpdate();
    bool updating() const { return m_suspend > 0; }

    // ---- title-click sorting (columns with titleButton)
    // Sorts the record set by the column's field, the reverse order when it is
    // sorted by that column already. A record set opened again shows its own
    // order and no column counts as sorted.
    void sortByColumn(int col);
    int sortColumn() const { return m_sortCol; }
    bool sortDescending() const { return m_sortDesc; }

    // ---- cells
    // The text a cell shows (formatted), by record set row.
    QString cellText(int row, int col) const;
    // Raw value of a cell (Null for a field the record set lacks).
    QVariant cellValue(int row, int col) const;
    // The grid's current column (a grid column index), -1 when none.
    int currentColumn() const;
    void setCurrentColumn(int col);
    // Stores what the open cell editor holds; true when nothing was refused.
    bool commitEdit();
    // Moves to the next visible editable cell (the next row after the last one).
    void moveToNextCell();
    // Runs the current Pick column's button.
    void clickEditButton();
    // Looks for the text (ignoring letter case) in the shown text of column col
    // (-1: every visible column) from row fromRow on, going round to the first
    // row; a hit becomes the current row and cell. The row, or -1 without a hit.
    int findText(const QString& text, int col, int fromRow);
    // The grid's search dialog (Ctrl+F).
    void showFindDialog();
    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

    DbGridModel* gridModel() const { return m_model; }
    QWidget* footerWidget() const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    void updateGeometries() override;
    void doItemsLayout() override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    friend class DbGridColumn;
    friend class DbGridModel;
    friend class DbGridDelegate;
    friend class DbGridFooter;
    friend class DbGridHeader;

    void columnChanged(int col, bool layout);
    void applyColumnLayout();
    void applyColumn(int col);
    void syncFromDataSet(int row);
    bool moveDataSetTo(int row);
    void reportError(const std::exception& e);
    bool editorEnter(QWidget* editor);
    int nextCellColumn(int from) const;
    int firstCellColumn() const;
    void updateEditTriggers();
    bool fieldKnown(int col) const;
    void probeFields();
    void computeFooters() const;

    QPointer<RecordSet> m_rs;
    DbGridModel* m_model = nullptr;
    DbGridFooter* m_footer = nullptr;
    DbGridDelegate* m_delegate = nullptr;
    std::vector<std::unique_ptr<DbGridColumn>> m_columns;
    std::vector<bool> m_known;
    mutable std::vector<double> m_footerValues;
    mutable bool m_footerDirty = true;
    bool m_footerVisible = false;
    bool m_sumsActive = true;
    bool m_readOnly = false;
    bool m_rowSelect = false;
    bool m_alwaysShowEditor = false;
    bool m_enterMoves = false;
    bool m_allowAppend = false;
    int m_rowHeight = 0;
    int m_suspend = 0;
    int m_sortCol = -1;
    bool m_sortDesc = false;
    bool m_sorting = false;
    QMetaObject::Connection m_sortReset;
    int m_syncing = 0;
    bool m_commitFailed = false;
    bool m_inEditorEnter = false;
    QList<int> m_fillColumns;
    QList<int> m_fillWeights;
    int m_fillMin = 0;
    // The grid going away skips the view's layout work; while the grid is not on
    // screen that work waits for the next layout pass (at the latest when shown).
    bool m_closing = false;
    bool m_inLayoutPass = false;
    void fitFillColumn();
};
