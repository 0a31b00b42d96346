/*
 * Edits one goods style in a modal dialog. It has the header fields shared by every row of the
 * style, and a grid over style.tmp with one row per colour and size, each with its goods code and
 * barcode. Colour and size cells are chosen through picker dialogs, opened by F2 or by Enter on an
 * empty cell, or they are typed and looked up by colorSetText and sizeSetText. Saving checks the
 * required header fields and the number limits, posts the grid's row and hands the header to
 * style.SaveStyle. When Mode is 1 the form is cleared for the next style after a save; any other
 * Mode closes the dialog with accept.
 */
#include "TfrmGoodsMdy.h"

#include "StyleHeaderEditors.h"

#include "TfrmSelBrand.h"
#include "TfrmSelColor.h"
#include "TfrmSelGoodsType.h"
#include "TfrmSelSize.h"

#include "core/DbError.h"
#include "core/MainDM.h"
#include "core/TextLimits.h"
#include "widgets/DbGrid.h"
#include "widgets/FormKeys.h"
#include "widgets/NumberEdit.h"
#include "widgets/PickEdit.h"
#include "widgets/Prompter.h"
#include "widgets/ShopApplication.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QLineEdit* newEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of 0 or less leaves Qt's default limit.
    if (maxLength > 0) {
        e->setMaxLength(maxLength);
    }
    return e;
}

QLineEdit* newNumber(QWidget* parent, const char* name)
{
    return newNumberEdit(parent, QString::fromLatin1(name));
}

PickEdit* newPick(QWidget* parent, const char* name)
{
    return PickEdit::reference(parent, QString::fromLatin1(name));
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Auto-default is off, so a focused button does not become a default button that Enter would
    // press.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfrmGoodsMdy::TfrmGoodsMdy(QWidget* parent) : TfrmGoodsMdy(dmMain->conn, parent) {}

TfrmGoodsMdy::TfrmGoodsMdy(Connection& conn, QWidget* parent) : TfrmModalBase(parent), style(conn)
{
    setObjectName(QStringLiteral("frmGoodsMdy"));
    setWindowTitle(QStringLiteral("商品信息"));

    auto* gbHead = new QGroupBox(QStringLiteral("款式信息"), this);
    // Text edits stop at the widths of their goods columns.
    edtModal = newEdit(gbHead, "edtModal", TextLimit::kStyleNo);
    edtName = newEdit(gbHead, "edtName", TextLimit::kGoodsName);
    edtSpdw = newEdit(gbHead, "edtSpdw", TextLimit::kUnit);
    edtHlpcode = newEdit(gbHead, "edtHlpcode", TextLimit::kHelpCode);
    edtType = newPick(gbHead, "edtType");
    edtBrand = newPick(gbHead, "edtBrand");
    edtBrand->setClearKeys(true);
    cboSeason = new QComboBox(gbHead);
    cboSeason->setObjectName(QStringLiteral("cboSeason"));
    // Index 0 is the empty season.
    cboSeason->addItems({QString(), QStringLiteral("春"), QStringLiteral("夏"), QStringLiteral("秋"),
                         QStringLiteral("冬")});
    edtInprice = newNumber(gbHead, "edtInprice");
    edtMarkprice = newNumber(gbHead, "edtMarkprice");
    edtLsprice = newNumber(gbHead, "edtLsprice");
    edtVipprice = newNumber(gbHead, "edtVipprice");
    edtScore = newNumber(gbHead, "edtScore");
    // editors() copies the current pointers, so this call must come after all five number editors
    // exist.
    editors().setNumberInputs();

    auto* head = new QGridLayout(gbHead);
    const struct {
        const char* label;
        QWidget* field;
    } fields[] = {
        {"款  号", edtModal},         {"商品名称", edtName},       {"商品单位", edtSpdw},
        {"拼音简码", edtHlpcode},     {"商品类别", edtType},       {"品    牌", edtBrand},
        {"季  节", cboSeason},        {"吊牌价", edtMarkprice},    {"进货单价", edtInprice},
        {"销售单价", edtLsprice},     {"会员单价", edtVipprice},   {"单品积分", edtScore},
    };
    int i = 0;
    for (const auto& f : fields) {
        auto* label = new QLabel(QString::fromUtf8(f.label), gbHead);
        // Three fields go on each grid row, each as a label column and a field column: field i
        // goes to row i/3, columns (i%3)*2 and the next one. For example, i=4, the category, lands
        // in row 1, columns 2 and 3.
        head->addWidget(label, i / 3, (i % 3) * 2);
        head->addWidget(f.field, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    // Only the field columns stretch; the labels keep their size.
    for (int c : {1, 3, 5}) {
        head->setColumnStretch(c, 1);
    }
    // Enter follows the order of the fields above: after the season, the tag
    // price, then the purchase, retail and member prices and the points.
    for (int k = 1; k < i; ++k) {
        setTabOrder(fields[k - 1].field, fields[k].field);
    }

    grid = new DbGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    // The grid edits style.tmp, which btnSaveClick posts and checks for rows before saving.
    grid->setDataSet(&style.tmp);
    grid->setEnterMovesToNextCell(true);
    grid->setAllowAppend(true);
    grid->setRowHeight(24);
    DbGridColumn& colColor = grid->addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 140);
    DbGridColumn& colSize = grid->addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 140);
    // The code cells stop where the save would refuse a code.
    grid->addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 200).maxLength = TextLimit::kCode;
    grid->addColumn(QStringLiteral("barcode"), QStringLiteral("商品条码"), 200).maxLength = TextLimit::kCode;
    const struct {
        DbGridColumn* col;
        std::function<void()> pick;
        std::function<void(const QString&)> setText;
    } pickColumns[] = {
        {&colColor, [this] { pickColor(); }, [this](const QString& t) { colorSetText(t); }},
        {&colSize, [this] { pickSize(); }, [this](const QString& t) { sizeSetText(t); }},
    };
    for (const auto& p : pickColumns) {
        p.col->setEditor(EditorKind::Pick);
        p.col->onEditButton = p.pick;
        p.col->editButtonShortcut = QKeySequence(Qt::Key_F2);
        p.col->hint = QStringLiteral("按F2选择");
        p.col->onSetText = p.setText;
        // Enter in an empty colour or size cell opens the picker and is consumed. With text in the
        // cell, returning false lets the grid handle Enter as usual.
        p.col->onEditorEnter = [pick = p.pick](const QString& text) {
            if (!text.isEmpty()) {
                return false;
            }
            pick();
            return true;
        };
    }
    auto* gbRows = new QGroupBox(QStringLiteral("商品明细"), this);
    auto* rowsLay = new QVBoxLayout(gbRows);
    rowsLay->addWidget(grid);

    lblSpno = new QLabel(gbRows);
    lblSpno->setObjectName(QStringLiteral("lblSpno"));
    lblBarcode = new QLabel(gbRows);
    lblBarcode->setObjectName(QStringLiteral("lblBarcode"));
    btnDAdd = newButton(this, "btnDAdd", QStringLiteral("增行"));
    btnSave = newButton(this, "btnSave", QStringLiteral("保存(&S)"));
    btnClose = newButton(this, "btnClose", QStringLiteral("关闭(&E)"));
    auto* rules = new QVBoxLayout;
    rules->addWidget(lblSpno);
    rules->addWidget(lblBarcode);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(rules, 1);
    for (QPushButton* b : {btnDAdd, btnSave, btnClose}) {
        bottom->addWidget(b);
    }

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(gbHead);
    lay->addWidget(gbRows, 1);
    lay->addLayout(bottom);
    resize(760, 660);

    edtType->onPick = [this] { pickType(); };
    edtBrand->onPick = [this] { pickBrand(); };
    connect(btnDAdd, &QPushButton::clicked, this, &TfrmGoodsMdy::btnDAddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmGoodsMdy::btnSaveClick);
    // btnClose rejects; styles already saved in this visit stay saved.
    connect(btnClose, &QPushButton::clicked, this, &TfrmGoodsMdy::reject);

    // Each post of a style.tmp row first asks style.spnoMissing. When it reports a missing code, a
    // message is shown and Aborted is thrown, so the post does not go through.
    style.tmp.beforePost = [this](RecordSet&) {
        if (style.spnoMissing()) {
            ShowInfo(QStringLiteral("商品编码不能为空"));
            throw Aborted();
        }
    };
}

void TfrmGoodsMdy::showEvent(QShowEvent* e)
{
    TfrmModalBase::showEvent(e);
    // Runs once only, on the first show that the program requests.
    if (m_shown || e->spontaneous()) {
        return;
    }
    m_shown = true;
    // The code rules are read before the labels show them and before any rows are loaded.
    style.readRules();
    lblSpno->setText(CodeRuleCaption(kSpnoRuleTitle, style.rules.spno));
    lblBarcode->setText(CodeRuleCaption(kBarcodeRuleTitle, style.rules.barcode));
    // Every stored style has a number, so adding starts without rows.
    if (!OldModal.isEmpty()) {
        style.LoadStyleRows(OldModal);
    }
    edtModal->setFocus();
}

void TfrmGoodsMdy::keyPressEvent(QKeyEvent* e)
{
    // Keys that EnterToNextControl reports as handled stop here; all others go to the base class.
    if (EnterToNextControl(this, e)) {
        return;
    }
    TfrmModalBase::keyPressEvent(e);
}

// ---------------------------------------------------------------- pickers

void TfrmGoodsMdy::pickType()
{
    TfrmSelGoodsType dlg(this);
    dlg.AllowParent = false;
    // Each picker changes its field only when it is accepted; cancelling leaves the field as it
    // was.
    if (dlg.exec() == QDialog::Accepted) {
        edtType->setPick(dlg.TypeNo, dlg.TypeName);
    }
}

void TfrmGoodsMdy::pickBrand()
{
    TfrmSelBrand dlg(this);
    if (dlg.exec() == QDialog::Accepted) {
        edtBrand->setPick(dlg.BrandNo, dlg.BrandName);
    }
}

void TfrmGoodsMdy::pickColor()
{
    TfrmSelColor dlg(this);
    if (dlg.exec() == QDialog::Accepted) {
        // The style number typed so far is passed along with the chosen colour to style.setColor.
        style.setColor(edtModal->text(), dlg.ColorNo, dlg.ColorName);
    }
}

void TfrmGoodsMdy::pickSize()
{
    TfrmSelSize dlg(this);
    if (dlg.exec() == QDialog::Accepted) {
        style.setSize(edtModal->text(), dlg.SizeNo, dlg.SizeName);
    }
}

namespace {

// A typed colour or size that the look-up found `found` times: none is refused
// with `none`; one is in no and name already; several open the picker on the
// text. False when the picker was cancelled.
template <class Picker>
bool chooseTyped(QWidget* parent, const QString& text, int found, const char* none, QString& no, QString& name,
                 QString Picker::*pickedNo, QString Picker::*pickedName)
{
    // A text that matches nothing is refused by throwing Refused, not by a return value.
    if (found == 0) {
        throw Refused(QString::fromUtf8(none));
    }
    // Exactly one match returns true, with no and name as the look-up filled them; several matches
    // open Picker with its search edit preset to the text.
    if (found > 1) {
        Picker dlg(parent);
        dlg.edt->setText(text);
        if (dlg.exec() != QDialog::Accepted) {
            return false;
        }
        no = dlg.*pickedNo;
        name = dlg.*pickedName;
    }
    return true;
}

}  // namespace

void TfrmGoodsMdy::colorSetText(const QString& text)
{
    QString no;
    QString name;
    // An empty text skips the look-up and sets an empty colour code and name. Cancelling the
    // picker leaves the colour unchanged.
    if (text.isEmpty() ||
        chooseTyped(this, text, FindColor(style.connection(), text, no, name), "颜色不存在", no, name,
                    &TfrmSelColor::ColorNo, &TfrmSelColor::ColorName)) {
        style.setColor(edtModal->text(), no, name);
    }
}

void TfrmGoodsMdy::sizeSetText(const QString& text)
{
    QString no;
    QString name;
    // Same handling as the colour, using FindSize and the size picker.
    if (text.isEmpty() ||
        chooseTyped(this, text, FindSize(style.connection(), text, 0, no, name), "尺码不存在", no, name,
                    &TfrmSelSize::SizeNo, &TfrmSelSize::SizeName)) {
        style.setSize(edtModal->text(), no, name);
    }
}

// ---------------------------------------------------------------- rows and saving

void TfrmGoodsMdy::btnDAddClick()
{
    try {
        // If append fails, the error is reported and the focus stays where it was; otherwise the
        // grid gets the focus on the colour column.
        style.tmp.append();
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
        return;
    }
    grid->setFocus();
    grid->setCurrentColumn(0);
}

bool TfrmGoodsMdy::headerComplete()
{
    const struct {
        QLineEdit* edit;
        const char* message;
    } required[] = {
        {edtModal, "款号不能为空"},
        {edtName, "商品名称不能为空"},
        {edtType, "商品类别不能为空"},
    };
    // The fields are checked in this order. The first empty one gets the message and the focus, so
    // only one message shows per save.
    for (const auto& r : required) {
        if (r.edit->text().isEmpty()) {
            ShowInfo(QString::fromUtf8(r.message));
            r.edit->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmGoodsMdy::numbersWithinLimits()
{
    return !editors().refusedByLimits();
}

StyleHeaderEditors TfrmGoodsMdy::editors() const
{
    // Built anew on each call from the current editor pointers; the retail price is named "销售单价"
    // in limit messages.
    return {edtName,      edtSpdw,    edtHlpcode, edtType,     edtBrand, cboSeason,
            edtMarkprice, edtInprice, edtLsprice, edtVipprice, edtScore, QStringLiteral("销售单价")};
}

GoodsStyleHeader TfrmGoodsMdy::header() const
{
    GoodsStyleHeader h;
    // The style number is set here, because StyleHeaderEditors::read fills everything else.
    h.spmodal = edtModal->text();
    editors().read(h);
    return h;
}

void TfrmGoodsMdy::btnSaveClick()
{
    if (!headerComplete() || !numbersWithinLimits()) {
        return;
    }
    RecordSet& tmp = style.tmp;
    // An editor still open in the grid is written to its cell first. If the grid refuses the
    // value, the save stops.
    if (!grid->commitEdit()) {
        return;
    }
    // A new row nobody typed in is no row of the style.
    if (tmp.state() == RecordSet::State::Insert && !tmp.modified()) {
        tmp.cancel();
    }
    // Once the blank new row is dropped, a style with no rows cannot be saved.
    if (tmp.isEmpty()) {
        ShowInfo(QStringLiteral("商品编码信息不能为空"));
        return;
    }
    try {
        // Posting runs tmp.beforePost, which throws when a goods code is missing. That error and
        // any other post error are reported, and the save stops.
        tmp.post();
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
        return;
    }
    // A failed save has already shown its message; the dialog stays open with its rows.
    if (!SaveStyle()) {
        return;
    }
    // TfrmGoods sets Mode to 1 for adding and 2 for modifying. After adding, the form is cleared
    // for another style; after modifying, the dialog closes as Accepted.
    if (Mode == 1) {
        clearForNextStyle();
    } else {
        accept();
    }
}

bool TfrmGoodsMdy::SaveStyle()
{
    // Grid updates are held while the style is saved. The catch turns any exception into an error
    // message, so endUpdate is always reached and the result says whether the save went through.
    grid->beginUpdate();
    bool saved = true;
    try {
        style.SaveStyle(header());
    } catch (const std::exception& e) {
        prompter().message(MsgIcon::Error, QStringLiteral("错误"),
                           QStringLiteral("保存错误(") + errorText(e) + QLatin1Char(')'));
        saved = false;
    }
    grid->endUpdate();
    return saved;
}

void TfrmGoodsMdy::clearForNextStyle()
{
    // Only the style number, name, unit and help code are emptied, and the numbers are reset to 0.
    // Category, brand and season are kept for the next style.
    for (QLineEdit* e : {edtModal, edtName, edtSpdw, edtHlpcode}) {
        e->clear();
    }
    for (QLineEdit* e : {edtInprice, edtMarkprice, edtLsprice, edtVipprice, edtScore}) {
        e->setText(QStringLiteral("0"));
    }
    // The rows are emptied, so the next style starts with none.
    style.tmp.emptyRows();
    edtModal->setFocus();
}
