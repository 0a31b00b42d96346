#pragma once

#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class DbGrid;
class QPainter;
class QPrinter;
class QWidget;

// Prints a grid as shown (visible columns, titles, every row, the footer row)
// under a page heading and, on the first page, text lines above the grid whose
// placeholders such as "%[v1]" are replaced when printing.
class GridPrinter : public QObject {
    Q_OBJECT
public:
    explicit GridPrinter(DbGrid* grid = nullptr, QObject* parent = nullptr);

    void setGrid(DbGrid* grid) { m_grid = grid; }
    DbGrid* grid() const { return m_grid; }

    // Printed centred in bold at the top of every page.
    QString pageHeader;
    int pageHeaderPixelSize = 21;
    QString pageHeaderFont = QStringLiteral("宋体");
    // Lines above the grid on the first page, e.g. "   %[v1]".
    QStringList textBefore;
    double textBeforePointSize = 11.0;
    QString textBeforeFont = QStringLiteral("宋体");
    // Page margins in millimetres.
    QMarginsF marginsMm{1.0, 1.0, 1.0, 1.0};
    // Shrinks the grid to the page width when it is wider.
    bool fitToPageWidth = true;

    // Placeholder and its value, e.g. ("%[v1]", "日期：2024-01-01 至 2024-01-31").
    void setSubstitute(const QString& placeholder, const QString& value);
    void clearSubstitutes() { m_subst.clear(); }
    // A line with every placeholder replaced.
    QString substituted(const QString& line) const;

    // Opens the preview (through the print seam); printing starts from there.
    void preview(QWidget* parent = nullptr);
    // Prints every page on the printer.
    void print(QPrinter& printer) const;

private:
    QPointer<DbGrid> m_grid;
    QList<QPair<QString, QString>> m_subst;
};
