#pragma once

#include "core/RecordSet.h"
#include "widgets/ModalBase.h"

#include <functional>
#include <initializer_list>

class Connection;
class DbGrid;
class QKeyEvent;

// Columns shared by the held-bill list and the receipt look-up: the bill masters,
// and the lines (the look-up reads the goods name, style and unit under the
// aliases _spname, _spmodal, _spdw).
void AddDjMasterColumns(DbGrid& grid);
void AddDjLineColumns(DbGrid& grid, bool aliased);
// A read-only grid with whole-row selection over rs, named as the form's control.
DbGrid* NewDjGrid(const QString& name, RecordSet& rs, QWidget* parent);

// What the held-bill list and the receipt look-up have in common: the bills
// (qryM) in `grid` with the lines of the current one (qryD) in `gridD`, the bills
// read when the form first shows, the form seeing every key before the control
// that has the focus, and the current bill chosen by closing with OK and its id
// in FPid. Both record sets close with the form.
class DjListDialog : public TfrmModalBase {
    Q_OBJECT
public:
    // Opens the lines of bill pid into qryD.
    using LinesOpener = void (*)(RecordSet& qryD, int pid);

    int FPid = 0;

    RecordSet qryM;
    RecordSet qryD;
    DbGrid* grid = nullptr;
    DbGrid* gridD = nullptr;

    // Reads the bills; runs when the form first shows.
    virtual void FormShow() = 0;
    void done(int r) override;

protected:
    DjListDialog(Connection& conn, LinesOpener openLines, QWidget* parent);

    // The form's own keys; true when the key was used.
    virtual bool formKey(QKeyEvent* ev) = 0;
    // A key of the form and what it does.
    struct KeyAction {
        int key;
        std::function<void()> run;
    };
    // Runs the action of the pressed key, when the table has it; whether it did.
    static bool runKey(const QKeyEvent* ev, std::initializer_list<KeyAction> keys);
    // Puts the form in front of every control built so far for their keys.
    void watchKeys();

    // A bill is current (the bills are open and not empty).
    bool hasCurrent() const;
    int currentPid() const;
    // Closes with OK and the current bill's id in FPid; nothing without a bill.
    void chooseCurrent();
    // The lines follow the current bill.
    void qryMAfterScroll();

    void showEvent(QShowEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

    Connection* m_conn;

private:
    LinesOpener m_openLines;
    bool m_shown = false;
};
