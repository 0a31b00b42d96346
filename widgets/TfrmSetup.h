#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVector>

class DbGrid;
class QGroupBox;
class QListWidget;
class QListWidgetItem;

// The column chooser of a report grid: one tick per column; every click shows or
// hides the grid's user columns at once and stores the choice in the report's
// section of jxct.ini. Fixed columns (Tag 1) are listed but never change.
class TfrmSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetup(QWidget* parent = nullptr);

    // Set by the caller before the dialog is shown.
    QString Section;
    DbGrid* Grid = nullptr;

    QGroupBox* GroupBox1 = nullptr;
    QListWidget* lstCols = nullptr;

public Q_SLOTS:
    void FormShow();
    void lstColsClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QVector<Qt::CheckState> checkStates() const;

    bool m_filling = false;
    QVector<Qt::CheckState> m_pressStates;
};
