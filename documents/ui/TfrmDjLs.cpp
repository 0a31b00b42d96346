/*
 * A retail sales screen: the operator enters goods codes into an input box, the bill's lines show
 * in a grid, and a column of function buttons runs checkout, member, delete and per-line
 * functions. All bill data lives in the `bill` member; the form only reads it (`qryM`, `qryD`,
 * `member`) and repaints when its `totalsChanged`, `memberChanged` and `billStarted` signals fire.
 * The function buttons are read from the `menus2` table on the first showing, and `FFuncItems` is
 * filled in the same order, so a button's index is also its item's index. Every key aimed at the
 * form first passes through an application-wide event filter that handles row moves, paging and
 * hotkeys. That filter also places the hint label and the input box when their panels resize.
 */
#include "TfrmDjLs.h"

#include "core/DateTimeText.h"
#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/MyFun.h"
#include "documents/ui/InputLook.h"
#include "documents/ui/LineFunctions.h"
#include "documents/ui/RetailCheckOut.h"
#include "documents/ui/RetailHeld.h"
#include "masterdata/ui/TfrmSelGoods.h"
#include "masterdata/ui/TfrmSelMember.h"
#include "widgets/ButtonList.h"
#include "widgets/DbGrid.h"
#include "widgets/FitLabel.h"
#include "widgets/MainShell.h"
#include "widgets/PickEdit.h"
#include "widgets/Prompter.h"
#include "widgets/SizePanel.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("前台销售");
const QString kHint = QStringLiteral("输入商品编码、名称、款号、简码、条码，回车确认或选择；F1获取焦点；↓");
const Qt::Alignment kTitleAlign = Qt::AlignHCenter | Qt::AlignTop;
const QColor kDiscountColor(0x00, 0x80, 0x00);
const QColor kNegativeColor(0xFF, 0x00, 0x00);
// Used three times: as the input box's width, as the tip text's indent (so the text starts just
// right of the box), and in the resize handler that places the box.
constexpr int kInputWidth = 320;
constexpr int kButtonHeight = 32;
const QPoint kCaptionPos(3, 8);

// Copies the form font and changes only its pixel size and weight, so the family stays the same as
// the rest of the form.
QFont bigBold(int pixels)
{
    QFont f = formFont();
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

// ClickFocus keeps these display-only boxes out of the Tab order, so focus does not leave the
// goods input by the keyboard.
QLineEdit* readOnlyEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// The grid does not follow the lines while a function walks through all of
// them; it is rebuilt once at the end.
struct GridUpdate {
    // Each beginUpdate is paired with exactly one endUpdate by scope. The destructor also runs
    // when a `Refused` exception leaves the scope in DoFuncCode, so the grid is never left
    // suspended. Copying is deleted so that endUpdate cannot run twice.
    explicit GridUpdate(DbGrid* g) : grid(g) { grid->beginUpdate(); }
    ~GridUpdate() { grid->endUpdate(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;
    DbGrid* grid;
};

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}
}  // namespace

// `bill` is built on the main connection. The controls must exist before the signals are
// connected, because the slots write into them.
TfrmDjLs::TfrmDjLs(QWidget* parent) : TfrmInBase(parent), bill(dmMain->conn, this)
{
    setObjectName(QStringLiteral("TfrmDjLs"));
    CreateControls();

    connect(&bill, &RetailBill::totalsChanged, this, &TfrmDjLs::UpdateTotals);
    connect(&bill, &RetailBill::memberChanged, this, &TfrmDjLs::ShowMember);
    // However a new bill starts (cleared, after a sale, after holding), the
    // operator types into the goods input next.
    connect(&bill, &RetailBill::billStarted, this, [this]() {
        ShowBillInfo();
        edtInput->setFocus();
    });
    // The clicked button's index is used directly as an index into FFuncItems; this relies on
    // LoadFuncButtons adding both in the same order.
    connect(menu, &ButtonList::itemClicked, this, &TfrmDjLs::DoFuncItem);

    // The form sees every key before the control that has the focus (and the
    // focus and size changes of its own controls) through the application.
    qApp->installEventFilter(this);
}

TfrmDjLs::~TfrmDjLs()
{
    // Removes the application-wide filter installed in the constructor, so eventFilter is not
    // called while the form's members are being torn down.
    qApp->removeEventFilter(this);
}

// ---------------------------------------------------------------- controls

void TfrmDjLs::CreateControls()
{
    // Two columns: the title spans both; column 0 holds the tip line, the grid and the info boxes;
    // column 1 holds the button list beside those three rows.
    auto* root = new QGridLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setHorizontalSpacing(6);
    root->setVerticalSpacing(4);

    pnlTitle = new QLabel(kTitle, this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setFont(bigBold(26));
    pnlTitle->setFixedHeight(64);
    pnlTitle->setFrameShape(QFrame::Panel);
    pnlTitle->setFrameShadow(QFrame::Raised);
    // The title stands in the upper part, the hint line under it.
    pnlTitle->setAlignment(kTitleAlign);
    pnlTitle->setMargin(4);
    // The hint label is a child of the title panel with no layout; eventFilter moves it to the
    // panel's bottom on every resize.
    Label3 = new QLabel(kHint, pnlTitle);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(formFont());
    setTextColor(Label3, QColor(0x00, 0x00, 0x80));
    root->addWidget(pnlTitle, 0, 0, 1, 2);

    // After a checkout the line holds due, paid and change; a narrow window
    // shrinks its font rather than growing to fit it.
    auto* tip = new FitLabel(this);
    tip->setMinimumScale(0.6);
    pnlTip = tip;
    pnlTip->setObjectName(QStringLiteral("pnlTip"));
    pnlTip->setFont(bigBold(20));
    pnlTip->setFixedHeight(46);
    pnlTip->setFrameShape(QFrame::Panel);
    pnlTip->setFrameShadow(QFrame::Sunken);
    pnlTip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The text of the tip line follows the input box.
    pnlTip->setIndent(kInputWidth + 10);
    // The input box sits inside the tip panel without a layout and is placed by eventFilter on
    // resize. Pressing Return or clicking its pick button both lead to goods entry.
    edtInput = new PickEdit(pnlTip);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setFont(bigBold(18));
    edtInput->onPick = [this]() { edtInputButtonClick(); };
    connect(edtInput, &QLineEdit::returnPressed, this, &TfrmDjLs::InputEntered);
    root->addWidget(pnlTip, 1, 0);

    root->addWidget(CreateGrid(), 2, 0);
    root->addWidget(CreateInfoBoxes(), 3, 0);

    menu = new ButtonList(this);
    menu->setObjectName(QStringLiteral("menu"));
    menu->setFixedWidth(150);
    menu->btnPageUp->setText(QStringLiteral("上页(Page  Up )"));
    menu->btnPageDown->setText(QStringLiteral("下页(Page Down)"));
    root->addWidget(menu, 1, 1, 3, 1);

    // Only the grid row and the left column grow with the window; the title, tip line, info boxes
    // and the menu's width stay fixed.
    root->setRowStretch(2, 1);
    root->setColumnStretch(0, 1);
}

QWidget* TfrmDjLs::CreateGrid()
{
    grid = new DbGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setRowHeight(25);
    grid->setFooterVisible(true);

    // An empty format string leaves the column unformatted; only the price and amount columns show
    // two decimals.
    struct Col {
        const char* field;
        const char16_t* title;
        int width;
        const char* format;
    };
    // Widths in the grid's font, as the texts share the room left by the figures
    // (see below): a quantity as large as the inputs take, a price below a
    // million.
    const QFontMetrics fm(grid->font());
    const int money = fm.horizontalAdvance(QStringLiteral("999999.99")) + 10;
    // The amount's footer holds the bill's total.
    const int total = fm.horizontalAdvance(QStringLiteral("9999999.99")) + 10;
    const int qty = fm.horizontalAdvance(QStringLiteral("-99999")) + 10;
    // `title4` fits a four-character header and `title2` a two-character one, so those columns are
    // only as wide as their titles.
    const int title4 = fm.horizontalAdvance(QStringLiteral("当前库存")) + 10;
    const int title2 = fm.horizontalAdvance(QStringLiteral("类型")) + 10;
    const Col cols[] = {
        {"opertype", u"类型", title2, ""},   {"spno", u"商品编码", 80, ""},       {"_spname", u"商品名称", 150, ""},
        {"_spmodal", u"款号", 64, ""},       {"_colorname", u"颜色", 48, ""},      {"_sizename", u"尺码", 48, ""},
        {"_spdw", u"商品单位", title4, ""},  {"sl", u"数量", qty, ""},             {"price1", u"原价", money, "0.00"},
        {"zkd", u"折扣", title2, ""},        {"price", u"单价", money, "0.00"},    {"je", u"金额", total, "0.00"},
        {"_kc", u"当前库存", title4, ""},    {"_je1", u"原价金额", 80, ""},        {"_zscore", u"商品积分", 70, ""},
    };
    for (const Col& c : cols) {
        DbGridColumn& col =
            grid->addColumn(QString::fromLatin1(c.field), QString::fromUtf16(c.title), c.width);
        col.setDisplayFormat(QString::fromLatin1(c.format));
    }
    // At 1024 x 768 every column is in view, the navigation bar opened again by
    // hand included: the figures show whole and the texts give way.
    grid->setFiguresWhole(grid->ellipsisWidth());
    // The quantity and amount footers sum the whole bill; the amount footer gets the same
    // two-decimal format as its cells.
    grid->columnByField(QStringLiteral("sl"))->setFooter(FooterKind::Sum);
    DbGridColumn* je = grid->columnByField(QStringLiteral("je"));
    je->setFooter(FooterKind::Sum);
    je->setFooterFormat(QStringLiteral("0.00"));
    grid->columnByField(QStringLiteral("_kc"))->color = QColor(0xE4, 0xE4, 0xE4);
    // These two columns are never shown but still carry sum footers.
    for (const char* hidden : {"_je1", "_zscore"}) {
        DbGridColumn* col = grid->columnByField(QString::fromLatin1(hidden));
        col->setFooter(FooterKind::Sum);
        col->setVisible(false);
    }

    // Discounted lines in green, returns (negative quantities) in red.
    grid->onDrawCell = [this](int row, const DbGridColumn&, CellStyle& style) {
        const double sl = bill.qryD.valueAt(row, QStringLiteral("sl")).toDouble();
        const double zkd = bill.qryD.valueAt(row, QStringLiteral("zkd")).toDouble();
        if (sl < 0) {
            style.font = kNegativeColor;
        } else if (zkd < 1) {
            style.font = kDiscountColor;
        }
    };
    // The data set is bound only after every column and footer is configured.
    grid->setDataSet(&bill.qryD);
    return grid;
}

QWidget* TfrmDjLs::CreateInfoBoxes()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);

    gbDj = new QGroupBox(QStringLiteral("单据信息"), box);
    gbDj->setObjectName(QStringLiteral("gbDj"));
    auto* dj = new QGridLayout(gbDj);
    edtDjNo = readOnlyEdit(QStringLiteral("edtDjNo"), gbDj);
    DBEdit1 = readOnlyEdit(QStringLiteral("DBEdit1"), gbDj);
    dj->addWidget(new QLabel(QStringLiteral("单号"), gbDj), 0, 0);
    dj->addWidget(edtDjNo, 0, 1);
    dj->addWidget(new QLabel(QStringLiteral("日期"), gbDj), 1, 0);
    dj->addWidget(DBEdit1, 1, 1);
    // The bill box and the member box share the row in a 2 : 3 ratio.
    row->addWidget(gbDj, 2);

    gbMember = new QGroupBox(QStringLiteral("会员信息"), box);
    gbMember->setObjectName(QStringLiteral("gbMember"));
    auto* m = new QGridLayout(gbMember);
    edtMCode = readOnlyEdit(QStringLiteral("edtMCode"), gbMember);
    edtMName = readOnlyEdit(QStringLiteral("edtMName"), gbMember);
    edtMType = readOnlyEdit(QStringLiteral("edtMType"), gbMember);
    edtMScore = readOnlyEdit(QStringLiteral("edtMScore"), gbMember);
    m->addWidget(new QLabel(QStringLiteral("卡号"), gbMember), 0, 0);
    m->addWidget(edtMCode, 0, 1);
    m->addWidget(new QLabel(QStringLiteral("名称"), gbMember), 0, 2);
    m->addWidget(edtMName, 0, 3);
    m->addWidget(new QLabel(QStringLiteral("类型"), gbMember), 1, 0);
    m->addWidget(edtMType, 1, 1);
    m->addWidget(new QLabel(QStringLiteral("积分"), gbMember), 1, 2);
    m->addWidget(edtMScore, 1, 3);
    row->addWidget(gbMember, 3);
    return box;
}

// ---------------------------------------------------------------- opening and closing

void TfrmDjLs::showEvent(QShowEvent* e)
{
    // The base class is called first, whether or not this is the first showing.
    TfrmInBase::showEvent(e);
    // Only the first showing starts the screen: coming back to its page keeps
    // the bill that is being entered.
    if (m_shown) {
        return;
    }
    m_shown = true;
    // The buttons are loaded before the first bill starts. The side panel folded here is unfolded
    // again in CanClose.
    LoadFuncButtons();
    NewDj();
    if (MainShell* shell = mainShell(); shell != nullptr && shell->shellSidePanel() != nullptr) {
        shell->shellSidePanel()->setFolded(true);
    }
}

// Always allows closing; its only side effect is to restore the shell's side panel that showEvent
// folded.
bool TfrmDjLs::CanClose()
{
    // An unfinished bill is dropped without a question.
    if (MainShell* shell = mainShell(); shell != nullptr && shell->shellSidePanel() != nullptr) {
        shell->shellSidePanel()->setFolded(false);
    }
    return true;
}

// Rebuilds the function buttons from scratch, so calling it again does not duplicate items. Both
// `menuid` parameters take the form's Tag(). Rows with a nonzero `flag` are skipped, and the rest
// come in `funcid` order.
void TfrmDjLs::LoadFuncButtons()
{
    menu->clear();
    FFuncItems.clear();
    QString sql =
        QStringLiteral("select funcid, funcname, funccode, hotkey, flag from menus2 where menuid = :menuid");
    Params params{{QStringLiteral(":menuid"), Tag()}};
    // For any operator other than "001", only the functions that `rolelist2` lists for that
    // operator under this menu are loaded.
    if (OperNo != QLatin1String("001")) {
        sql += QStringLiteral(
            " and funcid in (select funcid from rolelist2 where menuid = :rmenuid and operno = :operno)");
        params.push_back({QStringLiteral(":rmenuid"), Tag()});
        params.push_back({QStringLiteral(":operno"), OperNo});
    }
    sql += QStringLiteral(" order by funcid");
    Query q(bill.connection());
    q.exec(sql, params);
    while (q.next()) {
        if (VarToIntDef(q.value(QStringLiteral("flag"))) != 0) {
            continue;
        }
        TFuncItemObject item;
        item.caption = q.str(QStringLiteral("funcname"));
        item.code = q.str(QStringLiteral("funccode"));
        item.vkey = KeyNameToVK(q.str(QStringLiteral("hotkey")));
        item.shift = 0;  // the screen's hotkeys look at the key only
        FFuncItems.append(item);
        menu->addItem(item.caption, kButtonHeight, kCaptionPos);
    }
    q.close();
}

// ---------------------------------------------------------------- the bill

void TfrmDjLs::NewDj()
{
    bill.NewDj();
}

// Undoes what ShowSaleResult set: the red colours and the right-aligned title. So the first change
// to the bill after a sale restores the normal look.
void TfrmDjLs::UpdateTotals()
{
    setTextColor(pnlTip, palette().color(QPalette::WindowText));
    pnlTip->setText(bill.tipText());
    setTextColor(pnlTitle, palette().color(QPalette::WindowText));
    pnlTitle->setAlignment(kTitleAlign);
    pnlTitle->setText(kTitle);
    // The bill's date follows its first line.
    ShowBillInfo();
}

// The tip always turns red. The title changes only when the checkout supplied one; otherwise it
// keeps its current text.
void TfrmDjLs::ShowSaleResult(const QString& tip, bool titleSet, const QString& title)
{
    setTextColor(pnlTip, Qt::red);
    pnlTip->setText(tip);
    if (titleSet) {
        setTextColor(pnlTitle, Qt::red);
        pnlTitle->setAlignment(Qt::AlignRight | Qt::AlignTop);
        pnlTitle->setText(title);
    }
}

void TfrmDjLs::ShowBillInfo()
{
    // With no active or non-empty master query, both fields are cleared rather than left showing
    // the previous bill.
    if (!bill.qryM.isActive() || bill.qryM.isEmpty()) {
        edtDjNo->clear();
        DBEdit1->clear();
        return;
    }
    edtDjNo->setText(bill.qryM.asString(QStringLiteral("djno")));
    // The stored date is converted to a date-time and back to text, so the field shows it in
    // DateTimeText's format.
    DBEdit1->setText(
        DateTimeText::fromDateTime(DateTimeText::toDateTime(bill.qryM.value(QStringLiteral("djdate")))));
}

void TfrmDjLs::ShowMember()
{
    const BillMember& m = bill.member;
    edtMCode->setText(m.code);
    edtMName->setText(m.name);
    edtMType->setText(m.typeName);
    // With no member card the score box stays empty instead of showing a formatted zero.
    edtMScore->setText(m.code.isEmpty() ? QString() : FormatFloatText(m.score, QString()));
}

// ---------------------------------------------------------------- goods entry

void TfrmDjLs::InputEntered()
{
    // Pressing Return on an empty box opens the goods picker, just as the pick button does.
    const QString text = edtInput->text();
    if (text.isEmpty()) {
        edtInputButtonClick();
        return;
    }
    // Whatever the outcome, the box is ready for the next code.
    struct Clear {
        // The QPointer skips the clear if the box has been destroyed while a modal picker was
        // open. The destructor also runs when AddGoods throws.
        QPointer<PickEdit> e;
        ~Clear()
        {
            if (e) {
                e->clear();
            }
        }
    } clearAfter{edtInput};
    QString spno;
    // FindGoods returns a match count. A count of 0 reports the goods as missing; 1 adds `spno`
    // directly; 2 or more opens the picker pre-filled with the typed text to choose among them.
    const int found = FindGoods(bill.connection(), text, spno);
    if (found == 0) {
        ShowInfo(QStringLiteral("商品不存在"));
    } else if (found == 1) {
        bill.AddGoods(spno);
    } else {
        AddGoodsFromPicker(text, true);
    }
}

void TfrmDjLs::edtInputButtonClick()
{
    AddGoodsFromPicker(QString(), false);
}

// A cancelled dialog, or one accepted with an empty SpNo, adds nothing.
void TfrmDjLs::AddGoodsFromPicker(const QString& search, bool preset)
{
    TfrmSelGoods dlg(this);
    if (preset) {
        dlg.edt->setText(search);
    }
    if (dlg.exec() == QDialog::Accepted && !dlg.SpNo.isEmpty()) {
        bill.AddGoods(dlg.SpNo);
    }
}

// ---------------------------------------------------------------- member

bool TfrmDjLs::SelectMember()
{
    // If a member is already on the bill, the operator must agree to remove it first. The member
    // is cleared and the lines go back to retail pricing before the picker opens. So cancelling
    // the picker afterwards leaves the bill with no member, and the method returns false.
    if (!bill.qryM.asString(QStringLiteral("membercode")).isEmpty()) {
        if (!AskYesNo(QStringLiteral("本单已选择会员，是否清除？"))) {
            return false;
        }
        bill.ClearMember();
        // This suspension ends at the closing brace, so the grid is redrawn before the member
        // dialog appears.
        GridUpdate suspended(grid);
        bill.ResetLinesToRetail();
    }
    TfrmSelMember dlg(this);
    if (dlg.exec() != QDialog::Accepted) {
        return false;
    }
    BillMember m;
    m.code = dlg.MemberCode;
    m.name = dlg.MemberName;
    m.typeName = dlg.TypeName;
    m.score = dlg.Score;
    // The grid stays suspended while SetMember reprices the lines for the member's type.
    GridUpdate suspended(grid);
    bill.SetMember(m, dlg.TypeNo);
    return true;
}

// ---------------------------------------------------------------- functions

int TfrmDjLs::FindFuncByKey(int vkey) const
{
    // With duplicate hotkeys the first loaded item wins; -1 means no item uses the key.
    for (int i = 0; i < FFuncItems.size(); ++i) {
        if (FFuncItems[i].vkey == vkey) {
            return i;
        }
    }
    return -1;
}

void TfrmDjLs::DoFuncItem(int index)
{
    if (index < 0 || index >= FFuncItems.size()) {
        return;
    }
    DoFuncCode(FFuncItems[index].code);
}

void TfrmDjLs::DoFuncCode(const QString& code)
{
    // Only `Refused` is caught and shown as a message; any other exception leaves this method.
    try {
        if (code == QLatin1String("SAVE")) {
            // SelectMember is passed to CheckOut as a callback, so checkout can ask for a member.
            // The result is shown only when the bill was saved.
            const CheckOutResult r = CheckOut(bill, this, [this]() { return SelectMember(); });
            if (r.saved) {
                ShowSaleResult(r.tipText, r.titleSet, r.titleText);
            }
        } else if (code == QLatin1String("CLEAR")) {
            NewDj();
        } else if (code == QLatin1String("VIP")) {
            SelectMember();
        } else if (code == QLatin1String("DEL")) {
            bill.DeleteLine();
        } else if (code == QLatin1String("UP")) {
            UpFunction(bill, this);
        } else if (code == QLatin1String("PRT")) {
            PrtFunction(bill, this);
        } else {
            // ZK, SL, DIS, PRICE, BACK and FREE; any other code does nothing.
            GridUpdate suspended(grid);
            RunLineFunction(code, bill, this);
        }
    } catch (const Refused& r) {
        ShowInfo(r.text());
    }
}

// ---------------------------------------------------------------- keys and look

bool TfrmDjLs::FormKeyDown(QKeyEvent* e)
{
    // Returning true swallows the key; returning false lets it go on to the focused control.
    switch (e->key()) {
        case Qt::Key_Up:
            // The arrows move the current detail row even while the input box has focus. They are
            // swallowed even with no active query, so they never move the cursor in the box.
            if (bill.qryD.isActive()) {
                bill.qryD.prior();
            }
            return true;
        case Qt::Key_Down:
            if (bill.qryD.isActive()) {
                bill.qryD.next();
            }
            return true;
        case Qt::Key_PageUp:
            if (menu->btnPageUp->isEnabled()) {
                menu->pageUp();
            }
            return true;
        case Qt::Key_PageDown:
            if (menu->btnPageDown->isEnabled()) {
                menu->pageDown();
            }
            return true;
        // Returning false lets F1 reach the control after focusing the input box.
        case Qt::Key_F1:
            // Before the hotkeys: a button with the hotkey F1 never fires by its key.
            edtInput->setFocus();
            return false;
        default:
            break;
    }
    // The key alone decides; Shift, Alt and Ctrl are not looked at.
    const int vkey = QtKeyToVK(e->key(), e->modifiers());
    if (vkey != 0) {
        const int index = FindFuncByKey(vkey);
        if (index >= 0) {
            DoFuncItem(index);
            return true;
        }
    }
    // The hotkey characters never reach the input box or the grid.
    const QString text = e->text();
    // Any other single character that IsHotkeyChar accepts is swallowed; everything else is typed
    // normally.
    return text.size() == 1 && IsHotkeyChar(text.at(0));
}

bool TfrmDjLs::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
        case QEvent::KeyPress: {
            auto* w = qobject_cast<QWidget*>(watched);
            // Only keys for this form or a widget inside it are handled. QWidget::isAncestorOf
            // stops at window boundaries, so keys typed in the goods and member pickers pass
            // untouched.
            if (w != nullptr && (w == this || isAncestorOf(w))) {
                return FormKeyDown(static_cast<QKeyEvent*>(e));
            }
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched == edtInput) {
                // Lets the input box's look follow whether it has focus.
                setInputFocused(edtInput, e->type() == QEvent::FocusIn);
            }
            break;
        case QEvent::Resize:
            if (watched == pnlTitle) {
                // Keeps the hint at the title panel's bottom edge: at the fixed height of 64 it
                // sits at y = 40 and is 20 high, 10 px in from each side.
                Label3->setGeometry(10, pnlTitle->height() - 24, pnlTitle->width() - 20, 20);
            } else if (watched == pnlTip) {
                const int h = pnlTip->height() - 10;
                // The box keeps a 5 px margin inside the tip panel: with the fixed height of 46 it
                // is 36 high and kInputWidth wide.
                edtInput->setGeometry(5, 5, kInputWidth, h);
            }
            break;
        default:
            break;
    }
    // The base filter still sees every event, including those handled above, unless FormKeyDown
    // already returned.
    return TfrmInBase::eventFilter(watched, e);
}
