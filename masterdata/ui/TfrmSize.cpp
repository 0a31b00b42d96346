/*
 * Maintains sizes and size groups on two tabs. The first page is the code-and-name list from
 * TfrmCodeNameList over the sizes table, with SizeInUse guarding deletions. The second page shows
 * tmp, which SizeGroupCopy fills with one row per group showing its sizes' names; that page's
 * controls are made on the first visit. Adding or adjusting a group opens TfrmSelSizeList with
 * tick boxes and writes through the size-group routines, then refreshes tmp and moves back to the
 * group.
 */
#include "TfrmSize.h"

#include "TfrmSelSizeList.h"

#include "core/DbProc.h"
#include "core/MainDM.h"
#include "masterdata/SizeGroups.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"
#include "widgets/Prompter.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Two screens of the page's grids.
constexpr int kScreenRows = 40;
}  // namespace

TfrmSize::TfrmSize(QWidget* parent)
    : TfrmCodeNameList(parent, QStringLiteral("尺码设置"),
                       {QStringLiteral("sizes"), QStringLiteral("sizeno"), QStringLiteral("sizename"),
                        QStringLiteral("尺码编码"), QStringLiteral("尺码名称"), &SizeInUse})
{
    setObjectName(QStringLiteral("frmSize"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(makeTitlePanel(this, QStringLiteral("尺码、尺码组设置")));
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    lay->addWidget(tabs, 1);

    auto* page1 = new QWidget;
    auto* l1 = new QVBoxLayout(page1);
    // The sizes are read a screen's worth at a time; an edit reads them all first.
    m_qry->setFetchOnDemand(kScreenRows);
    l1->addWidget(makeToolBar(page1));
    l1->addWidget(makeGrid(page1, QStringLiteral("grid")), 1);
    tabs->addTab(page1, QStringLiteral("尺码设置"));

    // The group page's widgets are built when the page is first turned to: the
    // form opens on the sizes, and the groups are read at once all the same.
    m_page2 = new QWidget;
    tabs->addTab(m_page2, QStringLiteral("尺码组设置"));
    // tmp has no connection of its own; it holds only what m_groups copies into it on each
    // refresh.
    tmp = new RecordSet(nullptr, this);
    m_groups = std::make_unique<SizeGroupCopy>(*tmp);
    // This handler runs every time the group page is entered, so buildGroupPage has to guard
    // itself.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (tabs->widget(index) == m_page2) {
            buildGroupPage();
        }
    });

    // A size's new name shows in the groups at once.
    m_qry->afterPost = [this](RecordSet&) { RefreshGroups(); };
    // The size list reads its rows as they are shown: the groups take their
    // names from a read of the codes and names alone.
    m_groups->refresh(dmMain->conn);
    tabs->setCurrentIndex(0);
    resize(900, 560);
}

void TfrmSize::buildGroupPage()
{
    // grid2 is set only in this method, so a non-null grid2 means the page is already built.
    if (grid2 != nullptr) {
        return;
    }
    auto* l2 = new QVBoxLayout(m_page2);
    auto* bar = new QHBoxLayout;
    auto make = [this, bar](const char* name, const QString& text) {
        auto* b = new QPushButton(text, m_page2);
        b->setObjectName(QString::fromLatin1(name));
        // Without auto-default, pressing Enter in the dialog does not press the focused button.
        b->setAutoDefault(false);
        b->setMinimumWidth(64);
        bar->addWidget(b);
        return b;
    };
    btnAppend2 = make("btnAppend2", QStringLiteral("添加"));
    btnMdy2 = make("btnMdy2", QStringLiteral("调整"));
    btnDel2 = make("btnDel2", QStringLiteral("删除"));
    btnClose2 = make("btnClose2", QStringLiteral("退出"));
    bar->addStretch();
    l2->addLayout(bar);
    grid2 = new DbGrid(m_page2);
    grid2->setObjectName(QStringLiteral("grid2"));
    grid2->setReadOnly(true);
    grid2->setRowSelect(true);
    grid2->addColumn(QStringLiteral("pid"), QStringLiteral("序号"), 60);
    // Adds one column per group position: with 20 positions, n1 to n20 follow pid, 21 columns in
    // all.
    for (int i = 1; i <= SizeGroupPositions; ++i) {
        grid2->addColumn(QStringLiteral("n%1").arg(i), QString::number(i), 60);
    }
    for (int i = 0; i < grid2->columnCount(); ++i) {
        grid2->column(i).setTitleAlignment(Qt::AlignCenter);
    }
    grid2->setDataSet(tmp);
    l2->addWidget(grid2, 1);

    connect(btnAppend2, &QPushButton::clicked, this, [this] { runListAction([this] { AddGroup(); }); });
    connect(btnMdy2, &QPushButton::clicked, this, [this] { runListAction([this] { AdjustGroup(); }); });
    connect(grid2, &QAbstractItemView::doubleClicked, this, [this] { runListAction([this] { AdjustGroup(); }); });
    connect(btnDel2, &QPushButton::clicked, this, [this] { runListAction([this] { DeleteGroup(); }); });
    connect(btnClose2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSize::RefreshGroups()
{
    m_groups->refresh(dmMain->conn);
}

void TfrmSize::AddGroup()
{
    TfrmSelSizeList dlg(this);
    dlg.setMultiSelect(true);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    // The new group's pid is kept so the refreshed grid can move back onto it.
    const int pid = AddSizeGroup(dmMain->conn, dlg.ticked());
    RefreshGroups();
    tmp->locate(QStringLiteral("pid"), pid);
}

void TfrmSize::AdjustGroup()
{
    if (tmp->isEmpty()) {
        return;
    }
    // The pid is read before the dialog opens, both to pre-tick the group's current sizes and to
    // find its row again after the refresh.
    const int pid = static_cast<int>(tmp->asInteger(QStringLiteral("pid")));
    TfrmSelSizeList dlg(this);
    dlg.setMultiSelect(true);
    dlg.tv->setTickedCodes(sizeGroupCodes(dmMain->conn, pid));
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    SetSizeGroup(dmMain->conn, pid, dlg.ticked());
    RefreshGroups();
    tmp->locate(QStringLiteral("pid"), pid);
}

void TfrmSize::DeleteGroup()
{
    if (tmp->isEmpty()) {
        return;
    }
    const int pid = static_cast<int>(tmp->asInteger(QStringLiteral("pid")));
    if (!AskYesNo(QStringLiteral("确认要删除尺码组吗？"))) {
        return;
    }
    // No relocation follows, since the deleted group has no row to return to.
    DeleteSizeGroup(dmMain->conn, pid);
    RefreshGroups();
}
