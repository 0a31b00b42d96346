#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// Writes an Excel 97-2003 workbook (BIFF8 in a compound document) with one
// worksheet: text (shared strings, UTF-16), numbers with a number format, bold
// cells, column widths and merged cells. Enough for a report grid, nothing more.
class XlsWriter {
public:
    explicit XlsWriter(const QString& sheetName = QStringLiteral("Sheet1"));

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
        bool isText = true;
        QString text;
        double number = 0.0;
        int xf = 0;
    };
    struct Style {
        int format;  // index of the number format
        bool bold;
        bool operator==(const Style& o) const { return format == o.format && bold == o.bold; }
    };
    struct Merge {
        int r1, c1, r2, c2;
    };

    int styleIndex(const QString& format, bool bold);
    int formatIndex(const QString& format);

    QString m_sheetName;
    QMap<QPair<int, int>, Cell> m_cells;
    QMap<int, int> m_widths;
    QVector<Merge> m_merges;
    QVector<Style> m_styles;              // cell styles, XF 15 onwards
    QVector<QPair<int, QString>> m_formats;  // custom number formats (index >= 164)
};
