#pragma once

#include "widgets/ModalBase.h"
#include "widgets/PickEdit.h"

class Connection;
class QLineEdit;
class QPushButton;
class QWidget;
class RecordSet;

// Base of the dialogs that add or change one row of a list page's record set
// (suppliers, members). In add mode (1) each save appends a row and the
// dialog is cleared for the next one; in modify mode (2) the save changes the
// current row and closes the dialog. The list is not read again: an added row
// shows as the last one. A save that fails shows "保存错误(" + text + ")" and
// keeps the row in editing until it is saved or the dialog closes. Enter
// moves to the next control.
class TfrmMdyBase : public TfrmModalBase {
    Q_OBJECT
public:
    int Mode = 1;
    RecordSet* DataSet = nullptr;

    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

    void btnSaveClick();

protected:
    explicit TfrmMdyBase(QWidget* parent);

    // The checks of the input, in the form's order; false after a refusal shown.
    virtual bool CheckInput() = 0;
    // Writes the controls into the current row of DataSet (in edit or insert).
    virtual void WriteFields(RecordSet& rs) = 0;
    virtual void ClearInput() = 0;

    // Shows the refusal ("提示", information) and puts the focus on the field.
    bool refuse(QWidget* field, const QString& text);

    // The checks both dialogs make, in this order: code, name and category
    // filled (the category by its code, so "[]" is empty); in add mode a new
    // code; another row with the name asks whether to go on.
    struct CodeNameTypeRule {
        QString emptyCode;
        QString emptyName;
        QString emptyType;
        QString table;
        QString codeField;
        QString codeTaken;
        bool (*nameTaken)(Connection&, const QString& code, const QString& name);
        QString sameName;
    };
    bool checkCodeNameType(QLineEdit* edtNo, QLineEdit* edtName, PickEdit* edtType, const CodeNameTypeRule& rule);
    // The category field, filled only through the picker Picker (Enter on the
    // empty field opens it) and shown with its code on a tinted ground.
    template <class Picker>
    PickEdit* makeTypeEdit()
    {
        PickEdit* e = newTypeEdit();
        e->onPick = [this, e] {
            Picker dlg(this);
            if (dlg.exec() == QDialog::Accepted) {
                e->setPick(dlg.TypeNo, dlg.TypeName);
            }
        };
        return e;
    }
    // The two buttons in a row, for the form to place.
    QWidget* makeButtons();

    void done(int r) override;

private:
    PickEdit* newTypeEdit();
};
