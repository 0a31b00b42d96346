/*
 * Ties the list/edit forms' widgets to a RecordSet and its ListEdit. Prompter-backed callbacks and
 * runListAction report errors: a silent Aborted returns false, and any other std::exception goes
 * to HandleUncaughtError. ListEditButtons re-enables buttons on each RecordSet::stateChanged.
 * TfrmListEditDialog owns the record set and the ListEdit, and each button slot runs one call
 * through runListAction, calling commitEditors first where pending control contents must reach the
 * row. FieldBinder copies values both ways between editors and the current row, and its m_loading
 * and m_writing flags keep the two directions from feeding each other.
 */
#include "ListEditUi.h"

#include "core/MainDM.h"
#include "widgets/DbGrid.h"
#include "widgets/EnterMovesFocus.h"
#include "widgets/InBase.h"
#include "widgets/ModalBase.h"
#include "widgets/NumberEdit.h"
#include "widgets/Prompter.h"
#include "widgets/ShopApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

ListEdit::Notify prompterNotify()
{
    // Only NoticeIcon::Error keeps the error icon; every other notice icon shows as Information.
    return [](NoticeIcon icon, const QString& caption, const QString& text) {
        prompter().message(icon == NoticeIcon::Error ? MsgIcon::Error : MsgIcon::Information, caption, text);
    };
}

ListEdit::Ask prompterAsk()
{
    // AskYesNo takes the text before the caption, the reverse of the order ListEdit's Ask passes
    // them.
    return [](const QString& caption, const QString& text) { return AskYesNo(text, caption); };
}

// An exception that is neither Aborted nor derived from std::exception is not caught here and
// leaves the caller.
bool runListAction(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const Aborted&) {
        return false;
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
        return false;
    }
}

ListEditButtons::ListEditButtons(RecordSet& rs, QPushButton* btnAppend, QPushButton* btnMdy,
                                 QPushButton* btnSave, QPushButton* btnCancel, QObject* parent)
    : QObject(parent), m_rs(&rs), m_append(btnAppend), m_mdy(btnMdy), m_save(btnSave), m_cancel(btnCancel)
{
    // The connection keeps the buttons in step from now on; the call below sets them for the state
    // the record set already has.
    connect(&rs, &RecordSet::stateChanged, this, &ListEditButtons::update);
    update();
}

void ListEditButtons::update()
{
    const RecordSet::State st = m_rs->state();
    // A state that is neither Browse, Edit nor Insert leaves all four buttons disabled.
    const bool editing = st == RecordSet::State::Edit || st == RecordSet::State::Insert;
    const bool browsing = st == RecordSet::State::Browse;
    // data() gives null for a button passed as null or since destroyed, so such a button is
    // skipped.
    for (QPushButton* b : {m_append.data(), m_mdy.data()}) {
        if (b != nullptr) {
            b->setEnabled(browsing);
        }
    }
    for (QPushButton* b : {m_save.data(), m_cancel.data()}) {
        if (b != nullptr) {
            b->setEnabled(editing);
        }
    }
    // onState runs after the buttons were set, so it sees them already matching st.
    if (onState) {
        onState(st);
    }
}

QLabel* makeTitlePanel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("Panel2"));
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    QFont f = l->font();
    // A pixel size, not a point size, so the title stays 22 pixels high on any screen resolution
    // setting.
    f.setPixelSize(22);
    f.setBold(true);
    l->setFont(f);
    l->setMinimumHeight(40);
    return l;
}

TfrmListEditDialog::TfrmListEditDialog(QWidget* parent, const QString& caption) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(caption);
    setFont(formFont());
    // The record set is a child of the dialog, and m_list refers to it; as a member, m_list is
    // destroyed before the QDialog base deletes its children, so the ListEdit never outlives the
    // set.
    m_qry = new RecordSet(&dmMain->conn, this);
    m_list = std::make_unique<ListEdit>(dmMain->conn, *m_qry, prompterNotify(), prompterAsk());

    // Not auto-default and focus only by Tab: Enter in an editor presses none of these buttons,
    // and a click leaves the focus in the editor being typed in.
    auto make = [this](const char* name, const QString& text, void (TfrmListEditDialog::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    btnAppend = make("btnAppend", QStringLiteral("添加"), &TfrmListEditDialog::appendRow);
    btnMdy = make("btnMdy", QStringLiteral("修改"), &TfrmListEditDialog::modifyRow);
    btnDel = make("btnDel", QStringLiteral("删除"), &TfrmListEditDialog::deleteRow);
    btnSave = make("btnSave", QStringLiteral("保存"), &TfrmListEditDialog::saveRow);
    btnCancel = make("btnCancel", QStringLiteral("取消"), &TfrmListEditDialog::cancelRow);
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    btnClose->setFocusPolicy(Qt::TabFocus);
    // reject goes through done(), so the 退出 button gets the same closing check as the window's
    // close button.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // btnDel and btnClose are not passed, so they stay enabled in every state.
    m_buttons = new ListEditButtons(*m_qry, btnAppend, btnMdy, btnSave, btnCancel, this);
}

QWidget* TfrmListEditDialog::makeToolBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(4, 2, 4, 2);
    // The buttons were made with the dialog as parent; setParent moves them into the bar so the
    // bar's layout places them.
    for (QPushButton* b : {btnAppend, btnMdy, btnDel, btnSave, btnCancel, btnClose}) {
        b->setParent(bar);
        b->setMinimumWidth(64);
        lay->addWidget(b);
    }
    lay->addStretch();
    return bar;
}

QFormLayout* TfrmListEditDialog::makeListAndEditors(const QString& title, const QString& listTitle, DbGrid*& grid)
{
    // Passing this makes the box the dialog's top layout, so this suits only a dialog that has no
    // layout yet.
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(makeTitlePanel(this, title));
    lay->addWidget(makeToolBar(this));
    auto* body = new QHBoxLayout;
    lay->addLayout(body, 1);

    grid = new DbGrid;
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    auto* box = new QGroupBox(listTitle);
    auto* bl = new QVBoxLayout(box);
    bl->addWidget(grid);
    // Stretch 3 for the list against 2 for the tabs: extra width is shared about 3:2, e.g. 300 and
    // 200 pixels of 500.
    body->addWidget(box, 3);

    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    tabs->addTab(page, QStringLiteral("基本信息"));
    new EnterMovesFocus(page);
    body->addWidget(tabs, 2);
    return form;
}

void TfrmListEditDialog::appendRow()
{
    // The open cell is committed before append moves to a new row; focusNewRow runs only if append
    // did not throw.
    if (runListAction([this] {
            commitEditors();
            m_qry->append();
        })) {
        focusNewRow();
    }
}

void TfrmListEditDialog::modifyRow()
{
    // An empty set has no row to edit, so the button does nothing.
    if (m_qry->isEmpty()) {
        return;
    }
    if (runListAction([this] { m_qry->edit(); })) {
        focusEditRow();
    }
}

void TfrmListEditDialog::saveRow()
{
    runListAction([this] {
        commitEditors();
        m_qry->post();
    });
}

void TfrmListEditDialog::cancelRow()
{
    runListAction([this] { m_qry->cancel(); });
}

void TfrmListEditDialog::deleteRow()
{
    runListAction([this] {
        commitEditors();
        m_list->deleteCurrent();
    });
}

void TfrmListEditDialog::closeQueries()
{
    m_qry->close();
}

void TfrmListEditDialog::done(int r)
{
    // ok stays false if the action threw, so an error keeps the dialog open just as a refusal from
    // closeQuery does; a closed set lets it close at once.
    if (m_qry->isActive()) {
        bool ok = false;
        runListAction([this, &ok] {
            commitEditors();
            ok = m_list->closeQuery();
        });
        if (!ok) {
            return;
        }
        closeQueries();
    }
    QDialog::done(r);
}

void TfrmListEditDialog::keyPressEvent(QKeyEvent* e)
{
    // Accepting and dropping Esc keeps QDialog from rejecting on it.
    if (e->key() == Qt::Key_Escape) {
        e->accept();  // these forms close by their button or the window's
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmListEditDialog::showEvent(QShowEvent* e)
{
    // A spontaneous show comes from the window system (e.g. restoring from minimised); only shows
    // the program causes re-centre the dialog.
    if (!e->spontaneous()) {
        centreFixedOnScreen(this);
    }
    QDialog::showEvent(e);
}

FieldBinder::FieldBinder(RecordSet& rs, QObject* parent) : QObject(parent), m_rs(&rs)
{
    connect(&rs, &RecordSet::currentRowChanged, this, &FieldBinder::load);
    connect(&rs, &RecordSet::stateChanged, this, &FieldBinder::load);
    connect(&rs, &RecordSet::reset, this, &FieldBinder::load);
    // A new row's defaults arrive after it went into insert.
    connect(&rs, &RecordSet::rowChanged, this, [this](int row) {
        if (row == m_rs->recNo()) {
            load();
        }
    });
}

void FieldBinder::bind(QLineEdit* edit, const QString& field)
{
    m_edits.append({edit, field, false, false, NumberKind::Money, QString()});
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { userChanged(field, text); });
}

void FieldBinder::bindNumber(QLineEdit* edit, const QString& field, NumberKind kind, const QString& what,
                             bool whole)
{
    setNumberInput(edit, kind, whole);
    m_edits.append({edit, field, true, whole, kind, what});
    // textEdited fires on user input only, not on the setText in load, so filling the editors
    // never writes back.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field, whole](const QString&) {
        // A text that reads as no number stores nothing; the post is refused
        // for it (numberChecks), so it is never taken for an empty value.
        QVariant v;
        // When numberInputValue gives no value, v stays a null QVariant. For a whole box, 12 is
        // stored as qlonglong 12, while 1e16 stays a double.
        if (const std::optional<double> d = numberInputValue(edit)) {
            // Beyond any limit it stays a double (refused at the post), never an
            // integer it cannot be.
            v = whole && std::fabs(*d) < 1e15 ? QVariant(static_cast<qlonglong>(*d)) : QVariant(*d);
        }
        userChanged(field, v);
    });
}

std::vector<RowCheck> FieldBinder::numberChecks() const
{
    std::vector<RowCheck> checks;
    for (const Edit& e : m_edits) {
        if (e.number) {
            // The check captures the box itself, so at post time it judges the box's text rather
            // than the stored field, which may be null for a bad entry.
            checks.push_back(RowChecks::refuseWithMessage(
                [edit = e.edit, kind = e.kind, what = e.what](Connection&, const RecordSet&) {
                    return numberInputError(edit, kind, what);
                }));
        }
    }
    return checks;
}

void FieldBinder::bind(QComboBox* combo, const QString& field, const QStringList& keys)
{
    m_combos.append({combo, field, keys});
    connect(combo, &QComboBox::activated, this, [this, combo, field, keys](int i) {
        // Without keys the item text is stored; with keys {"A","B"}, choosing item 1 stores "B",
        // and an index past the list stores an empty string.
        userChanged(field, keys.isEmpty() ? combo->itemText(i) : keys.value(i));
    });
}

void FieldBinder::userChanged(const QString& field, const QVariant& value)
{
    // Skips the writes that load would otherwise cause, and any change while the set is closed.
    if (m_loading || !m_rs->isActive()) {
        return;
    }
    // Going into editing must not put the stored value back over what was typed.
    m_writing = true;
    runListAction([&] {
        if (m_rs->state() == RecordSet::State::Browse) {
            // In Browse with no rows there is nothing to edit, so the value is dropped.
            if (m_rs->isEmpty()) {
                return;
            }
            // edit() emits stateChanged, which calls load; m_writing makes that load return, so
            // the typed text is not replaced by the stored value.
            m_rs->edit();
        }
        m_rs->setValue(field, value);
    });
    // runListAction catches its errors, so the flag is cleared even when the edit or setValue
    // failed.
    m_writing = false;
}

void FieldBinder::load()
{
    if (m_writing) {
        return;
    }
    m_loading = true;
    // With no current row every editor is emptied and every combo looks up an empty value.
    const bool row = m_rs->isActive() && m_rs->recNo() >= 0;
    for (const Edit& e : m_edits) {
        QString text;
        if (row) {
            const QVariant v = m_rs->value(e.field);
            // 'g' with 15 significant digits drops binary noise and trailing zeros: 12.50 shows
            // "12.5" and 0.1 shows "0.1".
            text = v.isNull() ? QString() : (e.number ? QString::number(v.toDouble(), 'g', 15) : v.toString());
        }
        // Unchanged text is left alone, so the cursor and selection of that editor stay where they
        // were.
        if (e.edit->text() != text) {
            e.edit->setText(text);
        }
    }
    for (const Combo& c : m_combos) {
        const QString v = row ? m_rs->asString(c.field) : QString();
        // A value missing from the items or keys gives -1, so the combo shows no item.
        const int i = c.keys.isEmpty() ? c.combo->findText(v) : static_cast<int>(c.keys.indexOf(v));
        c.combo->setCurrentIndex(i);
    }
    // afterLoad runs before m_loading clears, so changes it makes through the binder are not
    // written to the row.
    if (afterLoad) {
        afterLoad();
    }
    m_loading = false;
}

void setTypingAllowed(QWidget* w, bool on)
{
    // A line edit stays enabled, so its text can still be selected and copied; other controls are
    // disabled.
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        le->setReadOnly(!on);
    } else {
        w->setEnabled(on);
    }
    QPalette pal = w->palette();
    // The Base role is the background of text entry; taking the Window colour makes a read-only
    // control look like the form behind it.
    pal.setColor(QPalette::Base, on ? QApplication::palette().color(QPalette::Base)
                                    : QApplication::palette().color(QPalette::Window));
    w->setPalette(pal);
}
