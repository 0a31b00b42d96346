/*
 * Drives the receipt page TfrmDjCg and its list dialog TfrmDjCgQry through their widgets. Each
 * test then checks the line record set, the messages recorded by TestPrompter and the rows written
 * to the database. Page tests build the form with open(), start a document with btnAppendClick,
 * and then type, press keys or click as a user would. Modal pickers are handled in advance by
 * whenModal callbacks, and prompter.answer sets the reply to the next question. The list tests
 * seed master and line rows around a fixed clock, so the default period and each filter give known
 * results.
 */
#include "documents/ui/TfrmDjCg.h"
#include "documents/ui/TfrmDjPd.h"

#include "app/RegisterForms.h"
#include "core/Clock.h"
#include "masterdata/ui/TfrmSelGoods.h"
#include "masterdata/ui/TfrmSelSeller.h"
#include "widgets/DbGrid.h"
#include "widgets/FormRegistry.h"
#include "widgets/PickEdit.h"

#include "support/DjFixture.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "widgets/PeriodEdit.h"

#include <memory>

namespace {

// Finds the row whose field equals value in the picker's query and confirms with OK. The ASSERTs
// only return from this helper, so a failed cast or locate marks the test failed while the caller
// carries on.
template <typename Picker>
void choose(QWidget* dlg, const char* field, const QString& value)
{
    auto* picker = qobject_cast<Picker*>(dlg);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->qry->locate(QString::fromLatin1(field), value)) << value.toStdString();
    picker->btnOk->click();
}

class DjCgPageTest : public DjFixture {
protected:
    // The form is destroyed before the fixture tears down, so it never outlives what
    // DjFixture::TearDown releases.
    void TearDown() override
    {
        form.reset();
        DjFixture::TearDown();
    }

    // Each call replaces any earlier form. showActive makes it the active window, which the focus
    // checks below rely on.
    TfrmDjCg* open()
    {
        form = std::make_unique<TfrmDjCg>();
        form->resize(1000, 640);
        showActive(form.get());
        return form.get();
    }

    // The Return carries "\r" as its text, so the box gets the same key event a keyboard would
    // send. Setting the text alone adds no line; the page acts on this key.
    void enterInput(const QString& text)
    {
        form->edtInput->setText(text);
        sendKey(form->edtInput, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }

    // The open cell editor of the line grid.
    QLineEdit* cellEditor() const
    {
        // Returns the first visible line edit under the grid viewport, or nullptr when no cell is
        // being edited. Hidden editors left in the viewport are skipped.
        for (QLineEdit* w : form->grid->viewport()->findChildren<QLineEdit*>()) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    }

    TestPrompter prompter;
    std::unique_ptr<TfrmDjCg> form;
};

TEST_F(DjCgPageTest, RegisteredAndEmptyUntilANewDocumentStarts)
{
    // Both page names must be creatable from a registry filled by RegisterForms.
    FormRegistry reg;
    RegisterForms(reg);
    for (const char* name : {"TfrmDjCg", "TfrmDjCgQry"}) {
        std::unique_ptr<QWidget> w(reg.create(QString::fromLatin1(name)));
        ASSERT_NE(w, nullptr) << name;
    }
    std::unique_ptr<QWidget> w(reg.create("TfrmDjCg"));
    auto* page = qobject_cast<TfrmDjBase*>(w.get());
    ASSERT_NE(page, nullptr);
    // A fresh page holds no document and is in mode 3. Only Append is enabled, and there is
    // nothing to ask on close.
    EXPECT_EQ(page->dj.FDjMode, 3);
    EXPECT_FALSE(page->dj.hasDj());
    EXPECT_TRUE(page->btnAppend->isEnabled());
    EXPECT_FALSE(page->btnSave->isEnabled());
    EXPECT_TRUE(page->CanClose());

    // Appending switches to mode 1, numbers the first document JH000001 and swaps which of Append
    // and Save is enabled.
    page->btnAppendClick();
    EXPECT_EQ(page->dj.FDjMode, 1);
    EXPECT_EQ(page->edtDjNo->text(), "JH000001");
    EXPECT_FALSE(page->btnAppend->isEnabled());
    EXPECT_TRUE(page->btnSave->isEnabled());
}

TEST_F(DjCgPageTest, ClosingAfterAFailedSaveKeepsThePage)
{
    open()->btnAppendClick();
    enterInput("A01");
    ASSERT_EQ(form->dj.qryD.recordCount(), 1);

    // No: nothing is written.
    prompter.answer(Answer::No);
    EXPECT_TRUE(form->CanClose());
    EXPECT_TRUE(snapshot().filter("djm:").isEmpty());

    // Yes, and the save is refused (no supplier): the page stays, with its line.
    prompter.clear();
    // The earlier texts were cleared, so this attempt records exactly three: the save question,
    // the missing-supplier refusal and the failed-save notice. The refused save keeps mode 1 and
    // the line.
    prompter.answer(Answer::Yes);
    EXPECT_FALSE(form->CanClose());
    EXPECT_EQ(prompter.texts(),
              (QStringList{"数据已修改，是否保存？", "请选择厂商", "单据保存失败(Operation aborted)"}));
    EXPECT_EQ(form->dj.FDjMode, 1);
    EXPECT_EQ(form->dj.qryD.recordCount(), 1);
    EXPECT_TRUE(snapshot().filter("djm:").isEmpty());

    // Yes with a supplier: saved, and the page may close.
    form->dj.setMaster("sellerno", "S01");
    // Setting the supplier on the master is enough for the same Yes to save the document and let
    // the page close.
    prompter.answer(Answer::Yes);
    EXPECT_TRUE(form->CanClose());
    EXPECT_EQ(rows("select djno, sellerno from djm"), QStringList{"JH000001|S01"});
}

TEST_F(DjCgPageTest, GoodsInputBox)
{
    open()->btnAppendClick();
    // The same code scanned twice gives two lines, and each Enter empties the box for the next
    // code.
    enterInput("6900000000011");
    enterInput("6900000000011");
    EXPECT_EQ(form->dj.qryD.recordCount(), 2) << "lines are never merged";
    EXPECT_TRUE(form->edtInput->text().isEmpty());

    // Text matching no goods gives a single information message and still empties the box.
    enterInput("nothing like it");
    EXPECT_EQ(prompter.entries().size(), 1);
    EXPECT_EQ(prompter.entries().last().icon, MsgIcon::Information);
    EXPECT_EQ(prompter.last(), "商品不存在");
    EXPECT_TRUE(form->edtInput->text().isEmpty());

    // Several hits: the picker with the text, its choice a new line.
    QString preset;
    whenModal([&](QWidget* dlg) {
        preset = qobject_cast<TfrmSelGoods*>(dlg)->edt->text();
        choose<TfrmSelGoods>(dlg, "spno", "A02");
    });
    enterInput("衬衫");
    EXPECT_EQ(preset, "衬衫");
    ASSERT_EQ(form->dj.qryD.recordCount(), 3);
    EXPECT_EQ(form->dj.qryD.valueAt(2, "spno").toString(), "A02");
    EXPECT_EQ(form->dj.qryD.valueAt(2, "price").toDouble(), 20);
    // The je footer sums the amounts of all three lines and shows two decimals.
    EXPECT_EQ(form->grid->footerText(form->grid->columnByField("je")->index()), "45.00");

    // Browsing: the box is off.
    form->dj.setMaster("sellerno", "S01");
    // After saving, the page is browsing and the input box is disabled.
    ASSERT_TRUE(form->btnSaveClick());
    EXPECT_FALSE(form->edtInput->isEnabled());
}

TEST_F(DjCgPageTest, GoodsCodeCellEnterAndF2)
{
    open()->btnAppendClick();
    // Adding a line moves the focus into the grid with an editor already open on the code column.
    form->btnDAddClick();
    ASSERT_TRUE(form->grid->isAncestorOf(QApplication::focusWidget()));
    QLineEdit* ed = cellEditor();
    ASSERT_NE(ed, nullptr);
    // A name typed into the code cell is resolved on Enter to its single matching goods, B01.
    ed->setText("长裤");
    sendKey(ed, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form->dj.qryD.asString("spno"), "B01");
    EXPECT_EQ(form->grid->currentColumn(), 1) << "Enter moves on";

    // F2 on the code cell opens the picker; its choice replaces the code and the price.
    form->grid->setCurrentColumn(0);
    // The picker's search text is narrowed to A02 before choosing. The chosen goods also brings
    // its price and colour name into the line.
    whenModal([](QWidget* dlg) {
        qobject_cast<TfrmSelGoods*>(dlg)->edt->setText("A02");
        choose<TfrmSelGoods>(dlg, "spno", "A02");
    });
    sendKey(form->grid, Qt::Key_F2);
    EXPECT_EQ(form->dj.qryD.asString("spno"), "A02");
    EXPECT_EQ(form->dj.qryD.asFloat("price"), 20);
    EXPECT_EQ(form->dj.qryD.value("_colorname").toString(), "黑色");
    EXPECT_TRUE(prompter.entries().isEmpty());
}

// A line typed from the keyboard: code, quantity, price, each taken with Enter.
TEST_F(DjCgPageTest, TypingALine)
{
    open()->btnAppendClick();
    form->dj.setMaster("sellerno", "S01");
    form->btnDAddClick();
    // Selects a column, types into its open editor and commits with Enter. The ASSERT only ends
    // this lambda.
    auto typeCell = [this](int col, const QString& text) {
        form->grid->setCurrentColumn(col);
        QLineEdit* ed = cellEditor();
        ASSERT_NE(ed, nullptr) << col;
        ed->setText(text);
        sendKey(ed, Qt::Key_Return, Qt::NoModifier, "\r");
    };
    typeCell(0, "6900000000035");
    typeCell(form->grid->columnByField("sl")->index(), "3");
    // The goods' price 0.333 times 3 is 0.999, which is stored as 1 because amounts are rounded to
    // cents.
    EXPECT_EQ(form->dj.qryD.asFloat("je"), 1) << "3 x 0.333";
    typeCell(form->grid->columnByField("price")->index(), "0.5");
    // Replacing the price recomputes the amount: 3 x 0.5 = 1.5.
    EXPECT_EQ(form->dj.qryD.asFloat("je"), 1.5);
    EXPECT_EQ(form->grid->footerText(form->grid->columnByField("je")->index()), "1.50");
    ASSERT_TRUE(form->btnSaveClick());
    // The saved line and the master total hjje both carry the amount 1.5.
    EXPECT_EQ(rows("select spno, sl, price, je from djd"), QStringList{"B01|3|0.5|1.5"});
    EXPECT_EQ(rows("select hjje from djm"), QStringList{"1.5"});
    EXPECT_TRUE(prompter.entries().isEmpty());
}

// A purchase price per piece keeps four decimals as typed, on the receipt and
// on the count; the amount is rounded to cents.
TEST_F(DjCgPageTest, UnitPricesKeepFourDecimalsAndAmountsTwo)
{
    // Both page types go through the same steps, and SCOPED_TRACE tags each failure with the
    // page's window title.
    const std::function<std::unique_ptr<TfrmDjBase>()> pages[] = {
        [] { return std::make_unique<TfrmDjCg>(); },
        [] { return std::make_unique<TfrmDjPd>(); },
    };
    for (const auto& make : pages) {
        std::unique_ptr<TfrmDjBase> page = make();
        SCOPED_TRACE(page->windowTitle().toStdString());
        page->resize(1000, 640);
        showActive(page.get());
        page->btnAppendClick();
        page->dj.setMaster("sellerno", "S01");
        page->btnDAddClick();
        page->dj.qryD.setValue("spno", "A01");
        page->dj.qryD.setValue("sl", 3.0);
        page->grid->setFocus();
        // With the grid focused, moving to the price column opens its editor. The loop below keeps
        // the last visible line edit in the viewport.
        page->grid->setCurrentColumn(page->grid->columnByField("price")->index());
        QLineEdit* ed = nullptr;
        for (QLineEdit* w : page->grid->viewport()->findChildren<QLineEdit*>()) {
            if (w->isVisible()) {
                ed = w;
            }
        }
        ASSERT_NE(ed, nullptr);
        ed->selectAll();
        // Typed key by key so the editor's input limit applies: the fifth decimal is refused,
        // leaving 0.3333.
        QTest::keyClicks(ed, QStringLiteral("0.33335"));
        EXPECT_EQ(ed->text(), "0.3333") << "a fifth decimal is not taken";
        sendKey(ed, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_EQ(page->dj.qryD.asFloat("price"), 0.3333);
        // 0.3333 x 3 = 0.9999, which rounds to 1 at cents.
        EXPECT_EQ(page->dj.qryD.asFloat("je"), 1);
        EXPECT_EQ(page->grid->cellText(0, page->grid->columnByField("price")->index()), "0.3333");
        ASSERT_TRUE(page->btnSaveClick());
        // Filtering by the page's own FDjType keeps the two iterations apart, since both save into
        // the same tables within one test.
        EXPECT_EQ(rows("select price, inprice, je from djd d join djm m on m.pid = d.pid where m.djtype = '" +
                       page->dj.FDjType + "'"),
                  QStringList{"0.3333|0.3333|1"});
        // Rechecked after the save, so the shown price must still keep four decimals.
        EXPECT_EQ(page->grid->cellText(0, page->grid->columnByField("price")->index()), "0.3333");
    }
}

TEST_F(DjCgPageTest, ALineTheGridAppendsAndNobodyTypesInGoesAgain)
{
    open()->btnAppendClick();
    enterInput("A01");
    form->grid->setFocus();
    // Column 6 of the only line is current, so Down moves past the last line and the grid appends
    // a new one in Insert state.
    form->grid->setCurrentIndex(form->grid->gridModel()->index(0, 6));
    sendKey(form->grid, Qt::Key_Down);
    ASSERT_EQ(form->dj.qryD.recordCount(), 2);
    EXPECT_EQ(form->dj.qryD.state(), RecordSet::State::Insert);
    // Leaving the untouched new line with Up drops it without a message. FNextXh stays 2, so no
    // serial is used up.
    sendKey(form->grid, Qt::Key_Up);
    EXPECT_EQ(form->dj.qryD.recordCount(), 1);
    EXPECT_TRUE(prompter.entries().isEmpty());
    EXPECT_EQ(form->dj.FNextXh, 2);

    // Typed in, it is checked when left.
    sendKey(form->grid, Qt::Key_Down);
    // Once a quantity is set, the new line is checked on leaving. Without goods it is refused with
    // a message and kept.
    form->dj.qryD.setValue("sl", 2.0);
    sendKey(form->grid, Qt::Key_Up);
    EXPECT_EQ(prompter.texts(), QStringList{"请选择商品"});
    EXPECT_EQ(form->dj.qryD.recordCount(), 2);
}

TEST_F(DjCgPageTest, TypedQuantityStandsRightLikeAStoredOne)
{
    open()->btnAppendClick();
    enterInput("A01");
    const QModelIndex cell = form->grid->gridModel()->index(0, form->grid->columnByField("sl")->index());
    // Writes through the grid model as a cell edit would. The text "10" is stored as the number 10
    // and aligned right like a stored number.
    ASSERT_TRUE(form->grid->gridModel()->setData(cell, "10", Qt::EditRole));
    EXPECT_EQ(form->dj.qryD.asFloat("sl"), 10);
    EXPECT_TRUE(form->grid->gridModel()->data(cell, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
}

TEST_F(DjCgPageTest, SupplierLookUp)
{
    open()->btnAppendClick();
    PickEdit* s = form->edtSeller;
    // After append, the focus starts in the supplier field.
    ASSERT_TRUE(s->hasFocus());

    // One hit: taken on Enter, the name shown once the field is left.
    s->setText("天虹");
    sendKey(s, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form->dj.qryM.asString("sellerno"), "T01");
    // Processing events lets the focus move after Enter. Once the field is left, it shows the
    // supplier's name instead of its code.
    QApplication::processEvents();
    EXPECT_EQ(s->text(), "天虹");

    // Several: the picker with the text.
    s->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(s->text(), "T01") << "the code while editing";
    QString preset;
    whenModal([&](QWidget* dlg) {
        preset = qobject_cast<TfrmSelSeller*>(dlg)->edt->text();
        choose<TfrmSelSeller>(dlg, "sellerno", "S02");
    });
    s->setText("华");
    sendKey(s, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(preset, "华");
    EXPECT_EQ(form->dj.qryM.asString("sellerno"), "S02");

    // None: the application's error box, the focus kept, the supplier unchanged.
    showActive(form.get());
    s->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(s->hasFocus());
    s->setText("zzz");
    // Moving the focus to edtMm runs the check on leaving. With no match, the error appears, the
    // focus returns and sellerno keeps S02.
    form->edtMm->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(prompter.entries().size(), 1);
    EXPECT_EQ(prompter.entries().last().caption, "错误");
    EXPECT_EQ(prompter.last(), "厂商不存在");
    EXPECT_TRUE(s->hasFocus());
    EXPECT_EQ(form->dj.qryM.asString("sellerno"), "S02");
}

class DjCgListTest : public DjFixture {
protected:
    // Fixes the clock so the list's default period is a known day. It seeds type-101 documents at
    // that day's first and last second and at midnight after it, one type-302 document on the day,
    // and one more type-101 document with its line in djm2 and djd2.
    void SetUp() override
    {
        DjFixture::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
        conn().exec(
            "insert into djm (pid, djtype, djno, djdate, sellerno, psn_dj, hjje) values "
            "(1, '101', 'JH000009', '2026-05-10 00:00:00', 'S01', 'admin', 10), "
            "(2, '101', 'JH000010', '2026-05-10 23:59:59', 'S02', '张三', 20), "
            "(3, '101', 'JH000011', '2026-05-11 00:00:00', 'S01', 'admin', 30), "
            "(4, '302', 'PD000001', '2026-05-10 10:00:00', '', 'admin', 40)");
        conn().exec(
            "insert into djd (pid, xh, spno, sl, price, je) values (1, 1, 'A01', 1, 10, 10), "
            "(2, 1, 'A02', 1, 20, 20)");
        conn().exec(
            "insert into djm2 (pid, djtype, djno, djdate, sellerno, psn_dj, hjje) values "
            "(5, '101', 'JH000005', '2026-05-10 12:00:00', 'S01', 'admin', 50)");
        conn().exec("insert into djd2 (pid, xh, spno, sl, price, je) values (5, 1, 'B01', 3, 0.333, 1)");
    }

    QStringList listed()
    {
        QStringList out;
        // Collects djno from each master row in the list, in the order shown.
        for (int r = 0; r < list->qryM.recordCount(); ++r) {
            out << list->qryM.valueAt(r, "djno").toString();
        }
        return out;
    }

    std::unique_ptr<TfrmDjCgQry> list;
};

TEST_F(DjCgListTest, Conditions)
{
    list = std::make_unique<TfrmDjCgQry>();
    list->FormShow();
    EXPECT_EQ(list->edtSDT->value(), QDateTime(QDate(2026, 5, 10), QTime(0, 0, 0)));
    EXPECT_EQ(list->edtEDT->value(), QDateTime(QDate(2026, 5, 10), QTime(23, 59, 59)));
    // JH000011 lies past the period's end, PD000001 has another type and JH000005 is in djm2. That
    // leaves two rows, JH000010 before JH000009.
    EXPECT_EQ(listed(), (QStringList{"JH000010", "JH000009"})) << "the whole day, this type only";
    // The line grid shows the lines of the current master row, the single line of JH000010.
    EXPECT_EQ(list->gridD->dataSet()->recordCount(), 1);
    // The sellername footer shows 2, the count of listed documents.
    EXPECT_EQ(list->grid->footerText(list->grid->columnByField("sellername")->index()), "2");

    struct Case {
        const char* from;
        const char* to;
        const char* oper;
        QStringList expected;
    };
    // From "JH00001" as text keeps only JH000010: "JH000009" sorts before it at the seventh
    // character, and "JH000010" sorts after it because it is longer with it as prefix. To JH000009
    // keeps just that one, and 张 matches only psn_dj 张三. The lone quote and the quoted-or text
    // match no row instead of failing or listing every row.
    const Case cases[] = {
        {"JH00001", "", "", {"JH000010"}},  // compared as text
        {"", "JH000009", "", {"JH000009"}}, {"", "", "张", {"JH000010"}}, {"", "", "'", {}},
        {"x' or '1'='1", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "|" + c.to + "|" + c.oper);
        list->edtDjno->setText(QString::fromUtf8(c.from));
        list->edtDjno2->setText(QString::fromUtf8(c.to));
        list->edtOper->setText(QString::fromUtf8(c.oper));
        list->btnQueryClick();
        EXPECT_EQ(listed(), c.expected);
    }
    // Cleared so these conditions don't narrow the supplier and state checks below.
    list->edtDjno->clear();
    list->edtDjno2->clear();
    list->edtOper->clear();

    // The supplier condition, chosen in its picker and cleared by Delete.
    list->FSellerNo = "S02";
    // FSellerNo is set directly in place of a picker choice, and only JH000010 has S02.
    list->btnQueryClick();
    EXPECT_EQ(listed(), QStringList{"JH000010"});
    // Delete in the supplier field clears the condition, bringing back both documents.
    sendKey(list->edtSeller, Qt::Key_Delete);
    list->btnQueryClick();
    EXPECT_EQ(listed().size(), 2);

    // Voided documents with their lines from djd2, not opened.
    list->cboState->setCurrentIndex(1);
    // State index 1 lists from djm2, and the line grid reads djd2, where B01 is named 长裤.
    list->btnQueryClick();
    EXPECT_EQ(listed(), QStringList{"JH000005"});
    ASSERT_EQ(list->gridD->dataSet()->recordCount(), 1);
    EXPECT_EQ(list->gridD->dataSet()->valueAt(0, "spname").toString(), "长裤");
    EXPECT_FALSE(list->btnBrowse->isEnabled());
    // Browse is disabled for these rows. Calling its handler anyway leaves FPid 0 and the dialog
    // result 0.
    list->btnBrowseClick();
    EXPECT_EQ(list->FPid, 0);
    EXPECT_EQ(list->result(), 0);
}

TEST_F(DjCgListTest, Keys)
{
    // The dialog runs under exec(), and every check happens in the whenModal callback while it is
    // open.
    TfrmDjCgQry l;
    bool done = false;
    whenModal([&](QWidget* dlg) {
        auto* q = qobject_cast<TfrmDjCgQry*>(dlg);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->qryM.recordCount(), 2) << "queried when shown";
        showActive(q);  // focus moves only in the active window
        q->edtDjno->setFocus();
        q->edtDjno->setText("JH000010");
        // F2 in the number field runs the query, narrowing the list to the one document.
        sendKey(q->edtDjno, Qt::Key_F2);
        EXPECT_EQ(q->qryM.recordCount(), 1);
        // Enter moves on to the next condition, also from the state combo box. F4 jumps to the
        // grid and F1 back to the period start.
        sendKey(q->edtDjno, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_TRUE(q->edtDjno2->hasFocus());
        q->cboState->setFocus();
        sendKey(q->cboState, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_TRUE(q->edtOper->hasFocus());
        sendKey(q->edtOper, Qt::Key_F4);
        EXPECT_TRUE(q->grid->hasFocus());
        sendKey(q->grid, Qt::Key_F1);
        EXPECT_TRUE(q->edtSDT->hasFocus());
        done = true;
        // done is set before Escape, which closes the dialog, so the flag proves the callback
        // reached its end.
        sendKey(q->edtSDT, Qt::Key_Escape);
    });
    EXPECT_EQ(l.exec(), QDialog::Rejected);
    EXPECT_TRUE(done);
}

TEST_F(DjCgListTest, OpeningFromTheListBrowsesTheDocument)
{
    TestPrompter prompter;
    TfrmDjCg page;
    whenModal([](QWidget* dlg) {
        auto* l = qobject_cast<TfrmDjCgQry*>(dlg);
        ASSERT_NE(l, nullptr);
        // F3 on the grid opens the located document in the page that showed the list.
        ASSERT_TRUE(l->qryM.locate("djno", "JH000009"));
        sendKey(l->grid, Qt::Key_F3);
    });
    page.btnListClick();
    // The page shows the document in mode 3, with its number, its supplier's name and its one
    // line, and Modify enabled.
    EXPECT_EQ(page.dj.FDjMode, 3);
    EXPECT_EQ(page.edtDjNo->text(), "JH000009");
    EXPECT_EQ(page.edtSeller->text(), "华联服饰");
    EXPECT_EQ(page.dj.qryD.recordCount(), 1);
    EXPECT_TRUE(page.btnMdy->isEnabled());
}

}  // namespace
