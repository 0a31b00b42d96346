#pragma once

#include "DbGridColumn.h"
#include "DbGridModel.h"
#include "DbGridText.h"
#include "core/RecordSet.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DbGridDelegate;
class DbGridFooter;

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
    // Figures whole, texts give way: each visible column of numbers is as wide
    // as its title, its widest figure and its total need; the other visible
    // columns share the room left in proportion to their widths at this call,
    // each down to minTextWidth. When the figures need more room than the grid
    // has, the grid shows a smaller font (down to 70 % of its own), and only
    // then scrolls. Replaces fill columns.
    void setFiguresWhole(int minTextWidth);
    bool figuresWhole() const { return m_figuresWhole; }
    // The font the grid was given: what it prints in, whatever font it shows.
    QFont givenFont() const { return m_fontShrunk ? m_givenFont : font(); }
    // The narrowest cell that still shows it holds a text: its "…" alone.
    int ellipsisWidth() const;
    // Whether the column shows numbers: it sums or counts, or its field holds
    // numbers (as typed in the record set, else as its first value says).
    bool showsFigures(int col) const;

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
    void changeEvent(QEvent* e) override;

private:
    friend class DbGridColumn;
    friend class DbGridModel;
    friend class DbGridDelegate;
    friend class DbGridFooter;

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
    // The part of a column's cells the viewport shows, as a left edge and a width;
    // a grid that is not on screen shows its columns whole.
    std::pair<int, int> shownSpan(int col) const;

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
    bool m_figuresWhole = false;
    // Width each column of figures needs (0: a text column), worked out again
    // when the rows or the columns change.
    mutable std::vector<int> m_figureWidths;
    mutable bool m_figuresDirty = true;
    int figureWidth(int col) const;
    // What decides a column of figures' width: its title, its total and its
    // widest figure (empty for a text column), read again with the figures.
    struct FigureTexts {
        bool figures = false;
        QString title;
        QString footer;
        QString widest;
    };
    mutable std::vector<std::optional<FigureTexts>> m_figureTexts;
    const FigureTexts& figureTexts(int col) const;
    int figureWidthIn(int col, const QFont& font) const;
    // The font shown while the figures need a smaller one than the grid's own.
    QFont m_givenFont;
    bool m_givenExplicit = false;
    bool m_fontShrunk = false;
    bool m_settingFont = false;
    void fitFiguresFont();
    bool m_fitting = false;
    void setFittedWidth(int col, int width);
    // The grid going away skips the view's layout work; while the grid is not on
    // screen that work waits for the next layout pass (at the latest when shown).
    bool m_closing = false;
    bool m_inLayoutPass = false;
    void fitFillColumn();
};
