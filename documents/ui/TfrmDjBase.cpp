/*
 * Provides the base page for entering one kind of document: a tool bar, a title with the document
 * number, a header with date and note, and a grid of lines bound to `dj.qryD`. The `dj` object
 * holds the document and its mode: 1 appends, 3 is a document loaded from the list, and modes 1
 * and 2 count as editing. Each button calls one `dj` action and then `SetDjState`, which enables
 * the buttons and editors for the new mode and redraws the header. Header editors write into `dj`
 * as they change, and `dj`'s signals redraw them.
 */
#include "TfrmDjBase.h"

#include "DjQryBase.h"
#include "core/DateTimeText.h"
#include "core/DbError.h"
#include "core/MainDM.h"
#include "core/TextLimits.h"
#include "documents/DjFields.h"
#include "masterdata/ui/TfrmSelGoods.h"
#include "widgets/DbGrid.h"
#include "widgets/Prompter.h"
#include "widgets/ShopApplication.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {
const QColor kEntryColor(0x00, 0x00, 0xFF);
const QColor kStockColor(0xC0, 0xC0, 0xC0);

// Every tool button has the same width and never takes the focus, so clicking one leaves the
// cursor in the grid or the header.
QPushButton* toolButton(const QString& name, const QString& text, QWidget* parent, QHBoxLayout* row)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(72);
    row->addWidget(b);
    return b;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}
}  // namespace

TfrmDjBase::TfrmDjBase(DjDocument::Config config, const Look& look, QWidget* parent)
    : TfrmInBase(parent), dj(dmMain->conn, std::move(config))
{
    setWindowTitle(look.caption);
    // Messages from the document object are shown through `showNotice` for as long as this page
    // exists.
    dj.notify = [this](const DjNotice& n) { showNotice(n); };

    pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->setSpacing(4);

    // ---- tool bar
    toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto* tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    btnList = toolButton(QStringLiteral("btnList"), QStringLiteral("单据列表"), toolBar, tools);
    btnAppend = toolButton(QStringLiteral("btnAppend"), QStringLiteral("增加"), toolBar, tools);
    btnMdy = toolButton(QStringLiteral("btnMdy"), QStringLiteral("修改"), toolBar, tools);
    btnSave = toolButton(QStringLiteral("btnSave"), QStringLiteral("保存"), toolBar, tools);
    btnCancel = toolButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), toolBar, tools);
    btnZf = toolButton(QStringLiteral("btnZf"), QStringLiteral("作废"), toolBar, tools);
    btnHc = toolButton(QStringLiteral("btnHc"), QStringLiteral("红冲"), toolBar, tools);
    QHBoxLayout* lineButtons = tools;
    // With the line buttons on the tool bar, a separator sets them off from the document buttons.
    // Otherwise they go on their own row under the header, added later in the constructor.
    if (look.lineButtonsOnToolBar) {
        auto* sep = new QFrame(toolBar);
        sep->setFrameShape(QFrame::VLine);
        sep->setFrameShadow(QFrame::Sunken);
        tools->addWidget(sep);
    }
    if (!look.lineButtonsOnToolBar) {
        inputBar = new QHBoxLayout;
        lineButtons = inputBar;
    }
    btnDAdd = toolButton(QStringLiteral("btnDAdd"), QStringLiteral("增行"), this, lineButtons);
    btnDDel = toolButton(QStringLiteral("btnDDel"), QStringLiteral("删行"), this, lineButtons);
    // The stretch comes after the line buttons, so all buttons sit on the left of the tool bar.
    tools->addStretch(1);
    pageLayout->addWidget(toolBar);

    // ---- title with the document number
    pnlTitle = new QLabel(look.title, this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    QFont tf = formFont();
    tf.setPixelSize(24);
    tf.setBold(true);
    pnlTitle->setFont(tf);
    pnlTitle->setAlignment(Qt::AlignCenter);
    pnlTitle->setFixedHeight(48);
    pnlTitle->setFrameShape(QFrame::Panel);
    pnlTitle->setFrameShadow(QFrame::Raised);
    // The number label and the read-only number box sit inside the title panel, at its bottom
    // right.
    auto* titleRow = new QHBoxLayout(pnlTitle);
    titleRow->setContentsMargins(8, 4, 8, 4);
    titleRow->addStretch(1);
    QLabel* noLabel = label(QStringLiteral("单据编号"), pnlTitle);
    noLabel->setFont(formFont());
    titleRow->addWidget(noLabel, 0, Qt::AlignBottom);
    edtDjNo = new QLineEdit(pnlTitle);
    edtDjNo->setObjectName(QStringLiteral("edtDjNo"));
    edtDjNo->setReadOnly(true);
    edtDjNo->setFocusPolicy(Qt::NoFocus);
    edtDjNo->setFixedWidth(130);
    edtDjNo->setFont(formFont());
    titleRow->addWidget(edtDjNo, 0, Qt::AlignBottom);
    pageLayout->addWidget(pnlTitle);

    // ---- header
    headerRow = new QHBoxLayout;
    headerRow->addWidget(label(QStringLiteral("单据日期"), this));
    edtDt = new QDateEdit(this);
    edtDt->setObjectName(QStringLiteral("edtDt"));
    edtDt->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtDt->setCalendarPopup(true);
    edtDt->setFixedWidth(120);
    headerRow->addWidget(edtDt);
    headerRow->addSpacing(12);
    lblMm = label(look.noteCaption, this);
    lblMm->setObjectName(QStringLiteral("lblMm"));
    headerRow->addWidget(lblMm);
    edtMm = new QLineEdit(this);
    edtMm->setObjectName(QStringLiteral("edtMm"));
    // Limits the note to the same length limit, `TextLimit::kNote`.
    edtMm->setMaxLength(TextLimit::kNote);
    headerRow->addWidget(edtMm, 1);
    pageLayout->addLayout(headerRow);
    if (inputBar != nullptr) {
        pageLayout->addLayout(inputBar);
    }

    CreateGrid(look);
    pageLayout->addWidget(grid, 1);

    // ---- master fields follow the editors
    connect(edtDt, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // `m_showing` stops `showMaster`'s own `setDate` from writing the date back into the
        // document. A read-only document (mode 3) is never written.
        if (!m_showing && dj.hasDj() && dj.FDjMode != 3) {
            dj.setMaster(F_DJDATE, DateTimeText::fromDate(d));
        }
    });
    // `textEdited` fires only for typing, not for `setText`, so the note needs no `m_showing`
    // guard.
    connect(edtMm, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (dj.hasDj() && dj.FDjMode != 3) {
            dj.setMaster(QStringLiteral("mm"), t);
        }
    });
    connect(&dj, &DjDocument::documentChanged, this, &TfrmDjBase::showMaster);
    connect(&dj, &DjDocument::masterUpdated, this, &TfrmDjBase::showMaster);

    connect(btnList, &QPushButton::clicked, this, &TfrmDjBase::btnListClick);
    connect(btnAppend, &QPushButton::clicked, this, [this] { btnAppendClick(); });
    connect(btnMdy, &QPushButton::clicked, this, &TfrmDjBase::btnMdyClick);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDjBase::btnCancelClick);
    connect(btnZf, &QPushButton::clicked, this, &TfrmDjBase::btnZfClick);
    connect(btnHc, &QPushButton::clicked, this, &TfrmDjBase::btnHcClick);
    connect(btnDAdd, &QPushButton::clicked, this, &TfrmDjBase::btnDAddClick);
    connect(btnDDel, &QPushButton::clicked, this, &TfrmDjBase::btnDDelClick);

    // Only the date and note editors get the filter, for Enter to move on in `headerKey`.
    for (QWidget* w : {static_cast<QWidget*>(edtDt), static_cast<QWidget*>(edtMm)}) {
        w->installEventFilter(this);
    }
    // Between being opened and the first document the page shows none.
    SetDjState();
}

TfrmDjBase::~TfrmDjBase()
{
    // Removes the callback before `dj`, a member, is destroyed after this body, so no message can
    // reach a page that is half destroyed.
    dj.notify = nullptr;
}

void TfrmDjBase::CreateGrid(const Look& look)
{
    grid = new DbGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setRowHeight(look.rowHeight);
    grid->setFooterVisible(true);
    grid->setEnterMovesToNextCell(true);
    grid->setAllowAppend(true);
    struct Col {
        const char* field;
        const char16_t* title;
        int width;
        const char* format;
        bool entry;
    };
    // Widths that fit the page beside the navigation bar on a 1024-pixel screen.
    static const Col cols[] = {
        {"spno", u"商品编码", 96, "", true},   {"_spname", u"商品名称", 124, "", false},
        {"_spmodal", u"款号", 72, "", false},  {"_colorname", u"颜色", 48, "", false},
        {"_sizename", u"尺码", 48, "", false}, {"_spdw", u"商品单位", 62, "", false},
        {"sl", u"数量", 60, "", true},         {"price", u"进货单价", 86, "", true},
        {"je", u"金额", 108, "0.00", false},   {"_kc", u"当前库存", 64, "", false},
    };
    for (const Col& c : cols) {
        DbGridColumn& col =
            grid->addColumn(QString::fromLatin1(c.field), QString::fromUtf16(c.title), c.width);
        col.setDisplayFormat(QString::fromLatin1(c.format));
        col.setReadOnly(!c.entry);
        // Entry columns are drawn blue only when the look asks for it.
        if (c.entry && look.blueEntry) {
            col.fontColor = kEntryColor;
        }
    }
    DbGridColumn* spno = grid->columnByField(F_SPNO);
    // The edit button or F2 opens the goods picker with an empty search.
    spno->onEditButton = [this] { PickLineGoods(QString()); };
    spno->editButtonShortcut = QKeySequence(Qt::Key_F2);
    spno->onEditorEnter = [this](const QString& text) {
        // Hands the typed code to the document, which decides to open the picker, open it with the
        // typed text as its search, or do nothing. Returning true tells the grid that Enter was
        // handled.
        switch (dj.EnterCode(text)) {
            case DjDocument::CodeEntry::Picker:
                PickLineGoods(QString());
                break;
            case DjDocument::CodeEntry::PickerWithText:
                PickLineGoods(text);
                break;
            default:
                break;
        }
        return true;
    };
    grid->columnByField(F_SL)->setNumberKind(NumberKind::Quantity);
    // A quantity being typed is still text in the lines; it stands right like
    // the stored ones.
    grid->columnByField(F_SL)->setAlignment(Qt::AlignRight);
    // A purchase price per piece keeps up to four decimals (a third of a price);
    // the amount it makes is money again.
    grid->columnByField(F_PRICE)->setNumberKind(NumberKind::UnitPrice);
    grid->columnByField(F_PRICE)->setDisplayFormat(numberDisplayFormat(NumberKind::UnitPrice));
    // The footer sums the quantity and the amount; the amount sum shows two decimals.
    grid->columnByField(F_SL)->setFooter(FooterKind::Sum);
    DbGridColumn* je = grid->columnByField(F_JE);
    je->setFooter(FooterKind::Sum);
    je->setFooterFormat(QStringLiteral("0.00"));
    grid->columnByField(QStringLiteral("_kc"))->fontColor = kStockColor;
    // Binds the grid to the lines last, once all columns exist.
    grid->setDataSet(&dj.qryD);
}

void TfrmDjBase::showNotice(const DjNotice& n)
{
    prompter().message(n.error ? MsgIcon::Error : MsgIcon::Information, n.caption, n.text);
}

// ---------------------------------------------------------------- showing

void TfrmDjBase::showMaster()
{
    // Set while the editors are being filled, so the date editor's change signal does not write
    // back into the document.
    m_showing = true;
    const bool has = dj.hasDj();
    edtDjNo->setText(has ? dj.qryM.asString(QStringLiteral("djno")) : QString());
    const QDate d = has ? DateTimeText::toDate(dj.qryM.value(F_DJDATE)) : QDate();
    // An invalid date, including having no document, leaves the date editor showing its last date.
    if (d.isValid()) {
        edtDt->setDate(d);
    }
    const QString mm = has ? dj.qryM.asString(QStringLiteral("mm")) : QString();
    // Sets the note only when it differs, so typing, which comes back here through
    // `masterUpdated`, does not have its cursor moved by `setText`.
    if (edtMm->text() != mm) {
        edtMm->setText(mm);
    }
    m_showing = false;
}

void TfrmDjBase::setEditing(bool editing)
{
    edtDt->setReadOnly(!editing);
    edtMm->setReadOnly(!editing);
}

void TfrmDjBase::SetDjState()
{
    // Modes 1 and 2 edit; any other mode, including the mode before a first document, browses.
    const bool editing = dj.FDjMode == 1 || dj.FDjMode == 2;
    setEditing(editing);
    grid->setReadOnly(!editing);
    grid->setAlwaysShowEditor(editing);
    for (QPushButton* b : {btnDAdd, btnDDel, btnSave, btnCancel}) {
        b->setEnabled(editing);
    }
    for (QPushButton* b : {btnAppend, btnMdy, btnZf, btnHc, btnList}) {
        b->setEnabled(!editing);
    }
    showMaster();
}

// ---------------------------------------------------------------- buttons

void TfrmDjBase::btnAppendClick()
{
    // Mode 1 with id 0 loads an empty new document.
    dj.FDjMode = 1;
    dj.LoadDj(0);
    SetDjState();
    if (QWidget* w = firstEditor()) {
        w->setFocus();
    }
}

void TfrmDjBase::btnListClick()
{
    std::unique_ptr<DjQryBase> list(createList());
    // A list closed with OK but with id 0 chose nothing, so the page stays as it is.
    if (list->exec() == QDialog::Accepted && list->FPid != 0) {
        dj.FDjMode = 3;
        dj.LoadDj(list->FPid);
        SetDjState();
    }
}

void TfrmDjBase::btnMdyClick()
{
    if (!dj.hasDj()) {
        return;
    }
    // A line still being typed is committed before the document goes into edit mode.
    grid->commitEdit();
    dj.Modify();
    SetDjState();
}

bool TfrmDjBase::btnSaveClick()
{
    // What is being typed reaches its field first.
    if (!grid->commitEdit() || !commitEditors()) {
        return false;
    }
    // The buttons are reset whether the save worked or not; the result goes back to `CanClose`.
    const bool saved = dj.Save();
    SetDjState();
    return saved;
}

void TfrmDjBase::btnCancelClick()
{
    // Drops a line still being edited in the grid before the document itself cancels.
    if (dj.qryD.isActive() && dj.qryD.state() != RecordSet::State::Browse) {
        dj.qryD.cancel();
    }
    dj.Cancel();
    SetDjState();
}

void TfrmDjBase::btnZfClick()
{
    if (!dj.CanVoid() || !AskYesNo(QStringLiteral("确认要作废吗？"))) {
        return;
    }
    dj.Void();
    SetDjState();
}

void TfrmDjBase::btnHcClick()
{
    if (!dj.CanReverse() || !AskYesNo(QStringLiteral("确认要红冲吗？"))) {
        return;
    }
    dj.Reverse();
    SetDjState();
}

void TfrmDjBase::btnDAddClick()
{
    if (!grid->commitEdit()) {
        return;
    }
    // A failure while appending a line is shown like any error and leaves the focus where it was.
    try {
        dj.AppendLine();
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
        return;
    }
    grid->setFocus();
    // After a new line is added, the cursor moves to its first column, the goods code.
    grid->setCurrentColumn(0);
}

void TfrmDjBase::btnDDelClick()
{
    if (!dj.qryD.isActive() || dj.qryD.isEmpty()) {
        return;
    }
    if (!AskYesNo(QStringLiteral("要删除当前行吗？"))) {
        return;
    }
    dj.DeleteLine();
}

void TfrmDjBase::PickLineGoods(const QString& search)
{
    // The picker opens only while the lines can be edited.
    if (grid->readOnly() || !dj.qryD.isActive()) {
        return;
    }
    TfrmSelGoods dlg(this);
    if (!search.isEmpty()) {
        dlg.edt->setText(search);
    }
    // An accepted picker that returns no goods number changes nothing.
    if (dlg.exec() == QDialog::Accepted && !dlg.SpNo.isEmpty()) {
        dj.SetLineGoods(dlg.SpNo);
    }
}

bool TfrmDjBase::CanClose()
{
    if (!dj.masterChanged()) {
        return true;
    }
    // Answering no closes the page without saving; answering yes closes it only if the save works.
    if (!AskYesNo(QStringLiteral("数据已修改，是否保存？"))) {
        return true;
    }
    // A save that was refused or failed keeps the page, and the document on it.
    return btnSaveClick();
}

// ---------------------------------------------------------------- keys

bool TfrmDjBase::headerKey(QObject*, QKeyEvent* e)
{
    // Plain Enter in the date or note editor moves the focus to the next control; Enter with a
    // modifier goes on to the editor.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return true;
    }
    return false;
}

bool TfrmDjBase::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && headerKey(watched, static_cast<QKeyEvent*>(e))) {
        return true;
    }
    return TfrmInBase::eventFilter(watched, e);
}
