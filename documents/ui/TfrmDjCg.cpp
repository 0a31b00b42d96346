/*
 * Builds the purchase receipt page on top of TfrmDjBase by adding a supplier field to the header
 * row and a goods input box to the bar above the grid, then filling in the base class's hooks for
 * the list, first editor, master display, edit mode, pending editors and keys. The supplier field
 * shows the code while it is being edited and the name otherwise. Typed supplier text is resolved
 * by TakeSellerText on Enter, on leaving the field, or before a save through commitEditors. The
 * goods box looks typed text up and appends lines through dj.AddGoodsLine, opening the goods
 * picker when the text is empty or matches several goods.
 */
#include "TfrmDjCg.h"

#include "InputLook.h"
#include "core/DbProc.h"
#include "core/MainDM.h"
#include "masterdata/ui/TfrmSelGoods.h"
#include "masterdata/ui/TfrmSelSeller.h"
#include "widgets/DbGrid.h"
#include "widgets/PickEdit.h"
#include "widgets/Prompter.h"
#include "widgets/ShopApplication.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {
// Name of the master field that holds the supplier code; it is read through dj.qryM and written
// through dj.setMaster.
const QString F_SELLERNO = QStringLiteral("sellerno");
}

// The Look puts the line buttons on the input bar (lineButtonsOnToolBar false), so inputBar exists
// for the goods box added below; typed columns are blue and rows are 23 high.
TfrmDjCg::TfrmDjCg(QWidget* parent)
    : TfrmDjBase(receiptConfig(), Look{QStringLiteral("进货单"), QStringLiteral("进 货 单"), 23, false, true},
                 parent),
      quick(dmMain->conn)
{
    setObjectName(QStringLiteral("TfrmDjCg"));

    // The supplier stands between the date and the note.
    edtSeller = new PickEdit(this);
    edtSeller->setObjectName(QStringLiteral("edtSeller"));
    edtSeller->setToolTip(QStringLiteral("按Alt+Down选择"));
    edtSeller->setFixedWidth(200);
    edtSeller->onPick = [this] { edtSellerButtonClick(); };
    // The insert indexes count the items the base class already placed in headerRow, so a change
    // to the base header order moves the supplier.
    headerRow->insertSpacing(2, 12);
    headerRow->insertWidget(3, new QLabel(QStringLiteral("厂  商"), this));
    headerRow->insertWidget(4, edtSeller);
    // Routes the field's keys and focus events to eventFilter and headerKey, which take the typed
    // supplier on Enter and on leaving.
    edtSeller->installEventFilter(this);

    lblInput = new QLabel(QStringLiteral("条码输入"), this);
    lblInput->setObjectName(QStringLiteral("lblInput"));
    edtInput = new PickEdit(this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setFixedWidth(240);
    edtInput->onPick = [this] { edtInputButtonClick(); };
    // headerKey returns false for this box, so Enter reaches the line edit and emits returnPressed
    // here.
    connect(edtInput, &QLineEdit::returnPressed, this, &TfrmDjCg::InputEntered);
    edtInput->installEventFilter(this);
    lblHint = new QLabel(QStringLiteral("输入商品编码、名称、型号、简码或条码回车"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    inputBar->addSpacing(12);
    inputBar->addWidget(lblInput);
    inputBar->addWidget(edtInput);
    inputBar->addWidget(lblHint);
    inputBar->addStretch(1);
    grid->columnByField(QStringLiteral("spno"))->hint = QStringLiteral("按F2选择");

    // Needs grid and pageLayout from the base constructor; the quick entry is appended to the page
    // below the grid.
    createQuickTabs();
    // Runs last so the supplier and input fields, which exist only now, take the document's mode
    // too.
    SetDjState();
}

TfrmDjCg::~TfrmDjCg()
{
    // Focus moves while the editors are taken down; this page no longer hears it.
    disconnect(m_quickFocusWatch);
}

DjQryBase* TfrmDjCg::createList()
{
    return new TfrmDjCgQry(this);
}

QWidget* TfrmDjCg::firstEditor() const
{
    // A new document starts in the supplier field.
    return edtSeller;
}

void TfrmDjCg::showMaster()
{
    TfrmDjBase::showMaster();
    // edtSeller stays null until the constructor body creates it, so a call that comes earlier
    // only does the base part.
    if (edtSeller == nullptr) {
        return;
    }
    const QString code = dj.hasDj() ? dj.qryM.asString(F_SELLERNO) : QString();
    // While the field is being edited it shows the code, otherwise the name.
    if (edtSeller->hasFocus() && !edtSeller->isReadOnly()) {
        if (edtSeller->text() != code) {
            edtSeller->setText(code);
        }
    } else {
        // The name is read again only when the supplier changed, not for every line.
        if (code != m_shownSeller || m_shownSellerName.isNull()) {
            m_shownSeller = code;
            m_shownSellerName = code.isEmpty() ? QStringLiteral("") : dj.sellerName();
        }
        edtSeller->setPick(code, m_shownSellerName);
    }
}

void TfrmDjCg::setEditing(bool editing)
{
    TfrmDjBase::setEditing(editing);
    if (edtSeller == nullptr) {
        return;
    }
    // The supplier field becomes read-only rather than disabled, so it still shows the supplier;
    // the goods box is disabled, which edtInputButtonClick checks.
    edtSeller->setReadOnly(!editing);
    lblInput->setEnabled(editing);
    edtInput->setEnabled(editing);
}

// ---------------------------------------------------------------- supplier

void TfrmDjCg::edtSellerButtonClick(const QString& search)
{
    // The picker opens only while editing an open document.
    if (edtSeller->isReadOnly() || !dj.hasDj()) {
        return;
    }
    TfrmSelSeller dlg(this);
    if (!search.isEmpty()) {
        dlg.edt->setText(search);
    }
    // A cancelled choice or an empty code keeps the supplier. showMaster runs in both cases to
    // restore the field's text after a search.
    if (dlg.exec() == QDialog::Accepted && !dlg.SellerNo.isEmpty()) {
        dj.setMaster(F_SELLERNO, dlg.SellerNo);
    }
    showMaster();
}

bool TfrmDjCg::TakeSellerText()
{
    // m_takingSeller makes a nested call return at once when the message box or picker opened
    // below moves the focus and fires this again.
    if (edtSeller->isReadOnly() || !dj.hasDj() || m_takingSeller) {
        return true;
    }
    const QString text = edtSeller->text();
    const QString code = dj.qryM.asString(F_SELLERNO);
    // A field that still shows the stored code, or the name that showMaster put there, holds
    // nothing new to look up.
    if (text == code || text == dj.sellerName()) {
        return true;
    }
    if (text.isEmpty()) {
        dj.setMaster(F_SELLERNO, QString());
        return true;
    }
    m_takingSeller = true;
    QString sellerno;
    QString sellername;
    // FindSeller returns the number of matches and fills the first code and name.
    const int found = FindSeller(dj.connection(), text, sellerno, sellername);
    bool ok = true;
    if (found == 0) {
        // false makes commitEditors stop the save and keeps headerKey from moving on. The focus is
        // set back on the next event-loop pass because this may run inside a focus change.
        ok = false;
        HandleUncaughtError(Refused(QStringLiteral("厂商不存在")));
        // The field keeps the focus (and the text) for a correction.
        QPointer<PickEdit> e(edtSeller);
        QTimer::singleShot(0, this, [e] {
            if (e) {
                e->setFocus();
            }
        });
    } else if (found == 1) {
        dj.setMaster(F_SELLERNO, sellerno);
    } else {
        // Several matches open the picker with the typed text; whatever is chosen there, the
        // result counts as taken.
        edtSellerButtonClick(text);
    }
    m_takingSeller = false;
    // On failure showMaster is skipped so the field keeps the typed text for correction.
    if (ok) {
        showMaster();
    }
    return ok;
}

bool TfrmDjCg::commitEditors()
{
    // When the field has no focus, its text was already taken on leaving, so only a focused field
    // can hold text that still needs taking.
    return !edtSeller->hasFocus() || TakeSellerText();
}

bool TfrmDjCg::headerKey(QObject* watched, QKeyEvent* e)
{
    const bool enter =
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier;
    if (watched == edtSeller && enter) {
        // Enter on an empty field opens the picker first. After a choice the focused field shows
        // the new code, so TakeSellerText finds nothing new and returns true.
        if (edtSeller->text().isEmpty()) {
            edtSellerButtonClick();
        }
        if (TakeSellerText()) {
            focusNextChild();
        }
        // Enter is consumed even when the supplier was refused, so the focus stays in the field.
        return true;
    }
    if (watched == edtInput) {
        return false;  // Enter looks the text up
    }
    // Enter inside the quick entry tabs is handled before the base class gets it.
    if (quickKey(watched, e)) {
        return true;
    }
    return TfrmDjBase::headerKey(watched, e);
}

bool TfrmDjCg::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == edtInput && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        setInputFocused(edtInput, e->type() == QEvent::FocusIn);
    } else if (watched == edtSeller && e->type() == QEvent::FocusIn) {
        // Gaining focus switches the field from the name to the code for editing.
        showMaster();
    } else if (watched == edtSeller && e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // A message box or picker opening over the page is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (TakeSellerText()) {
                // showMaster runs after the focus change completes, so hasFocus is false and the
                // name is shown.
                QTimer::singleShot(0, this, [this] { showMaster(); });
            }
        }
    }
    // quickFocus sees every event and picks out its own fields. The event always goes on to the
    // base filter, so this override consumes nothing itself.
    quickFocus(watched, e);
    return TfrmDjBase::eventFilter(watched, e);
}

// ---------------------------------------------------------------- goods input

void TfrmDjCg::InputEntered()
{
    const QString text = edtInput->text();
    if (text.isEmpty()) {
        edtInputButtonClick();
        return;
    }
    QString spno;
    const int found = FindGoods(dj.connection(), text, spno);
    // The box is emptied whatever the lookup found, including no match.
    edtInput->clear();
    try {
        if (found == 0) {
            ShowInfo(QStringLiteral("商品不存在"));
        } else if (found == 1) {
            dj.AddGoodsLine(spno);
        } else {
            // Several matches open the goods picker with the typed text as its search; a cancelled
            // picker adds nothing.
            TfrmSelGoods dlg(this);
            dlg.edt->setText(text);
            if (dlg.exec() == QDialog::Accepted && !dlg.SpNo.isEmpty()) {
                dj.AddGoodsLine(dlg.SpNo);
            }
        }
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
    }
}

void TfrmDjCg::edtInputButtonClick()
{
    // Outside editing the box is disabled, and the picker does not open.
    if (!edtInput->isEnabled()) {
        return;
    }
    TfrmSelGoods dlg(this);
    if (dlg.exec() == QDialog::Accepted && !dlg.SpNo.isEmpty()) {
        try {
            dj.AddGoodsLine(dlg.SpNo);
        } catch (const std::exception& e) {
            HandleUncaughtError(e);
        }
    }
}

// ---------------------------------------------------------------- list

TfrmDjCgQry::TfrmDjCgQry(QWidget* parent)
    : DjQryBase(dmMain->conn, Look{QStringLiteral("101"), true, false}, parent)
{
    setObjectName(QStringLiteral("TfrmDjCgQry"));
}
