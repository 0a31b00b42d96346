#pragma once

#include <QDialog>
#include <QString>

class DbGrid;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class RecordSet;

// Chooses a colour from the colours whose code or name contains the search text
// (every colour while it is empty). The list is filled when the picker is shown
// and again whenever edt's text changes, also when a caller sets it.
class TfrmSelColor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelColor(QWidget* parent = nullptr);

    QLineEdit* edt = nullptr;
    DbGrid* grid = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // The list shown in grid.
    RecordSet* qry = nullptr;

    // Results.
    QString ColorNo;
    QString ColorName;

public Q_SLOTS:
    void btnOkClick();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void LoadList();
    void FormKeyDown(QKeyEvent* e);
};
