#pragma once

// The window side of the list/edit forms: messages through the prompter, the
// buttons following the record set's state, actions whose errors are reported
// once, and the plain dialog that the grid
// list forms and the type and payment-kind dialogs are made on.

#include "core/NumberLimits.h"
#include "masterdata/ListEdit.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DbGrid;
class QFormLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

// Callbacks for ListEdit that show through the prompter.
ListEdit::Notify prompterNotify();
ListEdit::Ask prompterAsk();

// Runs an action of a form. A stop whose reason was shown (Aborted) stays
// silent; any other error goes to the application-wide handler. True when the
// action finished.
bool runListAction(const std::function<void()>& fn);

// The buttons of a list/edit form following its record set: add and change
// only while browsing, save and cancel only while a row is edited or inserted,
// delete always. onState runs after every change of state (e.g. to let the
// code be typed only in a new row). Any button may be missing.
class ListEditButtons : public QObject {
    Q_OBJECT
public:
    ListEditButtons(RecordSet& rs, QPushButton* btnAppend, QPushButton* btnMdy, QPushButton* btnSave,
                    QPushButton* btnCancel, QObject* parent);

    std::function<void(RecordSet::State)> onState;
    void update();

private:
    RecordSet* m_rs;
    QPointer<QPushButton> m_append, m_mdy, m_save, m_cancel;
};

// A title panel: the text centred in a large bold font on a framed strip.
QLabel* makeTitlePanel(QWidget* parent, const QString& text);

// The plain dialog of a list/edit form: single border, system menu, minimise
// and close buttons, centred on the screen; the title panel and the tool bar
// btnAppend "添加", btnMdy "修改", btnDel "删除", btnSave "保存", btnCancel
// "取消", btnClose "退出". The record set qry is edited through list; each post
// is written at once. Closing with changes asks first (see
// ListEdit::closeQuery); Esc does not close.
class TfrmListEditDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* btnAppend = nullptr;
    QPushButton* btnMdy = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnClose = nullptr;

    RecordSet* qry() const { return m_qry; }
    ListEdit& list() const { return *m_list; }

    // What the buttons do (each as its button's click, errors reported).
    void appendRow();
    void modifyRow();
    void saveRow();
    void cancelRow();
    void deleteRow();

protected:
    TfrmListEditDialog(QWidget* parent, const QString& caption);

    // A tool bar with the six buttons, for the form to place.
    QWidget* makeToolBar(QWidget* parent);
    // The layout of the dialogs edited on a page of editors: the title panel and
    // the tool bar above the read-only list `DBGridEh1` (whole rows) in a group
    // box and the tab "基本信息", whose controls Enter moves through. The grid
    // is made here; the editors go into the returned form layout.
    QFormLayout* makeListAndEditors(const QString& title, const QString& listTitle, DbGrid*& grid);

    // Whatever a control holds that is not in the record set yet goes there
    // (an open grid cell); called before saving and closing.
    virtual void commitEditors() {}
    // After btnAppend made the new row: put the focus on its code.
    virtual void focusNewRow() {}
    // After btnMdy: where typing starts.
    virtual void focusEditRow() {}
    // Before the form goes, the queries are closed.
    virtual void closeQueries();

    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

    RecordSet* m_qry = nullptr;
    std::unique_ptr<ListEdit> m_list;
    ListEditButtons* m_buttons = nullptr;
};

class QComboBox;
class QLineEdit;

// Editors bound to fields of the current row: they show the row after every
// move, post, cancel or new row, and what the user types puts the row into
// editing and goes into its field. Combos store the key of the chosen item
// (or the item text without keys).
class FieldBinder : public QObject {
    Q_OBJECT
public:
    FieldBinder(RecordSet& rs, QObject* parent);

    void bind(QLineEdit* edit, const QString& field);
    void bind(QComboBox* combo, const QString& field, const QStringList& keys = {});
    // A number box of that kind (setNumberInput) on a numeric field, named
    // `what` in its messages: an empty box stores null, a number is stored as
    // typed. A text that is no number, or a number outside the limits, is not
    // stored: numberChecks refuses the post naming the box.
    void bindNumber(QLineEdit* edit, const QString& field, NumberKind kind, const QString& what,
                    bool whole = false);
    // One check per number box, in the order they were bound, for postChecks.
    std::vector<RowCheck> numberChecks() const;

    // Runs after the editors were filled from the row.
    std::function<void()> afterLoad;
    // Fills every editor from the current row (nothing while loading is edited).
    void load();
    bool loading() const { return m_loading; }

private:
    void userChanged(const QString& field, const QVariant& value);

    RecordSet* m_rs;
    struct Edit {
        QLineEdit* edit;
        QString field;
        bool number = false;
        bool whole = false;
        NumberKind kind = NumberKind::Money;
        QString what;
    };
    struct Combo {
        QComboBox* combo;
        QString field;
        QStringList keys;
    };
    QList<Edit> m_edits;
    QList<Combo> m_combos;
    bool m_loading = false;
    bool m_writing = false;
};

// A control that takes typing shows the window colour; one that does not is
// read-only and grey.
void setTypingAllowed(QWidget* w, bool on);
