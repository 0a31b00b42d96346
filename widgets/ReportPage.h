#pragma once

#include "DbGrid.h"
#include "InBase.h"
#include "PeriodEdit.h"

#include <QList>
#include <QPointer>
#include <QString>

class GridPrinter;
class QAction;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class RecordSet;

// Base of the read-only report pages: an upper group box gbTop "操作区" with the
// period pickers (when the page has a period), the page's filters and the
// buttons btnQuery and btnPrint; a lower group box gbM with the read-only grid
// `grid`, whose popup menu PopupMenu1 offers the column chooser ("设置显示项目",
// when the page stores its columns) and the Excel export ("导出到 Excel"); the
// grid printer `prt` (fitted to the page width, 1 mm margins, the page header,
// lines above the grid such as "   %[v1]"). Enter moves to the next control.
// No query runs until btnQuery is pressed; errors of a query are not caught here
// and reach the application-wide handler.
class ReportPage : public TfrmInBase {
    Q_OBJECT
public:
    QGroupBox* gbTop = nullptr;
    QGroupBox* gbM = nullptr;
    PeriodEdit* edtSDT = nullptr;
    PeriodEdit* edtEDT = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnPrint = nullptr;
    DbGrid* grid = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;      // "设置显示项目"; null on a page without stored columns
    QAction* Excel1 = nullptr;  // "导出到 Excel"
    GridPrinter* prt = nullptr;

    // Closes the page's record sets.
    bool CanClose() override;

    // The column chooser's section, empty when the page stores no columns.
    QString section() const { return m_section; }

public Q_SLOTS:
    virtual void btnQueryClick() = 0;
    // Fills "%[v1]" with the period ("日期：" + start + " 至 " + end, short dates)
    // and opens the printer's preview.
    virtual void btnPrintClick();
    // The column chooser on the page's section and grid.
    void N1Click();
    void Excel1Click();

protected:
    // The page's caption (its window title), its section (empty: no column
    // chooser and no stored columns), the lower box's title and the printed page
    // header. The grid is empty of columns until the page adds them.
    ReportPage(QWidget* parent, const QString& section, const QString& listTitle, const QString& pageHeader);

    // The period pickers with their labels, as the first controls of gbTop.
    void addPeriod(const QDate& start, const QDate& end,
                   const QString& startLabel = QStringLiteral("开始日期"),
                   const QString& endLabel = QStringLiteral("终止日期"));
    // A filter control with its label, after the controls added so far.
    void addFilter(const QString& label, QWidget* control);
    // Ends gbTop with the buttons (captions of btnQuery and btnPrint) and applies
    // the stored column choice of the page's section to the grid's columns as
    // added by then. Call once, after the grid's columns.
    void finishControls(const QString& queryCaption = QStringLiteral("查询"));

    // A column of the grid: field, title, width, display format and footer (a
    // sum in the display format, or a fixed text). A footer shows the footer row.
    DbGridColumn& addColumn(const QString& field, const QString& title, int width,
                            const QString& format = QString(), FooterKind footer = FooterKind::None,
                            const QString& footerText = QString());

    // Record sets that CanClose closes (the grid's own is closed anyway).
    void closeOnExit(RecordSet* rs) { m_closeOnExit.append(rs); }

    // The page's layout: gbTop, then gbM taking the spare room; pages with more
    // boxes add theirs.
    QVBoxLayout* pageLayout = nullptr;

private:
    void addPair(QLabel* label, QWidget* control);

    QString m_section;
    QGridLayout* m_top = nullptr;
    int m_cell = 0;
    QList<QPointer<RecordSet>> m_closeOnExit;
};
