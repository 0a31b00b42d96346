/*
 * Runs the checkout dialog for a bill: it shows what is due, takes cash from the cash box and
 * other payment kinds from paged buttons or their hotkeys, lists the payments and shows received
 * and change. All amounts live in the shared `tmp` object. Each change asks `tmp` to recompute,
 * then `showPaidList` and the three amount labels copy its values back to the screen. Keys are
 * caught by an event filter on every child, so one key handler serves the whole dialog. Enter
 * takes the cash box, and the dialog closes with OK only once `tmp.covered()` holds.
 */
#include "TfrmCheck.h"

#include "TfrmNewJe.h"
#include "core/MyFun.h"
#include "widgets/ButtonList.h"
#include "widgets/NumberEdit.h"
#include "widgets/ShopApplication.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The cash box while it has the focus.
const QColor kFocusColor(0xA6, 0xCA, 0xF0);

// Payment button list geometry.
constexpr int kMenuMargin = 4;   // top and bottom (and sides) of the list
constexpr int kMenuSpacing = 2;  // between two buttons
constexpr int kMenuButtonHeight = 30;

// Makes a bold 18-point amount label that starts at 0.00; passing an invalid color such as
// `QColor()` keeps the palette's normal text color, which is how `lblYs` stays uncolored.
QLabel* amountLabel(QWidget* parent, const char* name, const QColor& color)
{
    auto* l = new QLabel(QStringLiteral("0.00"), parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(18);
    f.setBold(true);
    l->setFont(f);
    if (color.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
    l->setMinimumWidth(120);
    return l;
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(14);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Builds every push button the dialog makes itself; the payment buttons pass an empty name and get
// their real object name afterwards.
QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the confirm step whichever control has the focus.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Builds a grid cell that can be selected but never edited, since `ItemIsEditable` is left out of
// the flags.
QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}

}  // namespace

// Builds the layout top to bottom: amounts and cash box, then the paid list beside the payment
// kinds, then the bottom row. The key filter and the payment kinds come last because both need the
// finished widgets.
TfrmCheck::TfrmCheck(Connection& conn, QWidget* parent) : QDialog(parent), m_conn(&conn)
{
    setWindowTitle(QStringLiteral("结账窗口"));
    setObjectName(QStringLiteral("TfrmCheck"));

    // ---- amounts and the cash box
    auto* gbSum = new QGroupBox(QStringLiteral("收款合计"), this);
    auto* sum = new QGridLayout(gbSum);
    lblYs = amountLabel(gbSum, "lblYs", QColor());
    lblSk = amountLabel(gbSum, "lblSk", Qt::blue);
    lblZl = amountLabel(gbSum, "lblZl", Qt::red);
    sum->addWidget(captionLabel(QStringLiteral("应收："), gbSum), 0, 0);
    sum->addWidget(lblYs, 0, 1);
    sum->addWidget(captionLabel(QStringLiteral("实收："), gbSum), 1, 0);
    sum->addWidget(lblSk, 1, 1);
    sum->addWidget(captionLabel(QStringLiteral("找零："), gbSum), 2, 0);
    sum->addWidget(lblZl, 2, 1);
    sum->addWidget(captionLabel(QStringLiteral("现金："), gbSum), 0, 2);
    edtCash = new QLineEdit(gbSum);
    // Makes the cash box a money input, so `AddCash` can read it back as a number with
    // `numberInputValue`.
    setNumberInput(edtCash, NumberKind::Money);
    edtCash->setObjectName(QStringLiteral("edtCash"));
    QFont cashFont = edtCash->font();
    cashFont.setPointSize(16);
    cashFont.setBold(true);
    edtCash->setFont(cashFont);
    edtCash->setMinimumWidth(160);
    edtCash->setAutoFillBackground(true);
    sum->addWidget(edtCash, 0, 3);
    lblCashHint = new QLabel(QStringLiteral("(F1获取焦点，回车确认)"), gbSum);
    lblCashHint->setObjectName(QStringLiteral("lblCashHint"));
    sum->addWidget(lblCashHint, 1, 3);
    btnCheck = button(QStringLiteral("结账(Enter)"), "btnCheck", gbSum);
    btnCheck->setMinimumHeight(36);
    sum->addWidget(btnCheck, 2, 3);
    // Only the amount column grows with the dialog, so the captions and the cash box keep their
    // widths.
    sum->setColumnStretch(1, 1);

    // ---- the paid list with its footer
    auto* gbPaid = new QGroupBox(QStringLiteral("已付款列表"), this);
    auto* paid = new QVBoxLayout(gbPaid);
    paid->setSpacing(0);
    grid = new QTableWidget(0, 3, gbPaid);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("收款方式"), QStringLiteral("收款金额"), QStringLiteral("辅助代码")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 140);
    grid->setColumnWidth(1, 120);
    // The footer is a separate one-row table under the grid that shows the total of the amounts;
    // it cannot take the focus or a selection, so arrows and clicks stay with the paid list.
    gridFooter = new QTableWidget(1, 3, gbPaid);
    gridFooter->setObjectName(QStringLiteral("gridFooter"));
    gridFooter->horizontalHeader()->setVisible(false);
    gridFooter->verticalHeader()->setVisible(false);
    gridFooter->horizontalHeader()->setStretchLastSection(true);
    gridFooter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFooter->setSelectionMode(QAbstractItemView::NoSelection);
    gridFooter->setFocusPolicy(Qt::NoFocus);
    gridFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridFooter->setColumnWidth(0, 140);
    gridFooter->setColumnWidth(1, 120);
    // Fixes the footer's height at exactly one row plus its frame, so it never scrolls or leaves
    // an empty band.
    gridFooter->setFixedHeight(gridFooter->rowHeight(0) + 2 * gridFooter->frameWidth());
    gridFooter->setItem(0, 0, cell(QStringLiteral("合计：")));
    gridFooter->setItem(0, 1, cell(QStringLiteral("0.00"), Qt::AlignRight | Qt::AlignVCenter));
    gridFooter->setItem(0, 2, cell(QString()));
    // Resizing a column in the paid list resizes the same footer column, so the total stays under
    // the amount column.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int index, int, int size) { gridFooter->setColumnWidth(index, size); });
    // Records the clicked row as the current payment, which `DeletePaid` later removes. A row of
    // -1 (an emptied grid) leaves `tmp.current` unchanged.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0 && row < tmp.rows.size()) {
            tmp.current = row;
        }
    });
    paid->addWidget(grid);
    paid->addWidget(gridFooter);

    // ---- other payment kinds
    auto* gbOther = new QGroupBox(QStringLiteral("其它付款方式"), this);
    auto* other = new QVBoxLayout(gbOther);
    menu = new ButtonList(gbOther);
    menu->setObjectName(QStringLiteral("menu"));
    menu->setMinimumWidth(180);
    menu->setListMargins(kMenuMargin, kMenuMargin, kMenuMargin);
    menu->setSpacing(kMenuSpacing);
    other->addWidget(menu, 1);
    // These are the list's own paging controls, kept here so `FormKeyDown` can press them for Page
    // Up and Page Down.
    lblPage = menu->lblPage;
    btnPageUp = menu->btnPageUp;
    btnPageDown = menu->btnPageDown;
    btnPageUp->setText(QStringLiteral("上页(Page Up )"));
    btnPageDown->setText(QStringLiteral("下页(PageDown)"));
    for (QPushButton* b : {btnPageUp, btnPageDown}) {
        // Like every button here: Enter belongs to the confirm step, and the
        // page buttons take the focus as the other buttons do.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFocusPolicy(Qt::StrongFocus);
    }
    // The page panel keeps its place while hidden, so showing it never changes
    // the list's height (and with it the paging).
    for (QWidget* w : {static_cast<QWidget*>(lblPage), static_cast<QWidget*>(btnPageUp),
                       static_cast<QWidget*>(btnPageDown)}) {
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }
    // A click on a payment button reports its index, which matches `items`, because `LoadSkTypes`
    // fills both lists in the same order.
    connect(menu, &ButtonList::itemClicked, this, &TfrmCheck::PaymentItemClick);

    // ---- bottom row
    btnDel = button(QStringLiteral("删除已付(Del)"), "btnDel", this);
    btnVip = button(QStringLiteral("刷会员(*)"), "btnVip", this);
    btnPreview = button(QStringLiteral("打印预览(/)"), "btnPreview", this);
    btnEsc = button(QStringLiteral("取消(Esc)"), "btnEsc", this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnDel);
    bottom->addWidget(btnVip);
    bottom->addWidget(btnPreview);
    bottom->addStretch();
    bottom->addWidget(btnEsc);

    connect(btnCheck, &QPushButton::clicked, this, &TfrmCheck::btnCheckClick);
    // Removes the selected payment; the Delete key reaches the same `DeletePaid`.
    connect(btnDel, &QPushButton::clicked, this, [this] { DeletePaid(); });
    connect(btnVip, &QPushButton::clicked, this, [this] {
        // The check here is still needed although `FormShow` disables the button when no callback
        // is set, because the button is enabled until the first show.
        if (selectMember) {
            runSafely(selectMember);
        }
    });
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        if (previewBill) {
            // The preview receives the current payments object, with the list and its due,
            // received and change.
            runSafely([this] { previewBill(tmp); });
        }
    });
    // Esc and this button close the dialog with Cancel and add nothing further.
    connect(btnEsc, &QPushButton::clicked, this, &QDialog::reject);

    auto* middle = new QHBoxLayout;
    middle->addWidget(gbPaid, 1);
    middle->addWidget(gbOther);
    auto* main = new QVBoxLayout(this);
    main->addWidget(gbSum);
    main->addLayout(middle, 1);
    main->addLayout(bottom);
    // This is only the starting size; the first `showEvent` then centers the dialog on its screen.
    resize(760, 520);

    // Filters every child that exists at this point. The payment buttons made later in
    // `LoadSkTypes` install the filter themselves.
    watchKeys(this);
    LoadSkTypes();
}

void TfrmCheck::watchKeys(QWidget* w)
{
    // The dialog sees every key before the control that has the focus.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        c->installEventFilter(this);
    }
}

// Only `std::exception` is caught here; anything else passes on to the caller.
void TfrmCheck::runSafely(const std::function<void()>& fn)
{
    // A failure inside a button's action (a database error, a printer that cannot
    // start) is shown as the application shows any error; the dialog stays open.
    try {
        fn();
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
    }
}

// ---------------------------------------------------------------- payment buttons

void TfrmCheck::LoadSkTypes()
{
    // Clears the menu, `menuButtons` and `items` together, so an index keeps meaning the same
    // payment kind in all three.
    menu->clear();
    menuButtons.clear();
    items.clear();
    const QList<PaymentKind> kinds = tmp.LoadSkTypes(*m_conn);
    for (const PaymentKind& k : kinds) {
        TFuncItemObject item;
        item.code = k.skno;
        item.caption = k.skname;
        item.vkey = KeyNameToVK(k.hotkey);
        item.shift = ShiftNameToIndex(k.shift);
        item.jfflag = k.jfflag;
        item.zlflag = k.zlflag;
        // The modifier's name follows the key's: F5 with Ctrl reads "F5Ctrl".
        const QString caption = k.hotkey.isEmpty()
                                    ? k.skname
                                    : k.skname + QLatin1Char('(') + k.hotkey + k.shift + QLatin1Char(')');
        auto* b = button(caption, "", menu->listArea());
        // Names the buttons menuItem0, menuItem1 and so on, in the order they were added.
        b->setObjectName(QStringLiteral("menuItem%1").arg(menuButtons.size()));
        b->setFixedHeight(kMenuButtonHeight);
        // The cash box keeps the focus while a payment button is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 3px;"));
        // Needed here because `watchKeys` ran before these buttons existed.
        b->installEventFilter(this);
        menu->addButton(b);
        menuButtons << b;
        items << item;
    }
    // Opens the list on its first page after every reload.
    menu->setPage(1);
}

void TfrmCheck::PaymentItemClick(int index)
{
    if (index < 0 || index >= items.size()) {
        return;
    }
    // Works on a copy of the kind because the amount dialog runs its own event loop before
    // `AddBankPayment` is done with the item.
    const TFuncItemObject item = items[index];
    // Cash has its box; every other kind (bank card, vouchers, member cards...)
    // takes its amount through the amount dialog.
    if (item.code == QLatin1String("CASH")) {
        edtCash->setFocus();
        edtCash->selectAll();
        return;
    }
    AddBankPayment(item);
}

int TfrmCheck::FindPaymentByKey(int vkey, Qt::KeyboardModifiers mods) const
{
    // A key with no virtual key code is never a payment hotkey.
    if (vkey == 0) {
        return -1;  // not a hotkey; kinds without a hotkey have vkey 0 too
    }
    // Compares the modifiers exactly, so F5 alone and F5 with Ctrl can belong to two different
    // kinds.
    const int shift = QtModsToShiftIndex(mods);
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].vkey == vkey && items[i].shift == shift) {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- amounts

void TfrmCheck::SetDue(double due)
{
    // Before the first show only the due and its label change; `FormShow` fills in the rest when
    // the dialog opens.
    tmp.FDue = due;
    lblYs->setText(FloatToFixed(due, 2));
    if (m_shown) {
        UpdateSums();
        // After a change of due, the cash box is refilled with whatever amount `tmp` suggests
        // while keeping the cash already taken, and is selected so the next typed amount replaces
        // it.
        edtCash->setText(FloatToFixed(tmp.cashBoxAmountKeepingCash(), 2));
        edtCash->setFocus();
        edtCash->selectAll();
    }
}

void TfrmCheck::showPaidList()
{
    // Blocks the grid's signals while it is rebuilt. Otherwise `currentCellChanged` would
    // overwrite `tmp.current` as rows are added and removed.
    const QSignalBlocker block(grid);
    grid->setRowCount(static_cast<int>(tmp.rows.size()));
    double sum = 0;
    // Recomputes the footer total from the rows themselves, not from `FReceived`.
    for (int r = 0; r < tmp.rows.size(); ++r) {
        const PaymentRow& p = tmp.rows[r];
        grid->setItem(r, 0, cell(p.skname));
        grid->setItem(r, 1, cell(FloatToFixed(p.skje, 2), Qt::AlignRight | Qt::AlignVCenter));
        grid->setItem(r, 2, cell(p.skcode));
        sum += p.skje;
    }
    gridFooter->item(0, 1)->setText(FloatToFixed(sum, 2));
    // Restores the selection to the current payment; -1 or a row that no longer exists leaves
    // nothing selected.
    if (tmp.current >= 0 && tmp.current < tmp.rows.size()) {
        grid->setCurrentCell(tmp.current, 0);
        grid->selectRow(tmp.current);
    }
}

void TfrmCheck::UpdateSums()
{
    // Recomputes the sums first, so the list and both labels show the new values.
    tmp.UpdateSums();
    showPaidList();
    lblSk->setText(FloatToFixed(tmp.FReceived, 2));
    lblZl->setText(FloatToFixed(tmp.FChange, 2));
}

// Recomputes the sums and puts the suggested cash amount in the box, which is what the cashier
// sees on opening.
void TfrmCheck::RefreshCashBox()
{
    UpdateSums();
    edtCash->setText(FloatToFixed(tmp.cashBoxAmount(), 2));
}

bool TfrmCheck::AddCash()
{
    // An empty or unreadable box counts as 0.
    const double cash = numberInputValue(edtCash).value_or(0.0);
    // A barcode scanned into the cash box must not become the amount received.
    if (refuseOutsideLimits(edtCash, NumberKind::Money, cash, QStringLiteral("现金"))) {
        return false;
    }
    // When `tmp.AddCash` declines the amount, the call still returns true, so `btnCheckClick` goes
    // on to the coverage test with the payments already made.
    if (!tmp.AddCash(cash)) {
        return true;
    }
    // Received and change stay as the cash was taken (with the overpayment).
    showPaidList();
    lblSk->setText(FloatToFixed(tmp.FReceived, 2));
    lblZl->setText(FloatToFixed(tmp.FChange, 2));
    // Empties the box after the cash is taken, so pressing Enter again does not take the same cash
    // twice.
    edtCash->clear();
    return true;
}

bool TfrmCheck::AddPayment(const TFuncItemObject& item, double amount)
{
    // Rebuilds the payment kind from the button's item; hotkey and shift are left empty because a
    // payment does not need them.
    const PaymentKind kind{item.code, item.caption, QString(), QString(), item.jfflag, item.zlflag};
    if (!tmp.AddPayment(kind, amount)) {
        return false;
    }
    showPaidList();
    lblSk->setText(FloatToFixed(tmp.FReceived, 2));
    lblZl->setText(FloatToFixed(tmp.FChange, 2));
    return true;
}

void TfrmCheck::AddBankPayment(const TFuncItemObject& item)
{
    // Clears the box first, so the `btnCheckClick` call after a card payment takes no leftover
    // typed cash.
    edtCash->clear();
    TfrmNewJe dlg(this);
    // Offers the rest still owed: with 100 due and 30 received, the amount dialog shows 70.00.
    dlg.lblYsje->setText(FloatToFixed(tmp.FDue - tmp.FReceived, 2));
    // The check-out step runs only when the amount dialog is accepted and `tmp` takes the payment,
    // so a fully paid bill closes straight away.
    if (dlg.exec() == QDialog::Accepted && AddPayment(item, dlg.FValue)) {
        btnCheckClick();
    }
}

void TfrmCheck::btnCheckClick()
{
    if (!AddCash()) {
        return;
    }
    // With a partial payment the dialog stays open for the next payment.
    if (tmp.covered()) {
        accept();
    }
}

void TfrmCheck::DeletePaid()
{
    if (tmp.rows.isEmpty()) {
        return;
    }
    // `tmp.DeleteCurrent` decides which row goes; the screen is then recomputed from `tmp`.
    tmp.DeleteCurrent();
    UpdateSums();
}

void TfrmCheck::moveCurrent(int delta)
{
    if (tmp.rows.isEmpty()) {
        return;
    }
    const int last = static_cast<int>(tmp.rows.size()) - 1;
    // Keeps the index within the rows: with 3 rows, moving down from row 2 stays at 2, and moving
    // up from -1 gives 0.
    tmp.current = std::clamp(tmp.current + delta, 0, last);
    showPaidList();
}

// ---------------------------------------------------------------- opening and keys

void TfrmCheck::FormShow()
{
    // Starts with an empty paid list and no current row.
    tmp.rows.clear();
    tmp.current = -1;
    lblYs->setText(FloatToFixed(tmp.FDue, 2));
    RefreshCashBox();
    // Enables the member and preview buttons only when their callbacks are set.
    btnVip->setEnabled(static_cast<bool>(selectMember));
    btnPreview->setEnabled(static_cast<bool>(previewBill));
    edtCash->setFocus();
    edtCash->selectAll();
}

void TfrmCheck::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // Centering and `FormShow` happen only on the first show; later shows keep the position and
    // the payments.
    if (m_shown) {
        return;
    }
    m_shown = true;
    // Falls back to the primary screen when the dialog has no screen yet.
    if (QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.left() + (avail.width() - frameGeometry().width()) / 2,
             avail.top() + (avail.height() - frameGeometry().height()) / 2);
    }
    FormShow();
}

bool TfrmCheck::FormKeyDown(QKeyEvent* ev)
{
    // The keys below are always used up, even when they do nothing, such as Page Up on the first
    // page.
    const int key = ev->key();
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnCheckClick();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Up:
            moveCurrent(-1);
            return true;
        case Qt::Key_Down:
            moveCurrent(1);
            return true;
        case Qt::Key_PageUp:
            if (btnPageUp->isEnabled()) {
                btnPageUp->click();
            }
            return true;
        case Qt::Key_PageDown:
            if (btnPageDown->isEnabled()) {
                btnPageDown->click();
            }
            return true;
        case Qt::Key_Delete:
            DeletePaid();
            return true;
        case Qt::Key_F1:
            edtCash->setFocus();
            edtCash->selectAll();
            return true;
        default:
            break;
    }
    // The payment hotkeys come before the typed characters: a kind whose hotkey
    // is the pad's "*" or "/" wins over the member and preview keys.
    const int found = FindPaymentByKey(QtKeyToVK(key, ev->modifiers()), ev->modifiers());
    if (found >= 0) {
        PaymentItemClick(found);
        return true;
    }
    // Compares typed text instead of key codes, so "*" and "/" work from both the main keys and
    // the number pad.
    const QString text = ev->text();
    if (text == QLatin1String("*")) {
        if (btnVip->isEnabled()) {
            btnVip->click();
        }
        return true;
    }
    if (text == QLatin1String("/")) {
        if (btnPreview->isEnabled()) {
            btnPreview->click();
        }
        return true;
    }
    return false;
}

bool TfrmCheck::eventFilter(QObject* watched, QEvent* ev)
{
    switch (ev->type()) {
        case QEvent::KeyPress:
            // Only while this dialog is the active modal window: the amount dialog
            // opened from here has keys of its own.
            if (QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == this) {
                if (FormKeyDown(static_cast<QKeyEvent*>(ev))) {
                    return true;
                }
            }
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Marks the cash box with `kFocusColor` while it has the focus and returns it to the
            // application's normal base color when the focus leaves.
            if (watched == edtCash) {
                QPalette p = edtCash->palette();
                p.setColor(QPalette::Base, ev->type() == QEvent::FocusIn
                                               ? kFocusColor
                                               : QApplication::palette(edtCash).color(QPalette::Base));
                edtCash->setPalette(p);
            }
            break;
        default:
            break;
    }
    // The key was not used, so the event goes on to the control that has the focus.
    return QDialog::eventFilter(watched, ev);
}

void TfrmCheck::keyPressEvent(QKeyEvent* ev)
{
    // Receives the keys that reach the dialog itself, not one of its children; anything
    // `FormKeyDown` leaves unused gets Qt's normal dialog handling.
    if (!FormKeyDown(ev)) {
        QDialog::keyPressEvent(ev);
    }
}
