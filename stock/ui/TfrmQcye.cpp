/*
 * The editing page for opening balances. `book` owns the record set `qry`, which the grid edits.
 * Each post of a row runs the book's beforePost checks, wrapped here so that a QcyeRefused is
 * shown and then turned into Aborted. Buttons and the F1 and F2 keys drive qry's append, edit,
 * post and cancel, and updateButtons follows its state. A typed code goes to book.lookUp, which
 * may call for the goods picker; the chosen item is written with book.setCode.
 */
#include "TfrmQcye.h"

#include "core/MainDM.h"
#include "masterdata/ui/TfrmSelGoods.h"
#include "widgets/DbGrid.h"
#include "widgets/Prompter.h"
#include "widgets/ShopApplication.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TfrmQcye::TfrmQcye(QWidget* parent) : TfrmQcye(dmMain->conn, parent) {}

TfrmQcye::TfrmQcye(Connection& conn, QWidget* parent) : TfrmInBase(parent), book(conn)
{
    setObjectName(QStringLiteral("TfrmQcye"));
    setWindowTitle(QStringLiteral("期初余额"));

    // Every way a row gets posted (the save button, leaving the row, Enter past
    // the last cell, closing the page) shows a refusal as the checks want it.
    auto checks = book.qry.beforePost;
    // The book's checks were copied into `checks` before beforePost is replaced, so the wrapper
    // calls the original checks and not itself.
    book.qry.beforePost = [checks](RecordSet& rs) {
        try {
            checks(rs);
        } catch (const QcyeRefused& r) {
            prompter().message(r.errorIcon() ? MsgIcon::Error : MsgIcon::Information, QStringLiteral("提示"),
                               r.text());
            // Aborted tells btnSaveClick and CanClose that the refusal was already shown; the post
            // stops and the row stays in edit.
            throw Aborted();
        }
    };

    Panel2 = new QLabel(QStringLiteral("期初余额"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    QFont title = Panel2->font();
    title.setPixelSize(24);
    title.setBold(true);
    Panel2->setFont(title);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFixedHeight(48);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);

    // Auto-default is off so that none of the buttons becomes the default button that Enter would
    // press.
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnAppend = button(QStringLiteral("添加"), "btnAppend");
    btnMdy = button(QStringLiteral("修改"), "btnMdy");
    btnDel = button(QStringLiteral("删除"), "btnDel");
    btnSave = button(QStringLiteral("保存"), "btnSave");
    btnCancel = button(QStringLiteral("取消"), "btnCancel");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAppend, btnMdy, btnDel, btnSave, btnCancel}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();

    GroupBox2 = new QGroupBox(
        QStringLiteral("商品列表(输入商品编码、名称、型号、简码或条码回车；F1获取焦点；F2选择)"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    grid = new DbGrid(GroupBox2);
    grid->setObjectName(QStringLiteral("grid"));
    DbGridColumn& code = grid->addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 100);
    // The edit button and F2 open the picker with no search text.
    code.onEditButton = [this] { pickGoods(QString()); };
    code.editButtonShortcut = QKeySequence(Qt::Key_F2);
    code.onEditorEnter = [this](const QString& text) { return codeEntered(text); };
    // Numbers and barcodes show whole; the name takes the room that is left.
    const QFontMetrics fm(grid->font());
    DbGridColumn& name = grid->addColumn(QStringLiteral("_spname"), QStringLiteral("商品名称"), 200);
    grid->addColumn(QStringLiteral("_spmodal"), QStringLiteral("商品型号"), 90);
    // Each fixed width is the measured width of the title or a sample value, plus 10 pixels.
    grid->addColumn(QStringLiteral("_spdw"), QStringLiteral("商品单位"), fm.horizontalAdvance(QStringLiteral("商品单位")) + 10);
    grid->addColumn(QStringLiteral("_barcode"), QStringLiteral("商品条码"),
                    fm.horizontalAdvance(QStringLiteral("6900000000000")) + 10);
    // The four columns after the code (name, model, unit, barcode) are display-only; among the
    // first six columns only the code, quantity and amount take input.
    for (int i = 1; i <= 4; ++i) {
        grid->column(i).setReadOnly(true);
    }
    grid->addColumn(QStringLiteral("qcsl"), QStringLiteral("期初数量"),
                    fm.horizontalAdvance(QStringLiteral("-99999.9999")) + 10)
        .setNumberKind(NumberKind::Quantity);
    DbGridColumn& value = grid->addColumn(QStringLiteral("qcje"), QStringLiteral("期初金额"),
                                          fm.horizontalAdvance(QStringLiteral("-9999999.99")) + 10);
    value.setNumberKind(NumberKind::Money);
    value.setDisplayFormat(QStringLiteral("0.00"));
    grid->setFillColumn(name.index(), 100);
    grid->setAlwaysShowEditor(true);
    // Enter moves to the next cell, and with appending allowed the grid can add a row beyond the
    // last.
    grid->setEnterMovesToNextCell(true);
    grid->setAllowAppend(true);
    grid->setDataSet(&book.qry);
    auto* boxLay = new QVBoxLayout(GroupBox2);
    boxLay->addWidget(grid);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Panel2);
    lay->addLayout(buttons);
    lay->addWidget(GroupBox2, 1);

    connect(btnAppend, &QPushButton::clicked, this, &TfrmQcye::btnAppendClick);
    connect(btnMdy, &QPushButton::clicked, this, &TfrmQcye::btnMdyClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmQcye::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmQcye::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmQcye::btnCancelClick);
    // Both signals refresh the buttons: stateChanged for append, edit, post and cancel, reset for
    // a reload of the set.
    connect(&book.qry, &RecordSet::stateChanged, this, &TfrmQcye::updateButtons);
    connect(&book.qry, &RecordSet::reset, this, &TfrmQcye::updateButtons);

    // F1 anywhere on the page puts the focus into the grid.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // This context limits F1 to when the focus is inside this page, so other windows keep their
    // own F1.
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, grid, [this] { grid->setFocus(); });

    // The set is opened before the first updateButtons, so the buttons start from its real state.
    book.open();
    updateButtons();
}

void TfrmQcye::updateButtons()
{
    const RecordSet::State st = book.qry.state();
    // In a state that is neither browsing nor editing, such as a closed set, all four buttons are
    // disabled; the delete button is left alone and makes its own checks.
    const bool browsing = st == RecordSet::State::Browse;
    const bool editing = st == RecordSet::State::Edit || st == RecordSet::State::Insert;
    btnAppend->setEnabled(browsing);
    btnMdy->setEnabled(browsing);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
}

void TfrmQcye::btnAppendClick()
{
    // The set enters Insert, so stateChanged disables Append and Modify; column 0 takes the focus
    // so the code is typed first.
    book.qry.append();
    grid->setFocus();
    grid->setCurrentColumn(0);
}

void TfrmQcye::btnMdyClick()
{
    // An empty set has no row to put in edit.
    if (book.qry.isEmpty()) {
        return;
    }
    book.qry.edit();
    grid->setFocus();
}

void TfrmQcye::btnDelClick()
{
    if (!book.qry.isActive() || book.qry.isEmpty()) {
        return;
    }
    try {
        // The try covers the business check, the question and the delete, so a refusal or error
        // from any of them is shown rather than passed on.
        if (book.businessStarted()) {
            prompter().message(MsgIcon::Information, QStringLiteral("提示"), kBusinessStarted);
            return;
        }
        if (!AskYesNo(QStringLiteral("确定要删除吗？"))) {
            return;
        }
        // A QcyeRefused from the delete is shown as information; any other exception is shown as a
        // delete failure.
        book.deleteCurrent();
    } catch (const QcyeRefused& r) {
        prompter().message(MsgIcon::Information, QStringLiteral("提示"), r.text());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("删除失败(") + errorText(e) + QStringLiteral(")"));
    }
}

void TfrmQcye::btnSaveClick()
{
    // A value still in the cell editor counts.
    if (!grid->commitEdit()) {
        return;
    }
    try {
        // The post runs the beforePost wrapper set up in the constructor.
        book.qry.post();
    } catch (const Aborted&) {
        // refused and shown; the row stays in edit
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
    }
}

void TfrmQcye::btnCancelClick()
{
    // Discards the pending change; for an inserted row, the row itself goes.
    book.qry.cancel();
}

bool TfrmQcye::CanClose()
{
    const RecordSet::State st = book.qry.state();
    if (st == RecordSet::State::Edit || st == RecordSet::State::Insert) {
        // Yes tries to save the row; No cancels it, and then the page closes either way unless the
        // save fails.
        if (AskYesNo(QStringLiteral("数据已修改，是否保存？"))) {
            grid->commitEdit();
            try {
                book.qry.post();
            } catch (const Aborted&) {
                return false;  // refused: the row stays in edit and the page open
            } catch (const std::exception& e) {
                HandleUncaughtError(e);
                return false;
            }
        } else {
            book.qry.cancel();
        }
    }
    // Reached on every path that lets the page close.
    book.qry.close();
    return true;
}

void TfrmQcye::pickGoods(const QString& search)
{
    TfrmSelGoods dlg(this);
    if (!search.isEmpty()) {
        dlg.edt->setText(search);
    }
    // The code changes only when the dialog is accepted with a goods number chosen; cancelling
    // leaves the row as it was.
    if (dlg.exec() == QDialog::Accepted && !dlg.SpNo.isEmpty()) {
        book.setCode(dlg.SpNo);
    }
}

bool TfrmQcye::codeEntered(const QString& text)
{
    // PickAll opens the picker with no search and PickAmong with the typed text; the other
    // outcomes leave the work to the book.
    switch (book.lookUp(text)) {
        case QcyeBook::Lookup::PickAll:
            pickGoods(QString());
            break;
        case QcyeBook::Lookup::PickAmong:
            pickGoods(text);
            break;
        case QcyeBook::Lookup::Unchanged:
        case QcyeBook::Lookup::Cleared:
        case QcyeBook::Lookup::Taken:
            break;
    }
    // The result is true for every outcome of the lookup.
    return true;
}
