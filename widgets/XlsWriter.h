#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// Writes an Excel 97-2003 workbook (BIFF8 in a compound document): worksheets of
// text (shared strings, UTF-16) and numbers with a number format, bold cells,
// column widths and merged cells. Enough for report grids, nothing more.
class XlsWriter {
public:
    // Limits of one BIFF8 worksheet.
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxCols = 256;

    explicit XlsWriter(const QString& firstSheetName = QStringLiteral("Sheet1"));

    // A new sheet after the others; it becomes the current one.
    int addSheet(const QString& name);
    void setSheet(int index);
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }

    // Cells of the current sheet. A row or column outside the sheet's limits
    // throws std::out_of_range.
    void setText(int row, int col, const QString& text, bool bold = false);
    // format: empty for General, otherwise an Excel number format such as "0.00".
    void setNumber(int row, int col, double value, const QString& format = QString(), bool bold = false);
    void setColumnWidth(int col, int pixels);
    void mergeCells(int firstRow, int firstCol, int lastRow, int lastCol);

    // The BIFF8 "Workbook" stream.
    QByteArray workbookStream() const;
    // Writes the file, replacing one that exists. Throws std::runtime_error with
    // the system's message when it cannot be written.
    void save(const QString& path) const;

private:
    struct Cell {
        int row;
        int col;
        int xf;
        int sst;  // index of the shared string, -1 for a number
        double number;
    };
    struct Style {
        int format;  // index of the number format
        bool bold;
        bool operator==(const Style& o) const { return format == o.format && bold == o.bold; }
    };
    struct Merge {
        int r1, c1, r2, c2;
    };
    struct Sheet {
        QString name;
        QVector<Cell> cells;
        QMap<int, int> widths;
        QVector<Merge> merges;
    };

    void checkCell(int row, int col) const;
    void putCell(const Cell& c);
    int styleIndex(const QString& format, bool bold);
    int formatIndex(const QString& format);
    QByteArray sheetStream(const Sheet& sheet, bool active) const;

    QVector<Sheet> m_sheets;
    int m_current = 0;
    QStringList m_strings;
    QHash<QString, int> m_stringIndex;
    quint32 m_stringUses = 0;
    QVector<Style> m_styles;                 // cell styles, XF 15 onwards
    QVector<QPair<int, QString>> m_formats;  // custom number formats (index >= 164)
};
