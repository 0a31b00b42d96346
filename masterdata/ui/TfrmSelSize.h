#pragma once

#include <QDialog>
#include <QString>

class DbGrid;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class RecordSet;

// Chooses a size from the sizes whose code or name contains the search text
// (every size while it is empty), only those of SizeGroup when one is set. The
// list is filled when the picker is shown and again whenever edt's text changes,
// also when a caller sets it.
class TfrmSelSize : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelSize(QWidget* parent = nullptr);

    QLineEdit* edt = nullptr;
    DbGrid* grid = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // The list shown in grid.
    RecordSet* qry = nullptr;

    // Input: the size group whose sizes are offered; 0 (or a group without sizes)
    // offers every size. Set it before the search text.
    int SizeGroup = 0;

    // Results.
    QString SizeNo;
    QString SizeName;

public Q_SLOTS:
    void btnOkClick();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void LoadList();
    void FormKeyDown(QKeyEvent* e);
};
