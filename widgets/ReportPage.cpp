/*
 * Builds the shared frame of the report pages. The constructor lays out the operation box, the
 * read-only grid with its popup menu, and the grid printer. A page then adds its period pickers
 * and filters with addPeriod and addFilter and its columns with addColumn, and it ends with
 * finishControls, which places the buttons and loads the stored column choice. Controls fill four
 * label-and-control pairs per row in the order they are added, so the order of the calls is the
 * order on screen.
 */
#include "ReportPage.h"

#include "DbGrid.h"
#include "EnterMovesFocus.h"
#include "GridPrinter.h"
#include "GridSetup.h"
#include "TfrmSetup.h"
#include "core/RecordSet.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Label and control pairs on one row of gbTop; more go on the next row.
constexpr int kPairsPerRow = 4;
}  // namespace

ReportPage::ReportPage(QWidget* parent, const QString& section, const QString& listTitle,
                       const QString& pageHeader)
    : TfrmInBase(parent), m_section(section)
{
    pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->setSpacing(4);

    gbTop = new QGroupBox(QStringLiteral("操作区"), this);
    gbTop->setObjectName(QStringLiteral("gbTop"));
    m_top = new QGridLayout(gbTop);
    m_top->setContentsMargins(8, 6, 8, 6);
    m_top->setHorizontalSpacing(6);
    m_top->setVerticalSpacing(6);
    pageLayout->addWidget(gbTop);

    gbM = new QGroupBox(listTitle, this);
    gbM->setObjectName(QStringLiteral("gbM"));
    grid = new DbGrid(gbM);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    auto* inner = new QVBoxLayout(gbM);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->addWidget(grid);
    pageLayout->addWidget(gbM, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Without a section the menu has no column chooser, and N1 stays null.
    if (!m_section.isEmpty()) {
        N1 = PopupMenu1->addAction(QStringLiteral("设置显示项目"), this, &ReportPage::N1Click);
        N1->setObjectName(QStringLiteral("N1"));
    }
    Excel1 = PopupMenu1->addAction(QStringLiteral("导出到 Excel"), this, &ReportPage::Excel1Click);
    Excel1->setObjectName(QStringLiteral("Excel1"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup opens at the click, which is mapped to global coordinates through the grid's
    // viewport.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(grid->viewport()->mapToGlobal(pos)); });

    prt = new GridPrinter(grid, this);
    prt->pageHeader = pageHeader;
    prt->marginsMm = QMarginsF(1.0, 1.0, 1.0, 1.0);
    prt->fitToPageWidth = true;
    // btnPrintClick fills this placeholder with the period; on a page that lacks either period
    // picker it is not substituted here.
    prt->textBefore = QStringList{QStringLiteral("   %[v1]")};

    new EnterMovesFocus(this);
}

void ReportPage::addPair(QLabel* label, QWidget* control)
{
    // Each pair takes two grid columns: with m_cell 5 the pair goes to row 1, label in column 2
    // and control in column 3.
    const int row = m_cell / kPairsPerRow;
    const int col = (m_cell % kPairsPerRow) * 2;
    label->setParent(gbTop);
    control->setParent(gbTop);
    // The buddy lets the label's mnemonic move focus to its control.
    label->setBuddy(control);
    m_top->addWidget(label, row, col, Qt::AlignRight | Qt::AlignVCenter);
    m_top->addWidget(control, row, col + 1);
    ++m_cell;
}

void ReportPage::addPeriod(const QDate& start, const QDate& end, const QString& startLabel,
                           const QString& endLabel)
{
    edtSDT = new PeriodEdit(PeriodEdit::End::Start, gbTop);
    edtSDT->setObjectName(QStringLiteral("edtSDT"));
    edtSDT->setDate(start);
    edtEDT = new PeriodEdit(PeriodEdit::End::Finish, gbTop);
    edtEDT->setObjectName(QStringLiteral("edtEDT"));
    edtEDT->setDate(end);
    addPair(new QLabel(startLabel), edtSDT);
    addPair(new QLabel(endLabel), edtEDT);
}

void ReportPage::addFilter(const QString& label, QWidget* control)
{
    // A filter is at least 110 pixels wide, or wider if the control already asks for more.
    control->setMinimumWidth(qMax(control->minimumWidth(), 110));
    addPair(new QLabel(label), control);
}

void ReportPage::finishControls(const QString& queryCaption)
{
    btnQuery = new QPushButton(queryCaption, gbTop);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnPrint = new QPushButton(QStringLiteral("打印"), gbTop);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    connect(btnQuery, &QPushButton::clicked, this, &ReportPage::btnQueryClick);
    connect(btnPrint, &QPushButton::clicked, this, &ReportPage::btnPrintClick);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(btnQuery);
    buttons->addWidget(btnPrint);
    buttons->addStretch(1);
    // The buttons take the next free cell and span to the last pair column: with m_cell 3 they sit
    // at row 0, column 6, spanning 8 - 6 = 2 columns.
    const int row = m_cell / kPairsPerRow;
    const int col = (m_cell % kPairsPerRow) * 2;
    m_top->addLayout(buttons, row, col, 1, kPairsPerRow * 2 - col);
    // Column 8 lies past every pair and takes the spare width, so the pairs keep their size when
    // the page widens.
    m_top->setColumnStretch(kPairsPerRow * 2, 1);

    if (!m_section.isEmpty()) {
        LoadGridColumns(m_section, grid);
    }
    // Figures show whole beside the navigation bar; names and other texts give
    // way and show the rest in their tooltip.
    grid->setFiguresWhole(grid->ellipsisWidth());
}

DbGridColumn& ReportPage::addColumn(const QString& field, const QString& title, int width,
                                    const QString& format, FooterKind footer, const QString& footerText)
{
    DbGridColumn& col = grid->addColumn(field, title, width);
    if (!format.isEmpty()) {
        col.setDisplayFormat(format);
    }
    // A text footer shows footerText; a computed footer is given the column's display format, so a
    // sum shows the way the figures do.
    if (footer == FooterKind::Text) {
        col.setFooter(footer, footerText);
    } else if (footer != FooterKind::None) {
        col.setFooter(footer, format);
    }
    if (footer != FooterKind::None) {
        grid->setFooterVisible(true);
    }
    return col;
}

bool ReportPage::CanClose()
{
    if (grid->dataSet() != nullptr) {
        grid->dataSet()->close();
    }
    // A QPointer turns null once its record set is destroyed, so sets that were deleted earlier
    // are skipped.
    for (const QPointer<RecordSet>& rs : m_closeOnExit) {
        if (rs != nullptr) {
            rs->close();
        }
    }
    return true;
}

void ReportPage::btnPrintClick()
{
    // The placeholder is set only when both period pickers exist.
    if (edtSDT != nullptr && edtEDT != nullptr) {
        prt->setSubstitute(QStringLiteral("%[v1]"), QStringLiteral("日期：") + shortDateText(edtSDT->date()) +
                                                        QStringLiteral(" 至 ") +
                                                        shortDateText(edtEDT->date()));
    }
    prt->preview(this);
}

void ReportPage::N1Click()
{
    TfrmSetup dlg(this);
    dlg.Section = m_section;
    dlg.Grid = grid;
    dlg.exec();
}

void ReportPage::Excel1Click()
{
    ExportGridToExcel(grid);
}
