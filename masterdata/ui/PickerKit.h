#pragma once

// What the pickers share: filling the list from a statement, the keys the form
// sees before its focused control, and the look of the pickers that are plain
// dialogs.

#include "masterdata/PickerQueries.h"

#include <QObject>

#include <functional>

class CodeTree;
class DbGrid;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QKeyEvent;
class QPushButton;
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

// Moves the list's current row one back (-1) or forward (+1), when the list has
// rows and the grid does not have the focus (the grid moves itself then).
void stepPickerList(RecordSet* list, QWidget* grid, int step);

// The two buttons every picker has: btnOk "选中(Enter)" and btnCancel "取消(Esc)",
// the cancel button (it closes the picker with Cancel), right-aligned in a row.
// Neither takes Enter by itself.
QHBoxLayout* makePickerButtons(QDialog* dialog, QPushButton*& btnOk, QPushButton*& btnCancel);

// The layout of a picker that is only a tree: the tree `tv` in a group box with
// the given title above the buttons. btnOk is the default button (Enter), and a
// double click on a node does what btnOk does.
void layTreePicker(QDialog* dialog, const QString& boxTitle, CodeTree*& tv, QPushButton*& btnOk,
                   QPushButton*& btnCancel);

// The search row of a list picker: the label, the search edit `edt` and the hint
// "(F1获取焦点)".
QHBoxLayout* makeSearchRow(QWidget* parent, const QString& label, QLineEdit*& edt);

// The read-only list grid `grid` (whole rows selected) over the list.
DbGrid* makePickerGrid(QWidget* parent, RecordSet* list);
