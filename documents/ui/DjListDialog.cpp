/*
 * Builds the grid columns and the shared behaviour of the two bill dialogs. The Add*Columns
 * functions size their columns from sample texts in the grid's font, and NewDjGrid makes the bare
 * read-only grid over a record set. DjListDialog keeps the lines record set following the bills
 * record set through qryM's afterScroll hook and the opener its subclass supplies. It runs
 * FormShow once on first show, sends the keys of watched children through formKey, and closes both
 * record sets in done.
 */
#include "DjListDialog.h"

#include "widgets/DbGrid.h"
#include "widgets/ShopApplication.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include <utility>

namespace {
// Width of a column for the widest text it is meant to show whole, in the grid's font.
int fitting(const DbGrid& grid, const QString& widest)
{
    // The 10 extra pixels leave a margin beside the widest sample text.
    return QFontMetrics(grid.font()).horizontalAdvance(widest) + 10;
}
}  // namespace

void AddDjMasterColumns(DbGrid& grid)
{
    const QString money = QStringLiteral("0.00");
    const int amount = fitting(grid, QStringLiteral("9999999.99"));
    grid.addColumn(QStringLiteral("djdate"), QStringLiteral("单据时间"),
                   fitting(grid, QStringLiteral("2000-00-00 00:00:00")));
    grid.addColumn(QStringLiteral("djno"), QStringLiteral("单据编号"), fitting(grid, QStringLiteral("LS0000000")));
    for (const auto& [field, title] :
         {std::pair{"hjje", "合计金额"}, {"skje", "实收金额"}, {"zlje", "找零"}}) {
        DbGridColumn& c = grid.addColumn(QString::fromLatin1(field), QString::fromUtf8(title), amount);
        c.setDisplayFormat(money);
        c.setFooter(FooterKind::Sum, money);
    }
    grid.addColumn(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 70);
    DbGridColumn& member = grid.addColumn(QStringLiteral("membercode"), QStringLiteral("会员卡号"), 100);
    grid.addColumn(QStringLiteral("score"), QStringLiteral("本单积分"), fitting(grid, QStringLiteral("本单积分")));
    // Every column in view: the card number gives way first.
    grid.setFillColumn(member.index(), 80);
    grid.setFooterVisible(true);
}

void AddDjLineColumns(DbGrid& grid, bool aliased)
{
    const QString money = QStringLiteral("0.00");
    // With aliased set, spname, spmodal and spdw are read from _spname, _spmodal and _spdw; every
    // other field keeps its name.
    const QString prefix = aliased ? QStringLiteral("_") : QString();
    const int price = fitting(grid, QStringLiteral("999999.99"));
    const int title2 = fitting(grid, QStringLiteral("类型"));
    const int title4 = fitting(grid, QStringLiteral("商品单位"));
    grid.addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 80);
    DbGridColumn& name = grid.addColumn(prefix + QStringLiteral("spname"), QStringLiteral("商品名称"), 120);
    grid.addColumn(prefix + QStringLiteral("spmodal"), QStringLiteral("款号"), 64);
    grid.addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 48);
    grid.addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 48);
    grid.addColumn(prefix + QStringLiteral("spdw"), QStringLiteral("商品单位"), title4);
    grid.addColumn(QStringLiteral("sl"), QStringLiteral("数量"), fitting(grid, QStringLiteral("-99999")));
    grid.addColumn(QStringLiteral("price1"), QStringLiteral("原价"), price).setDisplayFormat(money);
    grid.addColumn(QStringLiteral("zkd"), QStringLiteral("折扣"), fitting(grid, QStringLiteral("0.000")))
        .setDisplayFormat(money);
    grid.addColumn(QStringLiteral("price"), QStringLiteral("单价"), price).setDisplayFormat(money);
    grid.addColumn(QStringLiteral("je"), QStringLiteral("金额"), fitting(grid, QStringLiteral("9999999.99")))
        .setDisplayFormat(money);
    grid.addColumn(QStringLiteral("opertype"), QStringLiteral("类型"), title2);
    // Every column in view: the name gives way first.
    grid.setFillColumn(name.index(), 80);
}

DbGrid* NewDjGrid(const QString& name, RecordSet& rs, QWidget* parent)
{
    auto* grid = new DbGrid(parent);
    grid->setObjectName(name);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setDataSet(&rs);
    return grid;
}

DjListDialog::DjListDialog(Connection& conn, LinesOpener openLines, QWidget* parent)
    : TfrmModalBase(parent), qryM(&conn), qryD(&conn), m_conn(&conn), m_openLines(openLines)
{
    // Every scroll of the bills reopens the lines for the new current bill.
    qryM.afterScroll = [this](RecordSet&) { qryMAfterScroll(); };
}

void DjListDialog::watchKeys()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        // Only children that exist at this call are watched, so it belongs at the end of a
        // subclass constructor, as in DjQryBase.
        w->installEventFilter(this);
    }
}

bool DjListDialog::hasCurrent() const
{
    return qryM.isActive() && !qryM.isEmpty();
}

int DjListDialog::currentPid() const
{
    return static_cast<int>(qryM.asInteger(QStringLiteral("pid")));
}

void DjListDialog::chooseCurrent()
{
    if (!hasCurrent()) {
        return;
    }
    FPid = currentPid();
    accept();
}

void DjListDialog::qryMAfterScroll()
{
    // With no bills the lines close, so the lines grid does not keep showing the previous bill's
    // lines.
    if (qryM.isEmpty()) {
        qryD.close();
        return;
    }
    m_openLines(qryD, currentPid());
}

void DjListDialog::showEvent(QShowEvent* ev)
{
    TfrmModalBase::showEvent(ev);
    // m_shown limits FormShow to the first show; later shows keep the results of the last query.
    if (!m_shown) {
        m_shown = true;
        try {
            FormShow();
        } catch (const std::exception& e) {
            // An exception from FormShow is handed to HandleUncaughtError and does not leave
            // showEvent.
            HandleUncaughtError(e);
        }
    }
}

bool DjListDialog::runKey(const QKeyEvent* ev, std::initializer_list<KeyAction> keys)
{
    // The first entry with the pressed key wins; modifiers are not compared here.
    for (const KeyAction& k : keys) {
        if (k.key == ev->key()) {
            k.run();
            return true;
        }
    }
    return false;
}

bool DjListDialog::eventFilter(QObject* obj, QEvent* ev)
{
    // Key presses on watched controls reach formKey before the control does, and a key it uses is
    // swallowed.
    if (ev->type() == QEvent::KeyPress && formKey(static_cast<QKeyEvent*>(ev))) {
        return true;
    }
    return TfrmModalBase::eventFilter(obj, ev);
}

void DjListDialog::keyPressEvent(QKeyEvent* ev)
{
    if (!formKey(ev)) {
        TfrmModalBase::keyPressEvent(ev);
    }
}

void DjListDialog::done(int r)
{
    // Both record sets close on every way out, OK or cancel, once the base has handled the result.
    TfrmModalBase::done(r);
    qryM.close();
    qryD.close();
}
