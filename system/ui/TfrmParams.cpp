/*
 * Edits the shop name, this workstation's receipt printing, and the goods code and barcode rules
 * in one tabbed dialog. The constructor loads ParamsData first, then builds the three tabs, fills
 * the printer list and calls showData to put every value into its control. btnSaveClick gathers
 * the controls back into a ParamsData through collect and ruleOf, hands it to SaveParams, and
 * closes only if nothing is refused. Each code rule is a RuleControls group whose radio buttons
 * decide, through ApplyRuleVisibility, which of its boxes are visible.
 */
#include "TfrmParams.h"

#include "core/DbError.h"
#include "core/MainDM.h"
#include "core/MyFun.h"
#include "widgets/Prompter.h"
#include "widgets/ReceiptPrinter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Whole numbers only: a font size or a code width has no decimals to lose.
QLineEdit* numberBox(const QString& name, QWidget* parent, int digits)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // The validator anchors the pattern, so it allows from zero up to digits digits and accepts an
    // empty box; with digits 2, "12" can be typed but "123" or "1.5" cannot.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), e));
    e->setMaxLength(digits);
    e->setFixedWidth(60);
    return e;
}

QStringList linesOf(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    // An empty memo gives an empty list rather than the single empty line that split would return;
    // "a\nb" gives {"a","b"}, and a trailing newline adds a last empty line.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

}  // namespace

void ApplyRuleVisibility(TfrmParams::RuleControls& r)
{
    // The width is shown only when rbAuto is checked and the parts only when rbParts is; with
    // rbManual checked, or nothing checked, both are hidden.
    const bool width = r.rbAuto->isChecked();
    r.edtWidth->setVisible(width);
    r.lblWidth->setVisible(width);
    const bool parts = r.rbParts->isChecked();
    for (QLineEdit* e : r.texts) {
        e->setVisible(parts);
    }
    for (QComboBox* c : r.tokens) {
        c->setVisible(parts);
    }
    for (QLabel* l : r.pluses) {
        l->setVisible(parts);
    }
}

TfrmParams::TfrmParams(QWidget* parent) : QDialog(parent)
{
    // Read first: a setting that is not a number stops the dialog here, before
    // any control holds half of what "保存" would write back.
    const ParamsData data = LoadParams(dmMain->conn);
    const QStringList printers = printerSeam().printerNames();

    setObjectName(QStringLiteral("frmParams"));
    setWindowTitle(QStringLiteral("参数设置"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildBasicTab(), QStringLiteral("基本参数"));
    PageControl1->addTab(buildPrintTab(), QStringLiteral("小票打印"));
    PageControl1->addTab(buildRulesTab(), QStringLiteral("编码方案"));

    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TfrmParams::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // btnTest is created inside buildPrintTab during the addTab calls above, so this connect has
    // to stay after them or it would get a null sender.
    connect(btnTest, &QPushButton::clicked, this, &TfrmParams::btnTestClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    lay->addLayout(buttons);

    // The printers must be listed before showData, which selects the stored printer by its index
    // into this list.
    cboPrinter->addItems(printers);
    showData(data);
    PageControl1->setCurrentIndex(0);
    resize(680, 560);
}

QWidget* TfrmParams::buildBasicTab()
{
    auto* page = new QWidget;
    edtDw = new QLineEdit(page);
    edtDw->setObjectName(QStringLiteral("edtDw"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("使用单位名称"), edtDw);
    auto* lay = new QVBoxLayout(page);
    lay->addLayout(form);
    lay->addStretch();
    return page;
}

QWidget* TfrmParams::buildPrintTab()
{
    auto* page = new QWidget;

    auto* modeBox = new QGroupBox(QStringLiteral("打印模式"), page);
    // The ids 0 and 1 given to the buttons are the mode numbers that showData compares with d.mode
    // and collect reads back through checkedId.
    rgPrtMode = new QButtonGroup(this);
    rgPrtMode->setObjectName(QStringLiteral("rgPrtMode"));
    auto* modeLay = new QVBoxLayout(modeBox);
    const QString modes[] = {QStringLiteral("销售后不打印小票"), QStringLiteral("以驱动方式打印小票(USB接口适用)")};
    for (int i = 0; i < 2; ++i) {
        auto* rb = new QRadioButton(modes[i], modeBox);
        rb->setObjectName(QStringLiteral("rbPrtMode%1").arg(i));
        rgPrtMode->addButton(rb, i);
        modeLay->addWidget(rb);
    }

    cboPrinter = new QComboBox(page);
    cboPrinter->setObjectName(QStringLiteral("cboPrinter"));
    edtSize = numberBox(QStringLiteral("edtSize"), page, kFontSizeDigits);
    chkAsk = new QCheckBox(QStringLiteral("打印小票前询问"), page);
    chkAsk->setObjectName(QStringLiteral("chkAsk"));
    chkPreview = new QCheckBox(QStringLiteral("打印小票前预览"), page);
    chkPreview->setObjectName(QStringLiteral("chkPreview"));
    chkQian = new QCheckBox(QStringLiteral("打印时弹出钱箱"), page);
    chkQian->setObjectName(QStringLiteral("chkQian"));

    auto* top = new QGridLayout;
    top->addWidget(modeBox, 0, 0, 3, 1);
    top->addWidget(new QLabel(QStringLiteral("打印机"), page), 0, 1);
    top->addWidget(cboPrinter, 0, 2, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("字号"), page), 1, 1);
    top->addWidget(edtSize, 1, 2);
    top->addWidget(chkAsk, 2, 1, 1, 2);
    top->addWidget(chkPreview, 2, 3);
    top->addWidget(chkQian, 2, 4);
    top->setColumnStretch(4, 1);

    auto* tempBox = new QGroupBox(QStringLiteral("打印模板"), page);
    cboTemp = new QComboBox(tempBox);
    cboTemp->setObjectName(QStringLiteral("cboTemp"));
    cboTemp->addItems({QStringLiteral("样式1[商品信息单行]"), QStringLiteral("样式2[商品信息双行]")});
    edtMm = new QPlainTextEdit(tempBox);
    edtMm->setObjectName(QStringLiteral("edtMm"));
    edtMm2 = new QPlainTextEdit(tempBox);
    edtMm2->setObjectName(QStringLiteral("edtMm2"));
    btnTest = new QPushButton(QStringLiteral("打印测试"), tempBox);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setAutoDefault(false);
    edtMm3 = new QTextEdit(tempBox);
    edtMm3->setObjectName(QStringLiteral("edtMm3"));
    // edtMm3 stays hidden and only carries the text that btnTestClick prints.
    edtMm3->setPlainText(QStringLiteral("小票打印测试成功"));
    edtMm3->hide();

    auto* tempLay = new QGridLayout(tempBox);
    tempLay->addWidget(new QLabel(QStringLiteral("模板"), tempBox), 0, 0);
    tempLay->addWidget(cboTemp, 0, 1);
    tempLay->addWidget(btnTest, 0, 3);
    tempLay->addWidget(new QLabel(QStringLiteral("票头"), tempBox), 1, 0, Qt::AlignTop);
    tempLay->addWidget(edtMm, 1, 1, 1, 3);
    tempLay->addWidget(new QLabel(QStringLiteral("票尾"), tempBox), 2, 0, Qt::AlignTop);
    tempLay->addWidget(edtMm2, 2, 1, 1, 3);
    tempLay->setColumnStretch(2, 1);

    auto* lay = new QVBoxLayout(page);
    lay->addLayout(top);
    lay->addWidget(tempBox, 1);
    return page;
}

void TfrmParams::buildRule(RuleControls& r, const QString& title, int n, QWidget* parent)
{
    r.group = new QGroupBox(title, parent);
    // Object names combine the rule number and a position, so rule 1 gets rb11 to rb13 and edt11
    // to edt17, and rule 2 gets rb21 to rb23 and edt21 to edt27.
    auto name = [n](const char* fmt, int i) { return QString::fromLatin1(fmt).arg(n).arg(i); };
    r.rbParts = new QRadioButton(QStringLiteral("款色码组合"), r.group);
    r.rbParts->setObjectName(name("rb%1%2", 1));
    r.rbManual = new QRadioButton(QStringLiteral("手动输入"), r.group);
    r.rbManual->setObjectName(name("rb%1%2", 2));
    r.rbAuto = new QRadioButton(QStringLiteral("自动编号"), r.group);
    r.rbAuto->setObjectName(name("rb%1%2", 3));
    r.edtWidth = numberBox(QStringLiteral("edtW%1").arg(n), r.group, kCodeWidthDigits);
    r.lblWidth = new QLabel(QStringLiteral("(宽度)"), r.group);

    auto* radios = new QHBoxLayout;
    radios->addWidget(r.rbParts);
    radios->addWidget(r.rbManual);
    radios->addWidget(r.rbAuto);
    radios->addWidget(r.edtWidth);
    radios->addWidget(r.lblWidth);
    radios->addStretch();

    auto* parts = new QHBoxLayout;
    // The seven slots alternate between text and token: even i fills texts[i/2] and odd i fills
    // tokens[i/2], so i from 0 to 6 fills texts 0 to 3 and tokens 0 to 2, and a "+" after every
    // slot but the last fills pluses 0 to 5.
    for (int i = 0; i < 7; ++i) {
        if (i % 2 == 0) {
            auto* e = new QLineEdit(r.group);
            e->setObjectName(name("edt%1%2", i + 1));
            e->setFixedWidth(50);
            r.texts[i / 2] = e;
            parts->addWidget(e);
        } else {
            auto* c = new QComboBox(r.group);
            c->setObjectName(name("edt%1%2", i + 1));
            c->addItems(CodeTokenNames());
            r.tokens[i / 2] = c;
            parts->addWidget(c);
        }
        if (i < 6) {
            auto* plus = new QLabel(QStringLiteral("+"), r.group);
            r.pluses[i] = plus;
            parts->addWidget(plus);
        }
    }
    parts->addStretch();

    auto* lay = new QVBoxLayout(r.group);
    lay->addLayout(radios);
    lay->addLayout(parts);

    for (QRadioButton* rb : {r.rbParts, r.rbManual, r.rbAuto}) {
        // The lambda captures r by reference; this only works because rule1 and rule2 are members
        // that live as long as the dialog and its buttons.
        connect(rb, &QRadioButton::toggled, this, [this, &r] { ApplyRuleVisibility(r); });
    }
}

QWidget* TfrmParams::buildRulesTab()
{
    auto* page = new QWidget;
    buildRule(rule1, QStringLiteral("商品编码"), 1, page);
    buildRule(rule2, QStringLiteral("商品条码"), 2, page);
    auto* lay = new QVBoxLayout(page);
    lay->addWidget(rule1.group);
    lay->addWidget(rule2.group);
    lay->addStretch();
    return page;
}

void TfrmParams::showRule(RuleControls& r, const CodeRuleEdit& rule)
{
    // Radio buttons in one group cannot all be unchecked while exclusive.
    r.rbParts->setAutoExclusive(false);
    r.rbManual->setAutoExclusive(false);
    r.rbAuto->setAutoExclusive(false);
    // A codetype outside 0 to 2 leaves all three buttons unchecked, which ruleOf reads back as -1.
    r.rbParts->setChecked(rule.codetype == 0);
    r.rbManual->setChecked(rule.codetype == 1);
    r.rbAuto->setChecked(rule.codetype == 2);
    r.rbParts->setAutoExclusive(true);
    r.rbManual->setAutoExclusive(true);
    r.rbAuto->setAutoExclusive(true);
    r.edtWidth->setText(rule.width);
    for (int i = 0; i < 4; ++i) {
        // parts holds the seven slots in order, with texts at even indexes and tokens at odd ones;
        // for example, texts[1] takes parts[2] and tokens[1] takes parts[3].
        r.texts[i]->setText(rule.parts[i * 2]);
    }
    for (int i = 0; i < 3; ++i) {
        r.tokens[i]->setCurrentIndex(CodeTokenIndex(rule.parts[i * 2 + 1]));
    }
    // Called directly as well, because a rule whose radio states do not change, such as codetype
    // -1 on fresh buttons, emits no toggled signal.
    ApplyRuleVisibility(r);
}

void TfrmParams::showData(const ParamsData& d)
{
    edtDw->setText(d.dw);
    // As in showRule, exclusivity is lifted so that a mode other than 0 or 1 can leave both
    // buttons unchecked; checkedId then returns -1.
    rgPrtMode->setExclusive(false);
    for (QAbstractButton* b : rgPrtMode->buttons()) {
        b->setChecked(rgPrtMode->id(b) == d.mode);
    }
    rgPrtMode->setExclusive(true);
    edtSize->setText(d.size);
    chkAsk->setChecked(d.ask);
    chkPreview->setChecked(d.preview);
    chkQian->setChecked(d.qian);
    // An out-of-range template index shows as no selection, and collect would then save -1.
    cboTemp->setCurrentIndex(d.temp >= 0 && d.temp < cboTemp->count() ? d.temp : -1);
    // The stored index is kept so that collect can write it back when the combo shows no printer.
    FPrinterLoaded = d.printer;
    cboPrinter->setCurrentIndex(d.printer >= 0 && d.printer < cboPrinter->count() ? d.printer : -1);
    edtMm->setPlainText(d.header.join(QLatin1Char('\n')));
    edtMm2->setPlainText(d.footer.join(QLatin1Char('\n')));
    showRule(rule1, d.spno);
    showRule(rule2, d.barcode);
}

CodeRuleEdit TfrmParams::ruleOf(const RuleControls& r) const
{
    CodeRuleEdit rule;
    // The buttons are tested in the order parts, manual, auto; if none is checked, the result is
    // -1.
    rule.codetype = r.rbParts->isChecked() ? 0 : r.rbManual->isChecked() ? 1 : r.rbAuto->isChecked() ? 2 : -1;
    rule.width = r.edtWidth->text();
    for (int i = 0; i < 4; ++i) {
        rule.parts[i * 2] = r.texts[i]->text();
    }
    for (int i = 0; i < 3; ++i) {
        // Each combo index is mapped back to a token through CodeTokenOf, just as showRule chose
        // the index through CodeTokenIndex.
        rule.parts[i * 2 + 1] = CodeTokenOf(r.tokens[i]->currentIndex());
    }
    return rule;
}

ParamsData TfrmParams::collect() const
{
    ParamsData d;
    d.dw = edtDw->text();
    d.mode = rgPrtMode->checkedId();
    d.size = edtSize->text();
    d.ask = chkAsk->isChecked();
    d.preview = chkPreview->isChecked();
    d.qian = chkQian->isChecked();
    d.temp = cboTemp->currentIndex();
    // A stored printer that is not in this workstation's list shows as none; an
    // untouched save keeps it rather than moving receipts to another printer.
    d.printer = cboPrinter->currentIndex() >= 0 ? cboPrinter->currentIndex() : FPrinterLoaded;
    d.header = linesOf(edtMm);
    d.footer = linesOf(edtMm2);
    d.spno = ruleOf(rule1);
    d.barcode = ruleOf(rule2);
    return d;
}

void TfrmParams::btnSaveClick()
{
    try {
        // Whatever setting is refused, its message is shown and focus moves to the font size box,
        // with the dialog left open.
        SaveParams(dmMain->conn, collect());
    } catch (const Refused& r) {
        prompter().message(MsgIcon::Information, QString(), r.text());
        edtSize->setFocus();
        return;
    }
    ShowInfo(QStringLiteral("参数已保存"));
    accept();
}

void TfrmParams::btnTestClick()
{
    // The test uses the Size read through ReadIniStr, defaulting to "10", not the unsaved text in
    // edtSize, and prints to whatever printer the combo shows at that moment.
    const int size = SafeStrToInt(ReadIniStr(QStringLiteral("Print"), QStringLiteral("Size"), QStringLiteral("10")));
    // Each line of the hidden test text becomes one printed line.
    PrintPlainText(cboPrinter->currentIndex(), size, edtMm3->toPlainText().split(QLatin1Char('\n')));
}
