// The quick goods entry tabs at the bottom of the purchase receipt page.
#include "TfrmDjCg.h"

#include "core/DbError.h"
#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/TextLimits.h"
#include "masterdata/ui/StyleHeaderEditors.h"
#include "masterdata/ui/TfrmSelBrand.h"
#include "masterdata/ui/TfrmSelColor.h"
#include "masterdata/ui/TfrmSelGoods.h"
#include "masterdata/ui/TfrmSelGoodsType.h"
#include "masterdata/ui/TfrmSelModal.h"
#include "masterdata/ui/TfrmSelSize.h"
#include "widgets/DbGrid.h"
#include "widgets/NumberEdit.h"
#include "widgets/PickEdit.h"
#include "widgets/Prompter.h"
#include "widgets/ShopApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

// Text and title colour of the matrix's total column.
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kInfoBackground(0xFF, 0xFF, 0xE1);
// The quick entry open: its tabs with their editors and a few matrix rows.
constexpr int kQuickHeight = 292;

// The name becomes the object name, and maxLength limits what can be typed.
QLineEdit* newEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// Money editors by default; only the quantity field of the single-goods tab passes
// NumberKind::Quantity.
QLineEdit* newNumber(QWidget* parent, const char* name, NumberKind kind = NumberKind::Money)
{
    return newNumberEdit(parent, QString::fromLatin1(name), kind);
}

// A field that takes typing and looks it up when left.
PickEdit* newLookUp(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new PickEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    // With this set, quickKey opens the picker when Enter is pressed in an empty field.
    e->setEnterPicksWhenEmpty(true);
    return e;
}

// A category or brand: "[" + code + "]" + name, chosen only.
PickEdit* newPick(QWidget* parent, const char* name)
{
    return PickEdit::reference(parent, QString::fromLatin1(name));
}

QComboBox* newSeason(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // The empty first entry lets a goods item have no season.
    c->addItems(
        {QString(), QStringLiteral("春"), QStringLiteral("夏"), QStringLiteral("秋"), QStringLiteral("冬")});
    return c;
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* newFlag(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    // Holds the new or loaded mark that TypedCode and the Load methods set, in red, in a fixed
    // 16-pixel slot beside its field.
    l->setFixedWidth(16);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    return l;
}

// An empty number editor counts 0, as everywhere goods prices are written.
double numberOf(const QLineEdit* e)
{
    return numberInputValue(e).value_or(0.0);
}

// The label is a UTF-16 literal, so the u"..." strings in the tab builders pass straight in.
struct Field {
    const char16_t* label;
    QWidget* field;
};

// Label and field pairs, `columns` pairs to a row, in Enter order.
QGridLayout* fieldGrid(QWidget* parent, std::initializer_list<Field> fields, int columns)
{
    // Item i goes to row i / columns, with its label in column (i % columns) * 2 and its field one
    // column to the right. Example with 4 columns: item 5 lands in row 1, label column 2, field
    // column 3. Only field columns stretch, and Tab follows list order.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int i = 0;
    QWidget* previous = nullptr;
    for (const Field& f : fields) {
        auto* label = new QLabel(QString::fromUtf16(f.label), parent);
        grid->addWidget(label, i / columns, (i % columns) * 2);
        grid->addWidget(f.field, i / columns, (i % columns) * 2 + 1);
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, f.field);
        }
        previous = f.field;
        ++i;
    }
    for (int c = 0; c < columns; ++c) {
        grid->setColumnStretch(c * 2 + 1, 1);
    }
    return grid;
}

// A look-up field with its "新"/"补" flag beside it.
QWidget* withFlag(QWidget* parent, QWidget* field, QLabel* flag)
{
    // The box becomes the field's parent and passes focus to it, so fieldGrid's tab order and
    // setFocus on the box both reach the field.
    auto* box = new QWidget(parent);
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    field->setParent(box);
    flag->setParent(box);
    lay->addWidget(field, 1);
    lay->addWidget(flag);
    box->setFocusProxy(field);
    return box;
}

StyleHeaderEditors matrixEditors(const TfrmDjCg& f)
{
    // Built afresh on each call, by value, from the matrix tab's header editors in this order.
    // normalEditors does the same for the single-goods tab.
    return {f.edtName,    f.edtSpdw,     f.edtHlpcode,   f.edtType,
            f.edtBrand,   f.cboSeason,   f.edtMarkprice, f.edtInprice,
            f.edtLsprice, f.edtVipprice, f.edtScore,     QStringLiteral("零售单价")};
}

StyleHeaderEditors normalEditors(const TfrmDjCg& f)
{
    return {f.edtName2,    f.edtSpdw2,     f.edtHlpcode2,   f.edtType2,
            f.edtBrand2,   f.cboSeason2,   f.edtMarkprice2, f.edtInprice2,
            f.edtLsprice2, f.edtVipprice2, f.edtScore2,     QStringLiteral("零售单价")};
}

// A field that shows a colour's (or size's) name and keeps its code aside.
// `find` looks a typed text up (count, first code and name); `choose` opens the
// picker with a search text and tells whether something was chosen.
using CodeFinder = std::function<int(const QString& text, QString& no, QString& name)>;
using CodeChooser = std::function<bool(const QString& search, QString& no, QString& name)>;

void chooseCode(QLineEdit* edit, QString& no, QString& taken, const CodeChooser& choose,
                const QString& search)
{
    // Example: choosing a colour sets no to its code, shows its name, and records the name as
    // taken so a later takeCodeText sees no change.
    QString code;
    QString name;
    if (choose(search, code, name)) {
        no = code;
        edit->setText(name);
        taken = name;
    } else if (!search.isEmpty()) {
        // The typed text was not taken: the field shows again what its code stands for.
        edit->setText(taken);
    }
}

void takeCodeText(QLineEdit* edit, QString& no, QString& taken, const CodeFinder& find,
                  const CodeChooser& choose)
{
    const QString text = edit->text();
    // Unchanged since the last take: nothing is looked up, so leaving the field twice queries
    // once.
    if (text == taken) {
        return;
    }
    // An emptied field clears the kept code.
    if (text.isEmpty()) {
        no.clear();
        taken.clear();
        return;
    }
    try {
        QString code;
        QString name;
        const int n = find(text, code, name);
        // Several matches open the picker with the typed text; a cancelled picker puts back the
        // previously taken name.
        if (n > 1) {
            chooseCode(edit, no, taken, choose, text);
            return;
        }
        // Nothing found empties the field without a message.
        no = n == 1 ? code : QString();
        // Example: one match for a typed text shows the found name and keeps its code. No match
        // empties the field and clears the code.
        edit->setText(n == 1 ? name : QString());
        taken = edit->text();
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
    }
}

bool isEnter(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier;
}

// A field where a code is typed and looked up when left: the style number of
// the matrix, the goods code of the single item. One match is taken and loaded,
// none marks the text as new, several open the picker with the text.
struct TypedCode {
    // The code field, a pointer to the page member holding its last taken text, and the label that
    // marks a code as new or loaded.
    QLineEdit* edit;
    QString* taken;
    QLabel* flag;
    std::function<int(const QString& text, QString& found)> find;
    std::function<QString(const QString& search)> choose;  // empty: cancelled
    std::function<void(const QString& code)> load;
    std::function<void()> clear;

    // Only a non-empty choice changes anything: the field shows the code, the item is loaded, and
    // the code becomes the taken text.
    void pick(const QString& search) const
    {
        const QString code = choose(search);
        if (!code.isEmpty()) {
            edit->setText(code);
            load(code);
            *taken = code;
        }
    }

    void take() const
    {
        const QString text = edit->text();
        if (text == *taken) {
            return;
        }
        if (text.isEmpty()) {
            taken->clear();
            clear();
            return;
        }
        try {
            QString found;
            const int n = find(text, found);
            if (n == 0) {
                *taken = text;
                clear();
                flag->setText(QuickText::kNew);
            } else if (n == 1) {
                // The field shows the matched code, which is recorded as taken before load fills
                // the other editors.
                edit->setText(found);
                *taken = found;
                load(found);
            } else {
                // Several matches open the picker; a cancel leaves the text and the taken value as
                // they were, so the next take looks it up again.
                pick(text);
            }
        } catch (const std::exception& e) {
            HandleUncaughtError(e);
        }
    }
};

TypedCode modalField(TfrmDjCg& f)
{
    // Captures the page by reference; the TypedCode is built for one call and used at once.
    return {f.edtModal,
            &f.FModalText,
            f.lblNew,
            [](const QString& text, QString& found) { return FindModal(dmMain->conn, text, found); },
            [&f](const QString& search) {
                TfrmSelModal dlg(&f);
                if (!search.isEmpty()) {
                    dlg.edt->setText(search);
                }
                return dlg.exec() == QDialog::Accepted ? dlg.SpModal : QString();
            },
            [&f](const QString& code) { f.LoadModal(code); },
            [&f] { f.ClearMatrixInputs(); }};
}

TypedCode spnoField(TfrmDjCg& f)
{
    // Same wiring as modalField for the single-goods code, with the goods lookup, goods picker,
    // LoadGoods2 and ClearNormalInputs.
    return {f.edtSpno2,
            &f.FSpnoText2,
            f.lblNew2,
            [](const QString& text, QString& found) { return FindGoods(dmMain->conn, text, found); },
            [&f](const QString& search) {
                TfrmSelGoods dlg(&f);
                if (!search.isEmpty()) {
                    dlg.edt->setText(search);
                }
                return dlg.exec() == QDialog::Accepted ? dlg.SpNo : QString();
            },
            [&f](const QString& code) { f.LoadGoods2(code); },
            [&f] { f.ClearNormalInputs(); }};
}

}  // namespace

// ---------------------------------------------------------------- building

void TfrmDjCg::createQuickTabs()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabMatrix = createMatrixTab();
    tabNormal = createNormalTab();
    // Both tabs must exist first, since the number inputs belong to their editors.
    matrixEditors(*this).setNumberInputs();
    normalEditors(*this).setNumberInputs();
    PageControl1->addTab(tabMatrix, QStringLiteral("网格输入模式"));
    PageControl1->addTab(tabNormal, QStringLiteral("普通输入模式"));
    PageControl1->setFixedHeight(kQuickHeight);
    pageLayout->addWidget(PageControl1);

    btnQuickFold = new QToolButton(PageControl1);
    btnQuickFold->setObjectName(QStringLiteral("btnQuickFold"));
    // Without focus, clicking the button cannot put focus inside PageControl1, which would make
    // the focus watch below reopen the entry at once.
    btnQuickFold->setFocusPolicy(Qt::NoFocus);
    btnQuickFold->setAutoRaise(true);
    PageControl1->setCornerWidget(btnQuickFold, Qt::TopRightCorner);
    connect(btnQuickFold, &QToolButton::clicked, this, [this] {
        // Any click marks the fold as the operator's choice, so resizing no longer folds or opens
        // it.
        m_quickFoldChosen = true;
        setQuickFolded(!m_quickFolded);
    });
    // Choosing a tab, or going into a field of the quick entry, opens it.
    connect(PageControl1, &QTabWidget::tabBarClicked, this, [this] { openQuickByOperator(); });
    // Watches the whole application's focus; the connection is kept so the destructor can cut it
    // before the page's editors go.
    m_quickFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && PageControl1->isAncestorOf(now)) {
            openQuickByOperator();
        }
    });
    setQuickFolded(false);

    // PickEdit fields count as line edits here, so every look-up and plain field of both tabs gets
    // its Enter handled by quickKey and its focus by quickFocus.
    for (QWidget* w : tabMatrix->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr) {
            w->installEventFilter(this);
        }
    }
    for (QWidget* w : tabNormal->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr) {
            w->installEventFilter(this);
        }
    }

    // The rules were read once, with the page.
    lblTip->setText(quick.ShowCodeRuleTip());
    // Without the matrix only the single-goods tab shows and is made current; with it, the matrix
    // is emptied and given its columns.
    if (quick.MatrixOffered()) {
        ClearMatrixInputs();
        BuildMatrix();
    } else {
        PageControl1->setTabVisible(0, false);
        PageControl1->setCurrentIndex(1);
    }
    // The single-goods tab is reset either way, which also puts 0 in its quantity.
    ClearNormalInputs();
}

QWidget* TfrmDjCg::createMatrixTab()
{
    // Created without a parent; addTab in createQuickTabs makes the tab widget its owner.
    auto* tab = new QWidget;
    edtModal = newLookUp(tab, "edtModal", TextLimit::kStyleNo);
    lblNew = newFlag(tab, "lblNew");
    edtName = newEdit(tab, "edtName", TextLimit::kGoodsName);
    edtSpdw = newEdit(tab, "edtSpdw", TextLimit::kUnit);
    edtHlpcode = newEdit(tab, "edtHlpcode", TextLimit::kHelpCode);
    edtType = newPick(tab, "edtType");
    edtBrand = newPick(tab, "edtBrand");
    edtBrand->setClearKeys(true);
    cboSeason = newSeason(tab, "cboSeason");
    edtMarkprice = newNumber(tab, "edtMarkprice");
    edtInprice = newNumber(tab, "edtInprice");
    edtLsprice = newNumber(tab, "edtLsprice");
    edtVipprice = newNumber(tab, "edtVipprice");
    edtScore = newNumber(tab, "edtScore");
    // Twelve fields four to a row give three rows, in the order Enter and Tab move through them.
    QGridLayout* fields = fieldGrid(tab,
                                    {
                                        {u"款  号", withFlag(tab, edtModal, lblNew)},
                                        {u"商品名称", edtName},
                                        {u"商品单位", edtSpdw},
                                        {u"拼音简码", edtHlpcode},
                                        {u"商品类别", edtType},
                                        {u"品    牌", edtBrand},
                                        {u"季  节", cboSeason},
                                        {u"吊牌价", edtMarkprice},
                                        {u"进货单价", edtInprice},
                                        {u"零售单价", edtLsprice},
                                        {u"会员单价", edtVipprice},
                                        {u"单品积分", edtScore},
                                    },
                                    4);

    btnAdd = newButton(tab, "btnAdd", QStringLiteral("添加商品"));
    btnDAdd1 = newButton(tab, "btnDAdd1", QStringLiteral("增行"));
    btnDDel1 = newButton(tab, "btnDDel1", QStringLiteral("删行"));
    lblTip = new QLabel(tab);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnDAdd1, btnDDel1}) {
        bar->addWidget(b);
    }
    bar->addSpacing(12);
    bar->addWidget(lblTip, 1);

    grid1 = new DbGrid(tab);
    grid1->setObjectName(QStringLiteral("grid1"));
    grid1->setFooterVisible(true);
    grid1->setEnterMovesToNextCell(true);
    grid1->setAlwaysShowEditor(true);

    auto* lay = new QVBoxLayout(tab);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    lay->addLayout(fields);
    lay->addLayout(bar);
    lay->addWidget(grid1, 1);

    edtModal->onPick = [this] { edtModalButtonClick(); };
    edtType->onPick = [this] {
        TfrmSelGoodsType dlg(this);
        if (dlg.exec() == QDialog::Accepted && !dlg.TypeNo.isEmpty()) {
            // A cancelled choice or an empty code keeps the category.
            edtType->setPick(dlg.TypeNo, dlg.TypeName);
        }
    };
    edtBrand->onPick = [this] {
        TfrmSelBrand dlg(this);
        if (dlg.exec() == QDialog::Accepted && !dlg.BrandNo.isEmpty()) {
            edtBrand->setPick(dlg.BrandNo, dlg.BrandName);
        }
    };
    // The matrix always has the sizes of the category shown.
    connect(edtType, &QLineEdit::textChanged, this, [this] { BuildMatrix(); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmDjCg::btnAddClick);
    connect(btnDAdd1, &QPushButton::clicked, this, &TfrmDjCg::btnDAdd1Click);
    connect(btnDDel1, &QPushButton::clicked, this, &TfrmDjCg::btnDDel1Click);
    return tab;
}

QWidget* TfrmDjCg::createNormalTab()
{
    auto* tab = new QWidget;
    edtSpno2 = newLookUp(tab, "edtSpno2", TextLimit::kCode);
    lblNew2 = newFlag(tab, "lblNew2");
    edtBarcode2 = newEdit(tab, "edtBarcode2", TextLimit::kCode);
    edtModal2 = newEdit(tab, "edtModal2", TextLimit::kStyleNo);
    edtColor2 = newLookUp(tab, "edtColor2", 50);
    edtSize2 = newLookUp(tab, "edtSize2", 50);
    edtName2 = newEdit(tab, "edtName2", TextLimit::kGoodsName);
    edtSpdw2 = newEdit(tab, "edtSpdw2", TextLimit::kUnit);
    edtHlpcode2 = newEdit(tab, "edtHlpcode2", TextLimit::kHelpCode);
    edtType2 = newPick(tab, "edtType2");
    edtBrand2 = newPick(tab, "edtBrand2");
    edtBrand2->setClearKeys(true);
    cboSeason2 = newSeason(tab, "cboSeason2");
    edtMarkprice2 = newNumber(tab, "edtMarkprice2");
    edtInprice2 = newNumber(tab, "edtInprice2");
    edtLsprice2 = newNumber(tab, "edtLsprice2");
    edtVipprice2 = newNumber(tab, "edtVipprice2");
    edtScore2 = newNumber(tab, "edtScore2");
    edtSl2 = newNumber(tab, "edtSl2", NumberKind::Quantity);
    btnAdd2 = newButton(tab, "btnAdd2", QStringLiteral("添加商品"));
    // Seventeen fields four to a row fill rows 0 to 3 and put the quantity, item 16, alone in row
    // 4, columns 0 and 1. The add button goes in row 4 at column 3 across two columns.
    QGridLayout* fields = fieldGrid(tab,
                                    {
                                        {u"商品编码", withFlag(tab, edtSpno2, lblNew2)},
                                        {u"商品条码", edtBarcode2},
                                        {u"款  号", edtModal2},
                                        {u"颜  色", edtColor2},
                                        {u"尺  码", edtSize2},
                                        {u"商品名称", edtName2},
                                        {u"商品单位", edtSpdw2},
                                        {u"拼音简码", edtHlpcode2},
                                        {u"商品类别", edtType2},
                                        {u"品    牌", edtBrand2},
                                        {u"季  节", cboSeason2},
                                        {u"吊牌价", edtMarkprice2},
                                        {u"进货单价", edtInprice2},
                                        {u"零售单价", edtLsprice2},
                                        {u"会员单价", edtVipprice2},
                                        {u"单品积分", edtScore2},
                                        {u"进货数量", edtSl2},
                                    },
                                    4);
    fields->addWidget(btnAdd2, 4, 3, 1, 2);
    QWidget::setTabOrder(edtSl2, btnAdd2);
    auto* lay = new QVBoxLayout(tab);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(fields);
    lay->addStretch(1);

    edtSpno2->onPick = [this] { edtSpno2ButtonClick(); };
    edtColor2->onPick = [this] { edtColor2ButtonClick(); };
    edtSize2->onPick = [this] { edtSize2ButtonClick(); };
    edtType2->onPick = [this] {
        TfrmSelGoodsType dlg(this);
        if (dlg.exec() != QDialog::Accepted || dlg.TypeNo.isEmpty()) {
            return;
        }
        // Compared before setPick replaces the code.
        const bool changed = dlg.TypeNo != edtType2->code();
        edtType2->setPick(dlg.TypeNo, dlg.TypeName);
        // A size from outside the new category's size group would not fit it.
        if (changed && GetTypeGroupId(dmMain->conn, dlg.TypeNo) > 0) {
            FSizeNo2.clear();
            FSizeText2.clear();
            edtSize2->clear();
        }
    };
    edtBrand2->onPick = [this] {
        TfrmSelBrand dlg(this);
        if (dlg.exec() == QDialog::Accepted && !dlg.BrandNo.isEmpty()) {
            edtBrand2->setPick(dlg.BrandNo, dlg.BrandName);
        }
    };
    connect(btnAdd2, &QPushButton::clicked, this, &TfrmDjCg::btnAdd2Click);
    return tab;
}

// ---------------------------------------------------------------- folding

void TfrmDjCg::setQuickFolded(bool folded)
{
    m_quickFolded = folded;
    btnQuickFold->setText(folded ? QStringLiteral("展开") : QStringLiteral("收起"));
    btnQuickFold->setToolTip(folded ? QStringLiteral("展开快速录入") : QStringLiteral("收起快速录入，多显示几行单据明细"));
    // Folded, the tabs stay in view; what lies under them is out of sight
    // until the operator opens them again.
    PageControl1->setFixedHeight(folded ? PageControl1->tabBar()->sizeHint().height() + 2 : kQuickHeight);
}

void TfrmDjCg::openQuickByOperator()
{
    // Only an opening counts as the operator's choice; an entry already open is left alone.
    if (m_quickFolded) {
        m_quickFoldChosen = true;
        setQuickFolded(false);
    }
}

void TfrmDjCg::resizeEvent(QResizeEvent* e)
{
    TfrmDjBase::resizeEvent(e);
    if (!m_quickFoldChosen) {
        // The lines have their new height once the layout has run.
        QTimer::singleShot(0, this, &TfrmDjCg::fitQuickToRoom);
    }
}

void TfrmDjCg::fitQuickToRoom()
{
    // PageControl1 is null until createQuickTabs has run, and an operator's choice stops the
    // automatic fitting.
    if (m_quickFoldChosen || PageControl1 == nullptr) {
        return;
    }
    // The lines take whatever the quick entry leaves.
    const int linesOpen = grid->viewport()->height() + PageControl1->height() - kQuickHeight;
    setQuickFolded(linesOpen < kQuickRoomLines * grid->rowHeight());
}

// ---------------------------------------------------------------- keys and focus

bool TfrmDjCg::quickKey(QObject* watched, QKeyEvent* e)
{
    auto* w = qobject_cast<QWidget*>(watched);
    // Only a bare Enter inside the quick entry is handled; anything else goes back to headerKey.
    if (w == nullptr || PageControl1 == nullptr || !PageControl1->isAncestorOf(w) || !isEnter(e)) {
        return false;
    }
    // Empty look-up fields made by newLookUp open their picker on Enter instead of moving on.
    if (auto* pick = qobject_cast<PickEdit*>(w);
        pick != nullptr && pick->enterPicksWhenEmpty() && pick->text().isEmpty()) {
        pick->pick();
        return true;
    }
    // The season list, like every other editor, hands on to the next one: the tag price.
    focusNextChild();
    return true;
}

void TfrmDjCg::quickFocus(QObject* watched, QEvent* e)
{
    // Pairs each look-up field with its taken text and the member function that takes its typed
    // text.
    struct LookUp {
        QLineEdit* field;
        QString* taken;
        void (TfrmDjCg::*take)();
    };
    const LookUp lookUps[] = {
        {edtModal, &FModalText, &TfrmDjCg::TakeModalText},
        {edtSpno2, &FSpnoText2, &TfrmDjCg::TakeSpno2Text},
        {edtColor2, &FColorText2, &TfrmDjCg::TakeColor2Text},
        {edtSize2, &FSizeText2, &TfrmDjCg::TakeSize2Text},
    };
    for (const LookUp& l : lookUps) {
        // The fields are null until the tabs exist.
        if (watched != l.field || l.field == nullptr) {
            continue;
        }
        if (e->type() == QEvent::FocusIn) {
            *l.taken = l.field->text();
        } else if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // A picker or message box over the page is not leaving the field.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // A picker may open: never inside the focus change itself.
                QTimer::singleShot(0, this, l.take);
            }
        }
    }
}

void TfrmDjCg::focusQuickField(QuickField f, bool matrix)
{
    QWidget* w = nullptr;
    switch (f) {
        case QuickField::Modal:
            // The cast gives both branches of the conditional one type, since the two fields
            // differ in type.
            w = matrix ? static_cast<QWidget*>(edtModal) : edtModal2;
            break;
        case QuickField::Name:
            w = matrix ? edtName : edtName2;
            break;
        case QuickField::Type:
            w = matrix ? edtType : edtType2;
            break;
        case QuickField::Matrix:
            w = grid1;
            break;
        case QuickField::Spno:
            w = edtSpno2;
            break;
        case QuickField::Sl:
            w = edtSl2;
            break;
        case QuickField::Inprice:
            w = matrix ? edtInprice : edtInprice2;
            break;
        case QuickField::None:
            break;
    }
    if (w != nullptr) {
        w->setFocus();
    }
}

// ---------------------------------------------------------------- the matrix tab

void TfrmDjCg::BuildMatrix()
{
    // The grid lets go of the old matrix before it is replaced.
    grid1->setDataSet(nullptr);
    // The category's code decides the size columns.
    quick.BuildMatrix(edtType->code());
    SetupMatrixColumns();
}

void TfrmDjCg::SetupMatrixColumns()
{
    // The matrix is emptied and the grid detached before its columns are removed, then attached
    // again at the end.
    quick.EmptyMatrix();
    grid1->setDataSet(nullptr);
    grid1->clearColumns();
    DbGridColumn& color = grid1->addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 70);
    color.setTitleAlignment(Qt::AlignCenter);
    color.setEditor(EditorKind::Pick);
    color.onEditButton = [this] { matrixColorPick(); };
    color.editButtonShortcut = QKeySequence(Qt::Key_F2);
    color.hint = QStringLiteral("按F2选择");
    color.onSetText = [this](const QString& text) { matrixColorSetText(text); };
    // Enter in an empty colour cell opens the picker and is consumed; with text, false leaves
    // Enter to the grid.
    color.onEditorEnter = [this](const QString& text) {
        if (!text.isEmpty()) {
            return false;
        }
        matrixColorPick();
        return true;
    };
    color.setFooter(FooterKind::Text, QStringLiteral("合计"));
    // Wide enough that no quantity is cut: a cell holds up to 99999, a column's
    // sum and a row's total several of them.
    const QFontMetrics fm(grid1->font());
    // At least 50 pixels, or the width of the widest quantity text plus 12; the total column
    // measures one digit more in bold.
    const int sizeWidth = qMax(50, fm.horizontalAdvance(QStringLiteral("-9999999")) + 12);
    QFont boldFont = grid1->font();
    boldFont.setBold(true);
    const int totalWidth =
        qMax(60, QFontMetrics(boldFont).horizontalAdvance(QStringLiteral("-99999999")) + 12);
    for (int i = 0; i < quick.sizeCount(); ++i) {
        // One quantity column per size of the current matrix, summed in the footer.
        DbGridColumn& c = grid1->addColumn(QuickGoods::sizeField(i), quick.sizeTitle(i), sizeWidth);
        c.setTitleAlignment(Qt::AlignCenter);
        c.setNumberKind(NumberKind::Quantity);
        c.setFooter(FooterKind::Sum);
    }
    DbGridColumn& hj = grid1->addColumn(QStringLiteral("hj"), QStringLiteral("合计"), totalWidth);
    hj.setTitleAlignment(Qt::AlignCenter);
    hj.setReadOnly(true);
    hj.bold = true;
    hj.fontColor = kBlue;
    hj.titleColor = kBlue;
    hj.color = kInfoBackground;
    hj.setFooter(FooterKind::Sum);
    grid1->setDataSet(&quick.tmp());
}

void TfrmDjCg::ClearMatrixInputs()
{
    // The style field and FModalText are left alone; btnAddClick clears them after a successful
    // add.
    matrixEditors(*this).clear();
    lblNew->clear();
}

void TfrmDjCg::edtModalButtonClick(const QString& search)
{
    modalField(*this).pick(search);
}

void TfrmDjCg::TakeModalText()
{
    modalField(*this).take();
}

void TfrmDjCg::LoadModal(const QString& spmodal)
{
    const std::optional<QuickStyle> s = quick.LoadModal(spmodal);
    // Without a loaded style nothing on the tab changes.
    if (!s) {
        return;
    }
    matrixEditors(*this).show(s->header, s->typename_, s->brandname);
    lblNew->setText(QuickText::kLoaded);
    // Runs after show, since a category change made by show rebuilds and empties the matrix.
    quick.LoadModalColors(spmodal);
}

void TfrmDjCg::matrixColorPick(const QString& search)
{
    QString no;
    QString name;
    // A colour is set only when the matrix has a current row.
    if (colorChooser()(search, no, name) && quick.tmp().recNo() >= 0) {
        quick.setColor(no, name);
    }
}

void TfrmDjCg::matrixColorSetText(const QString& text)
{
    if (text.isEmpty()) {
        quick.setColor(QString(), QString());
        return;
    }
    QString no;
    QString name;
    const int n = FindColor(dmMain->conn, text, no, name);
    if (n == 0) {
        // No match throws back to the cell's set-text caller with the message.
        throw Refused(QStringLiteral("颜色不存在"));
    }
    if (n == 1) {
        quick.setColor(no, name);
        return;
    }
    // The cell is being left: the picker opens once that is over.
    const int row = quick.tmp().recNo();
    QTimer::singleShot(0, this, [this, row, text] {
        RecordSet& t = quick.tmp();
        if (row < 0 || row >= t.recordCount()) {
            return;
        }
        try {
            t.moveTo(row);
            matrixColorPick(text);
        } catch (const std::exception& e) {
            HandleUncaughtError(e);
        }
    });
}

void TfrmDjCg::btnDAdd1Click()
{
    // An edit the grid cannot commit leaves the matrix as it is.
    if (!grid1->commitEdit()) {
        return;
    }
    try {
        quick.tmp().append();
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
        return;
    }
    grid1->setFocus();
    // The new row starts in column 0, the colour.
    grid1->setCurrentColumn(0);
}

void TfrmDjCg::btnDDel1Click()
{
    if (quick.tmp().isEmpty()) {
        return;
    }
    if (!AskYesNo(QStringLiteral("要删除当前行吗？"))) {
        return;
    }
    RecordSet& t = quick.tmp();
    // A row not yet posted is dropped; a posted one is removed.
    if (t.state() == RecordSet::State::Insert) {
        t.cancel();
    } else {
        t.remove();
    }
}

GoodsStyleHeader TfrmDjCg::matrixHeader() const
{
    GoodsStyleHeader h;
    // The style number is read as typed, after btnAddClick has taken it.
    h.spmodal = edtModal->text();
    matrixEditors(*this).read(h);
    return h;
}

void TfrmDjCg::btnAddClick()
{
    // A typed style not taken yet is taken as leaving its field would.
    if (edtModal->text() != FModalText) {
        TakeModalText();
    }
    if (!grid1->commitEdit()) {
        return;
    }
    RecordSet& t = quick.tmp();
    try {
        // An inserted row nobody typed into is dropped and any other edit is posted, so the matrix
        // is complete before it is checked.
        if (t.state() == RecordSet::State::Insert && !t.modified()) {
            t.cancel();
        } else if (t.state() != RecordSet::State::Browse) {
            t.post();
        }
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
        return;
    }
    const GoodsStyleHeader h = matrixHeader();
    // A refused check shows its text and moves to the named field on the matrix tab; the limit
    // check comes only after it passes.
    const QuickCheck check = quick.ValidateMatrix(dj, h);
    if (check.refused()) {
        ShowInfo(check.text);
        focusQuickField(check.field, true);
        return;
    }
    if (matrixEditors(*this).refusedByLimits()) {
        return;
    }
    if (check.askZeroPrice && !AskYesNo(QuickText::kZeroPrice)) {
        edtInprice->setFocus();
        return;
    }
    // endUpdate is called on both the failing and the succeeding path.
    grid->beginUpdate();
    try {
        quick.AddFromMatrix(dj, h);
    } catch (const std::exception& e) {
        grid->endUpdate();
        HandleUncaughtError(e);
        return;
    }
    grid->endUpdate();
    ClearMatrixInputs();
    // The field and its taken text are cleared together, so leaving the empty field later takes
    // nothing.
    edtModal->clear();
    FModalText.clear();
}

// ---------------------------------------------------------------- the single goods tab

void TfrmDjCg::edtSpno2ButtonClick(const QString& search)
{
    spnoField(*this).pick(search);
}

void TfrmDjCg::TakeSpno2Text()
{
    spnoField(*this).take();
}

void TfrmDjCg::LoadGoods2(const QString& spno)
{
    // Nothing is loaded when no goods item comes back.
    const std::optional<SingleGoods> g = quick.LoadGoods2(spno);
    if (!g) {
        return;
    }
    edtBarcode2->setText(g->barcode);
    edtModal2->setText(g->header.spmodal);
    // The colour and size codes are kept aside, and the shown names are recorded as taken, so
    // leaving the fields does not look them up again.
    FColorNo2 = g->colorno;
    edtColor2->setText(g->colorname);
    FColorText2 = g->colorname;
    FSizeNo2 = g->sizeno;
    edtSize2->setText(g->sizename);
    FSizeText2 = g->sizename;
    normalEditors(*this).show(g->header, g->typename_, g->brandname);
    lblNew2->setText(QuickText::kLoaded);
}

void TfrmDjCg::ClearNormalInputs()
{
    // The goods code field is left alone, so an unknown code typed there stays for a new item.
    for (QLineEdit* e :
         {edtBarcode2, edtModal2, static_cast<QLineEdit*>(edtColor2), static_cast<QLineEdit*>(edtSize2)}) {
        e->clear();
    }
    normalEditors(*this).clear();
    edtSl2->setText(QStringLiteral("0"));
    lblNew2->clear();
    FColorNo2.clear();
    FColorText2.clear();
    FSizeNo2.clear();
    FSizeText2.clear();
}

void TfrmDjCg::edtColor2ButtonClick(const QString& search)
{
    chooseCode(edtColor2, FColorNo2, FColorText2, colorChooser(), search);
}

void TfrmDjCg::TakeColor2Text()
{
    takeCodeText(
        edtColor2, FColorNo2, FColorText2,
        [](const QString& text, QString& no, QString& name) {
            return FindColor(dmMain->conn, text, no, name);
        },
        colorChooser());
}

int TfrmDjCg::normalSizeGroup() const
{
    const QString typeno = edtType2->code();
    // No category means size group 0.
    return typeno.isEmpty() ? 0 : GetTypeGroupId(dmMain->conn, typeno);
}

void TfrmDjCg::edtSize2ButtonClick(const QString& search)
{
    chooseCode(edtSize2, FSizeNo2, FSizeText2, sizeChooser(), search);
}

void TfrmDjCg::TakeSize2Text()
{
    // The group is read once before the lookup, so FindSize searches within the current category's
    // group.
    const int group = normalSizeGroup();
    takeCodeText(
        edtSize2, FSizeNo2, FSizeText2,
        [group](const QString& text, QString& no, QString& name) {
            return FindSize(dmMain->conn, text, group, no, name);
        },
        sizeChooser());
}

std::function<bool(const QString&, QString&, QString&)> TfrmDjCg::colorChooser()
{
    return [this](const QString& search, QString& no, QString& name) {
        TfrmSelColor dlg(this);
        if (!search.isEmpty()) {
            dlg.edt->setText(search);
        }
        if (dlg.exec() != QDialog::Accepted || dlg.ColorNo.isEmpty()) {
            return false;
        }
        no = dlg.ColorNo;
        name = dlg.ColorName;
        return true;
    };
}

std::function<bool(const QString&, QString&, QString&)> TfrmDjCg::sizeChooser()
{
    return [this](const QString& search, QString& no, QString& name) {
        TfrmSelSize dlg(this);
        // The picker lists the sizes of the current category's group.
        dlg.SizeGroup = normalSizeGroup();
        if (!search.isEmpty()) {
            dlg.edt->setText(search);
        }
        if (dlg.exec() != QDialog::Accepted || dlg.SizeNo.isEmpty()) {
            return false;
        }
        no = dlg.SizeNo;
        name = dlg.SizeName;
        return true;
    };
}

SingleGoods TfrmDjCg::normalGoods() const
{
    SingleGoods g;
    g.spno = edtSpno2->text();
    g.barcode = edtBarcode2->text();
    // The kept codes, not the shown names, go into the goods item; an empty quantity counts 0.
    g.colorno = FColorNo2;
    g.sizeno = FSizeNo2;
    g.sl = numberOf(edtSl2);
    g.header.spmodal = edtModal2->text();
    normalEditors(*this).read(g.header);
    return g;
}

void TfrmDjCg::btnAdd2Click()
{
    // Typed texts not taken yet are taken as leaving their fields would.
    if (edtSpno2->text() != FSpnoText2) {
        TakeSpno2Text();
    }
    if (edtColor2->text() != FColorText2) {
        TakeColor2Text();
    }
    if (edtSize2->text() != FSizeText2) {
        TakeSize2Text();
    }
    const SingleGoods g = normalGoods();
    const QuickCheck check = quick.ValidateNormal(dj, g);
    if (check.refused()) {
        ShowInfo(check.text);
        focusQuickField(check.field, false);
        return;
    }
    // The limit checks run only after the goods item passes validation.
    if (normalEditors(*this).refusedByLimits() ||
        refuseNumberInput(edtSl2, NumberKind::Quantity, QStringLiteral("进货数量"))) {
        return;
    }
    if (check.askZeroPrice && !AskYesNo(QuickText::kZeroPrice)) {
        edtInprice2->setFocus();
        return;
    }
    try {
        quick.SaveGoods2(dj, g);
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
        return;
    }
    // After a save the tab is cleared, and then the goods code field with its taken text.
    ClearNormalInputs();
    edtSpno2->clear();
    FSpnoText2.clear();
}
