/*
 * Fills a checkable list with the titles of Grid's columns each time the dialog is shown, ticking
 * those whose stored flag in Section reads 1. Every applicable change writes all ticks back: the
 * visibility of each non-fixed column and its flag. A press on the list's viewport records the
 * ticks before the click. A click that toggled a tick is then handled by itemChanged, and a click
 * that changed nothing by itemClicked, not both.
 */
#include "TfrmSetup.h"

#include "DbGrid.h"
#include "GridSetup.h"
#include "ListColumns.h"
#include "ShopApplication.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

TfrmSetup::TfrmSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("项目显示设置"));
    resize(420, 320);

    GroupBox1 = new QGroupBox(QStringLiteral("项目列表"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    lstCols = new QListWidget(GroupBox1);
    lstCols->setObjectName(QStringLiteral("lstCols"));
    SetListColumns(lstCols, 2);
    QFont f = lstCols->font();
    f.setBold(true);
    lstCols->setFont(f);
    QPalette pal = lstCols->palette();
    pal.setColor(QPalette::Text, Qt::blue);
    lstCols->setPalette(pal);
    lstCols->viewport()->installEventFilter(this);

    auto* inner = new QVBoxLayout(GroupBox1);
    inner->addWidget(lstCols);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(GroupBox1);

    // A tick changed by the mouse or the keyboard applies at once; a click that
    // changed no tick applies too.
    connect(lstCols, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        // m_filling keeps the list's own setup in FormShow from writing flags back.
        if (!m_filling) {
            lstColsClick();
        }
    });
    connect(lstCols, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        if (!m_filling && checkStates() == m_pressStates) {
            lstColsClick();
        }
    });
}

void TfrmSetup::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (const QScreen* s = screen()) {
        QRect r = frameGeometry();
        // Centres the frame on the available area of the dialog's screen before the list is
        // filled.
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    FormShow();
}

void TfrmSetup::FormShow()
{
    m_filling = true;
    lstCols->clear();
    if (Grid != nullptr) {
        for (int i = 0; i < Grid->columnCount(); ++i) {
            auto* item = new QListWidgetItem(Grid->column(i).title(), lstCols);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Any stored value other than 1 leaves the tick off.
            item->setCheckState(ReadGridColumnFlag(Section, i) == 1 ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_pressStates = checkStates();
    m_filling = false;
}

void TfrmSetup::lstColsClick()
{
    if (Grid == nullptr) {
        return;
    }
    // Stops at the shorter of the list and the grid, so a grid that changed after FormShow is only
    // partly updated.
    for (int i = 0; i < lstCols->count() && i < Grid->columnCount(); ++i) {
        DbGridColumn& col = Grid->column(i);
        // Tag 1 columns keep their visibility and flag whatever the tick says.
        if (col.Tag == 1) {
            continue;
        }
        const bool on = lstCols->item(i)->checkState() == Qt::Checked;
        col.setVisible(on);
        try {
            WriteGridColumnFlag(Section, i, on ? 1 : 0);
        } catch (const std::exception& e) {
            // The columns up to this one are already changed; the rest wait for the next click.
            HandleUncaughtError(e);
            return;
        }
    }
}

QVector<Qt::CheckState> TfrmSetup::checkStates() const
{
    QVector<Qt::CheckState> s;
    for (int i = 0; i < lstCols->count(); ++i) {
        s << lstCols->item(i)->checkState();
    }
    return s;
}

bool TfrmSetup::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == lstCols->viewport() && ev->type() == QEvent::MouseButtonPress) {
        // Taken before the click toggles anything, for the comparison in the itemClicked handler.
        m_pressStates = checkStates();
    }
    return QDialog::eventFilter(obj, ev);
}
