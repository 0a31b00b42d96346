#pragma once

#include <QDialog>
#include <QString>

class CodeTree;
class QPushButton;

// Chooses a brand from the list of brands.
class TfrmSelBrand : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelBrand(QWidget* parent = nullptr);

    CodeTree* tv = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Results.
    QString BrandNo;
    QString BrandName;

public Q_SLOTS:
    void btnOkClick();
};
