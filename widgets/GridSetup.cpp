/*
 * Stores which columns of a grid are visible, under ini keys "col<n>", and exports a grid's
 * visible columns to an .xls file through XlsWriter. ExportGridToExcel asks for a file name and
 * hands it to WriteGridToXls. WriteGridToXls writes the titles, one row per record and then the
 * footer, and starts a new sheet with its own titles whenever a sheet reaches its row limit.
 */
#include "GridSetup.h"

#include "DbGrid.h"
#include "Seams.h"
#include "XlsWriter.h"
#include "core/AppPaths.h"
#include "core/MyFun.h"

#include <algorithm>

namespace {

QString colKey(int index)
{
    return QStringLiteral("col") + QString::number(index);
}

// An Excel number format for a grid display format; date patterns stay text.
QString excelFormat(const QString& f)
{
    // Any y, d or M marks a date pattern, which gets no number format; a pattern that has only H
    // passes through unchanged.
    if (f.contains(QLatin1Char('y')) || f.contains(QLatin1Char('d')) || f.contains(QLatin1Char('M'))) {
        return QString();
    }
    return f;
}

}  // namespace

int ReadGridColumnFlag(const QString& section, int index)
{
    bool ok = false;
    const int v = ReadIniStr(section, colKey(index), QStringLiteral("1")).trimmed().toInt(&ok);
    // A missing key reads as "1", and a value that does not parse also gives 1, so a column is
    // visible unless a flag says otherwise.
    return ok ? v : 1;
}

void WriteGridColumnFlag(const QString& section, int index, int value)
{
    WriteIniStr(section, colKey(index), QString::number(value));
}

void LoadGridColumns(const QString& section, DbGrid* grid)
{
    if (grid == nullptr) {
        return;
    }
    for (int i = 0; i < grid->columnCount(); ++i) {
        DbGridColumn& col = grid->column(i);
        // Only columns with Tag 0 follow the ini; the others keep their present visibility. Flags
        // are keyed by column index.
        if (col.Tag == 0) {
            col.setVisible(ReadGridColumnFlag(section, i) == 1);
        }
    }
}

void ExportGridToExcel(DbGrid* grid)
{
    if (grid == nullptr || grid->dataSet() == nullptr || !grid->dataSet()->isActive()) {
        return;
    }
    // An existing file is replaced without a question.
    QString name = fileChooser().saveFileNameReplacing(grid->window(), QString(), AppPaths::programDir(),
                                                       QStringLiteral("Excel Files(*.xls)"));
    if (name.isEmpty()) {
        return;
    }
    // Only the exact lower-case extension counts: "a.XLS" becomes "a.XLS.xls".
    if (name.right(4) != QLatin1String(".xls")) {
        name += QLatin1String(".xls");
    }
    WriteGridToXls(grid, name);
}

void WriteGridToXls(DbGrid* grid, const QString& path, int rowsPerSheet)
{
    XlsWriter xls;
    QList<int> cols;
    for (int i = 0; i < grid->columnCount(); ++i) {
        if (grid->column(i).visible()) {
            cols << i;
        }
    }
    bool twoLevels = false;
    for (int c : cols) {
        twoLevels = twoLevels || grid->column(c).title().contains(QLatin1Char('|'));
    }
    // Two-level titles take rows 0 and 1, so data starts on row 2.
    const int firstRow = twoLevels ? 2 : 1;

    // Titles; two-level titles share their upper part across neighbours.
    auto writeTitles = [&] {
        for (int x = 0; x < cols.size(); ++x) {
            const DbGridColumn& col = grid->column(cols[x]);
            xls.setColumnWidth(x, col.width());
            const QString title = col.title();
            const qsizetype bar = title.indexOf(QLatin1Char('|'));
            if (!twoLevels) {
                xls.setText(0, x, title, true);
            } else if (bar < 0) {
                // Under two-level titles, a single-level title fills both title rows through a
                // vertical merge.
                xls.setText(0, x, title, true);
                xls.mergeCells(0, x, 1, x);
            } else {
                xls.setText(1, x, title.mid(bar + 1), true);
                const QString upper = title.left(bar);
                const bool startsRun =
                    x == 0 || !grid->column(cols[x - 1]).title().startsWith(upper + QLatin1Char('|'));
                if (startsRun) {
                    int last = x;
                    while (last + 1 < cols.size() &&
                           grid->column(cols[last + 1]).title().startsWith(upper + QLatin1Char('|'))) {
                        ++last;
                    }
                    xls.setText(0, x, upper, true);
                    if (last > x) {
                        xls.mergeCells(0, x, 0, last);
                    }
                }
            }
        }
    };

    // Rows of a sheet below its titles, leaving room for the footer row.
    const int perSheet = std::clamp(rowsPerSheet, firstRow + 2, XlsWriter::kMaxRows) - firstRow - 1;
    // With rowsPerSheet 100 and one title row, each sheet takes 100 − 1 − 1 = 98 data rows; the
    // clamp leaves at least one data row per sheet.
    writeTitles();
    int y = firstRow;
    RecordSet* rs = grid->dataSet();
    const int rows = rs != nullptr && rs->isActive() ? rs->recordCount() : 0;
    for (int r = 0; r < rows; ++r) {
        // A full sheet opens a new one named by count, such as "Sheet2", and repeats the titles;
        // the footer is written only after the last row, on the last sheet.
        if (y - firstRow == perSheet) {
            xls.addSheet(QStringLiteral("Sheet") + QString::number(xls.sheetCount() + 1));
            writeTitles();
            y = firstRow;
        }
        for (int x = 0; x < cols.size(); ++x) {
            const DbGridColumn& col = grid->column(cols[x]);
            const QVariant v = grid->cellValue(r, cols[x]);
            // A null cell leaves the Excel cell empty.
            if (v.isNull() || !v.isValid()) {
                continue;
            }
            // Numbers go out as numbers with the column's format unless the column has a key list.
            // Those columns, and every value that is not a number, are written as the grid's shown
            // text.
            if (isNumberValue(v) && col.keyList().isEmpty()) {
                xls.setNumber(y, x, v.toDouble(), excelFormat(col.displayFormat()));
            } else {
                xls.setText(y, x, grid->cellText(r, cols[x]));
            }
        }
        ++y;
    }

    if (grid->footerVisible()) {
        for (int x = 0; x < cols.size(); ++x) {
            const DbGridColumn& col = grid->column(cols[x]);
            const QString text = grid->footerText(cols[x]);
            if (text.isEmpty()) {
                continue;
            }
            if (col.footerKind() == FooterKind::Sum || col.footerKind() == FooterKind::Count) {
                // Count footers get no format; Sum footers use the footer format and fall back to
                // the display format when it is empty.
                const QString f =
                    col.footerKind() == FooterKind::Count
                        ? QString()
                        : (col.footerFormat().isEmpty() ? col.displayFormat() : col.footerFormat());
                xls.setNumber(y, x, grid->footerValue(cols[x]), excelFormat(f), true);
            } else {
                xls.setText(y, x, text, true);
            }
        }
    }
    xls.save(path);
}
