#pragma once

#include "system/Params.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;

// The parameters dialog: the shop's name, this workstation's receipt printing and
// the goods code and barcode rules. Everything is read before the dialog is
// built, so a setting that cannot be read keeps it from opening at all; nothing
// is written until "保存".
class TfrmParams : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParams(QWidget* parent = nullptr);

    // The controls of one code rule.
    struct RuleControls {
        QGroupBox* group = nullptr;
        QRadioButton* rbParts = nullptr;   // "款色码组合", codetype 0
        QRadioButton* rbManual = nullptr;  // "手动输入", codetype 1
        QRadioButton* rbAuto = nullptr;    // "自动编号", codetype 2
        QLineEdit* edtWidth = nullptr;
        QLabel* lblWidth = nullptr;
        std::array<QLineEdit*, 4> texts{};   // f1, f3, f5, f7
        std::array<QComboBox*, 3> tokens{};  // f2, f4, f6
        std::array<QLabel*, 6> pluses{};
    };

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* edtDw = nullptr;
    QButtonGroup* rgPrtMode = nullptr;
    QComboBox* cboPrinter = nullptr;
    QLineEdit* edtSize = nullptr;
    QCheckBox* chkAsk = nullptr;
    QCheckBox* chkPreview = nullptr;
    QCheckBox* chkQian = nullptr;
    QComboBox* cboTemp = nullptr;
    QPlainTextEdit* edtMm = nullptr;
    QPlainTextEdit* edtMm2 = nullptr;
    QTextEdit* edtMm3 = nullptr;
    QPushButton* btnTest = nullptr;
    RuleControls rule1;  // "商品编码", SPNO
    RuleControls rule2;  // "商品条码", BARCODE
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

public Q_SLOTS:
    void btnSaveClick();
    void btnTestClick();

private:
    QWidget* buildBasicTab();
    QWidget* buildPrintTab();
    QWidget* buildRulesTab();
    void buildRule(RuleControls& r, const QString& title, int n, QWidget* parent);
    void showData(const ParamsData& d);
    void showRule(RuleControls& r, const CodeRuleEdit& rule);
    CodeRuleEdit ruleOf(const RuleControls& r) const;
    ParamsData collect() const;

    int FPrinterLoaded = -1;
};

// Shows the width of a rule only for "自动编号" and its parts only for "款色码组合".
void ApplyRuleVisibility(TfrmParams::RuleControls& r);
