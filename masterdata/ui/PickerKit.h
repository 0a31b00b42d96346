#pragma once

// What the pickers share: the base of the pickers that choose a row of a list,
// the base of the pickers that are only a tree, filling the list from a
// statement, the keys the form sees before its focused control, and the look of
// the pickers that are plain dialogs.

#include "masterdata/PickerQueries.h"
#include "widgets/ModalBase.h"

#include <QDialog>
#include <QList>
#include <QObject>

#include <functional>
#include <initializer_list>

class CodeTree;
class DbGrid;
class QGroupBox;
class QKeyEvent;
class QLayout;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTabWidget;
class QTreeWidgetItem;
class QWidget;
class RecordSet;

// Replaces the list's rows by the statement's. A statement that fails leaves the
// list closed and goes to the application-wide error handler.
void openPickerList(RecordSet* list, const ListQuery& query);

// Sees every key press of a dialog before the focused control does, and does not
// consume it: the focused control receives the key afterwards as usual.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    // Installs itself on the dialog and on every widget in it at this moment.
    KeyPreview(QDialog* dialog, std::function<void(QKeyEvent*)> handler);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QDialog* m_dialog;
    std::function<void(QKeyEvent*)> m_handler;
};

// The look of a picker that is a plain dialog: a border that cannot be dragged,
// the close button as the only title-bar button, the program's font, fixed size
// and centred on the screen once shown.
void applyPickerLook(QDialog* dialog);

// The read-only list grid `grid` (whole rows selected) over the list.
DbGrid* makePickerGrid(QWidget* parent, RecordSet* list);

// Width of a column that shows the widest text it is meant for whole, in the
// grid's font.
int fitWidth(const DbGrid* grid, const QString& widest);

// A group box with the title around one widget.
QGroupBox* makeGroupBox(QWidget* parent, const QString& title, QWidget* content);

// The tree of the goods or supplier categories under the root "全部类别", fully
// expanded; nothing selected.
void buildCategoryTree(CodeTree* tree, CategoryKind kind);

// The tabs `PageControl1` of the goods and style pickers, 220 wide: the category
// tree `tvType` on "按类别(F2) " and the brand list `tvBrand` on "按品牌(F3) ".
QTabWidget* makeTypeBrandTabs(QWidget* parent, CodeTree*& tvType, CodeTree*& tvBrand);

// One F-key of a list picker: it gives the widget the focus, after bringing it to
// the front when it is a page of tabs.
struct PickerKey {
    int key;
    QWidget* widget;
    QTabWidget* tabs = nullptr;
};

// A list statement for a text: a search text or a tree node's code.
using PickerQuery = std::function<ListQuery(const QString&)>;

// Base of the pickers that choose a row of a list: the search edit `edt` at the
// top, the grid `grid` over the list `qry` and the buttons btnOk "选中(Enter)" and
// btnCancel "取消(Esc)" (closes with Cancel) at the bottom. The picker sees every
// key before its focused control: Enter does what btnOk does, F1 gives edt the
// focus, the picker's own F-keys give theirs the focus, and Up and Down move the
// list while the grid does not have the focus (the grid moves itself then).
// Closing the picker closes its list. Dialog is TfrmModalBase, or QDialog for a
// plain dialog, which gets the same look.
template <class Dialog>
class ListPickerBase : public Dialog {
public:
    QLineEdit* edt = nullptr;
    DbGrid* grid = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // The list shown in grid.
    RecordSet* qry = nullptr;

    // Hands the current row to the picker's results and closes with OK; does
    // nothing without a current row.
    virtual void btnOkClick() = 0;
    void done(int r) override;

protected:
    // Makes qry and the search row: the label, edt and the hint "(F1获取焦点)".
    ListPickerBase(QWidget* parent, const QString& searchLabel);

    // Puts middle (it takes the spare room) between the search row and the
    // buttons, starts seeing the keys (F1 and the picker's own F-keys) and gives
    // edt the focus. Call it once the picker's widgets are all made: the keys are
    // seen through the widgets that exist then.
    void layOut(QWidget* middle, std::initializer_list<PickerKey> keys);
    void layOut(QLayout* middle, std::initializer_list<PickerKey> keys);

    // A double click on the grid does what btnOk does.
    void chooseOnDoubleClick();
    // Selecting a node of the tree lists query(the node's code).
    void listByNode(CodeTree* tree, PickerQuery query);
    // Each change of edt's text lists query(text); an empty text closes the list.
    void searchAsTyped(PickerQuery query);
    // The list is query(edt's text) from when the picker is shown, and again
    // after each change of the text (also when a caller sets it).
    void listWhenShownAndAsTyped(PickerQuery query);

    bool hasCurrentRow() const;

    void showEvent(QShowEvent* e) override;

private:
    void startKeys(std::initializer_list<PickerKey> keys);
    void FormKeyDown(QKeyEvent* e);

    QList<PickerKey> m_keys;
    PickerQuery m_listWhenShown;
};

extern template class ListPickerBase<QDialog>;
extern template class ListPickerBase<TfrmModalBase>;

// Base of the pickers that are only a tree: the tree `tv` in a group box with
// the given title above btnOk "选中(Enter)" and btnCancel "取消(Esc)" (closes with
// Cancel). btnOk is the default button (Enter), a double click on a node does
// what btnOk does, and the tree has the focus.
class TreePickerBase : public QDialog {
    Q_OBJECT
public:
    CodeTree* tv = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // What btnOk, Enter and a double click do: the selected node goes to the
    // picker's results and the picker closes with OK, where the picker allows it.
    virtual void btnOkClick() = 0;

protected:
    TreePickerBase(QWidget* parent, const QString& boxTitle);

    // The category tree (buildCategoryTree) with its first category selected, or
    // the root when there is none.
    void showCategories(CategoryKind kind);
    // A node with sub-nodes is not chosen: it is opened fully and its first
    // sub-node selected instead. Whether that happened.
    bool openInsteadOfChoosing(QTreeWidgetItem* node);
};
