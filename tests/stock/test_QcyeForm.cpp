// The opening balances page driven as the user does.
#include "stock/ui/TfrmQcye.h"

#include "core/Db.h"
#include "masterdata/ui/TfrmSelGoods.h"
#include "widgets/DbGrid.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Each test starts with three goods, where A01 and A02 share name and model but not barcode, and
// balance rows for A01 and B01 only, so A02 is the code a new row can take.
class QcyeFormTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        conn().exec(QStringLiteral(
            "insert into goods (spno, spname, spmodal, spdw, barcode) values "
            "('A01', '衬衫', 'K1', '件', '6900000000011'), ('A02', '衬衫', 'K1', '件', '6900000000028'), "
            "('B01', '长裤', 'K2', '条', '6900000000035')"));
        conn().exec(QStringLiteral("insert into bala (spno, qcsl, qcje) values ('A01', 5, 50), ('B01', 2, 20)"));
        // Built after the inserts, so the page's record set opens on the seeded rows.
        form = std::make_unique<TfrmQcye>(conn());
        form->resize(1000, 600);
        showActive(form.get());
    }
    void TearDown() override
    {
        // The form is destroyed first, while the connection and data module the base tear-down
        // resets still exist.
        form.reset();
        LoggedInTest::TearDown();
    }

    // Column positions come from field names, not fixed numbers.
    int col(const char* field) { return form->grid->columnByField(QString::fromLatin1(field))->index(); }
    // Types into the open cell editor of the current cell and presses Enter.
    void typeEnter(const QString& text)
    {
        // Every visible line edit in the viewport is scanned and the last one wins.
        form->grid->edit(form->grid->currentIndex());
        QLineEdit* le = nullptr;
        for (QLineEdit* w : form->grid->viewport()->findChildren<QLineEdit*>()) {
            if (w->isVisible()) {
                le = w;
            }
        }
        // A failed ASSERT here returns from this helper only; the calling test goes on.
        ASSERT_NE(le, nullptr);
        le->setText(text);
        // Only the press: Enter may close the editor (and a picker may run) meanwhile.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(le, &press);
    }
    // The balance table as "spno qcsl qcje" items in code order, joined by ", "; the numbers print
    // as reals, e.g. "A01 5.0 50.0, B01 2.0 20.0".
    QString bala()
    {
        return conn()
            .scalar(QStringLiteral("select group_concat(spno || ' ' || qcsl || ' ' || qcje, ', ') "
                                   "from (select * from bala order by spno)"))
            .toString();
    }

    // Records each message the form shows (text, caption, icon) and gives the answers queued with
    // answer().
    TestPrompter prompts;
    std::unique_ptr<TfrmQcye> form;
};

// In browse state append, modify and delete are on while save and cancel are off, and the first
// row shows A01's name from goods and its amount with two decimals.
TEST_F(QcyeFormTest, LayoutButtonsAndANewRow)
{
    EXPECT_EQ(form->Panel2->text(), QStringLiteral("期初余额"));
    EXPECT_TRUE(form->btnAppend->isEnabled());
    EXPECT_TRUE(form->btnMdy->isEnabled());
    EXPECT_FALSE(form->btnSave->isEnabled());
    EXPECT_FALSE(form->btnCancel->isEnabled());
    EXPECT_TRUE(form->btnDel->isEnabled());
    EXPECT_EQ(form->grid->cellText(0, col("_spname")), QStringLiteral("衬衫"));
    EXPECT_EQ(form->grid->cellText(0, col("qcje")), QStringLiteral("50.00"));

    form->btnAppend->click();
    EXPECT_FALSE(form->btnAppend->isEnabled());
    EXPECT_TRUE(form->btnSave->isEnabled());
    // The appended record's row comes from the record set, not from an assumed position.
    const int row = form->book.qry.recNo();
    EXPECT_EQ(form->grid->cellText(row, col("qcsl")), QStringLiteral("0"));
    EXPECT_EQ(form->grid->cellText(row, col("qcje")), QStringLiteral("0.00"));
    // Enter in the code cell looks the barcode up; "保存" writes the row.
    form->grid->setCurrentColumn(col("spno"));
    // This barcode belongs to A02 only, so the lookup fills the code without a picker.
    typeEnter(QStringLiteral("6900000000028"));
    EXPECT_EQ(form->book.qry.asString(QStringLiteral("spno")), QStringLiteral("A02"));
    EXPECT_EQ(form->grid->currentColumn(), col("_spname"));  // Enter moved on
    form->grid->setCurrentColumn(col("qcsl"));
    form->grid->edit(form->grid->currentIndex());
    for (QLineEdit* w : form->grid->viewport()->findChildren<QLineEdit*>()) {
        if (w->isVisible()) {
            w->setText(QStringLiteral("3"));  // still in the editor when "保存" is pressed
        }
    }
    // The quantity is still in the open editor here, so the save has to take it over before
    // writing the row.
    form->btnSave->click();
    // On failure the last prompt's text is printed.
    EXPECT_TRUE(prompts.entries().isEmpty()) << prompts.last().toStdString();
    // The new row is written with the typed quantity 3 and the default amount 0.
    EXPECT_EQ(bala(), QStringLiteral("A01 5.0 50.0, A02 3.0 0.0, B01 2.0 20.0"));
    EXPECT_TRUE(form->btnAppend->isEnabled());
}

// Any row in djm makes the page refuse changes to the balances with kBusinessStarted.
TEST_F(QcyeFormTest, RefusedRowKeepsTheGridOnItAndCloseAsks)
{
    conn().exec(QStringLiteral("insert into djm (pid, djtype) values (1, '101')"));
    form->book.qry.first();
    form->btnMdy->click();
    form->book.qry.setValue(QStringLiteral("qcsl"), 9.0);
    // Moving to another row posts the edited record; the refusal keeps both the record and the
    // grid on row 0, still in edit state.
    form->grid->setCurrentIndex(form->grid->gridModel()->index(1, col("qcsl")));
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].text, kBusinessStarted);
    EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Information);
    EXPECT_EQ(form->book.qry.recNo(), 0);
    EXPECT_EQ(form->grid->currentIndex().row(), 0);
    EXPECT_EQ(form->book.qry.state(), RecordSet::State::Edit);
    prompts.clear();

    // Closing: Yes tries to save, is refused, and the page stays.
    prompts.answer(Answer::Yes);
    // Yes tries to save, the same refusal follows the question, and CanClose returns false with
    // the edited 9 kept.
    EXPECT_FALSE(form->CanClose());
    EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("数据已修改，是否保存？"));
    EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("询问"));
    EXPECT_EQ(prompts.entries()[1].text, kBusinessStarted);
    EXPECT_EQ(form->book.qry.state(), RecordSet::State::Edit);
    EXPECT_EQ(form->book.qry.asFloat(QStringLiteral("qcsl")), 9);
    // No closes without writing.
    prompts.clear();
    prompts.answer(Answer::No);
    // No closes without writing, so the table still holds only the seeded rows.
    EXPECT_TRUE(form->CanClose());
    EXPECT_EQ(bala(), QStringLiteral("A01 5.0 50.0, B01 2.0 20.0"));

    // Deleting is refused the same way, before any question.
    form->book.open();
    prompts.clear();
    // The refusal comes before the confirmation, so there is only one prompt.
    form->btnDel->click();
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].text, kBusinessStarted);
    EXPECT_EQ(bala(), QStringLiteral("A01 5.0 50.0, B01 2.0 20.0"));
}

// The name matches A01 and A02, so Enter opens the goods picker modally with the typed text as its
// search; rejecting it leaves the row's code at A01.
TEST_F(QcyeFormTest, SeveralMatchesOpenThePickerFilteredAndCancelKeepsTheCode)
{
    form->book.qry.first();
    form->grid->setCurrentIndex(form->grid->gridModel()->index(0, col("spno")));
    QString search;
    // Registered before the Enter press, because the picker runs modally while the key is handled.
    whenModal([&](QWidget* w) {
        auto* picker = qobject_cast<TfrmSelGoods*>(w);
        ASSERT_NE(picker, nullptr);
        search = picker->edt->text();
        picker->reject();
    });
    typeEnter(QStringLiteral("衬衫"));
    EXPECT_EQ(search, QStringLiteral("衬衫"));
    EXPECT_EQ(form->book.qry.asString(QStringLiteral("spno")), QStringLiteral("A01"));
}

// A failing delete on bala is reported as "删除失败(" plus the error text plus ")" with an error icon,
// and no row is removed.
TEST_F(QcyeFormTest, DeleteAsksAndAFailureIsReported)
{
    prompts.answer(Answer::Yes);
    // The hook throws only for deletes from bala and is removed right after the click.
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(QStringLiteral("delete from bala"))) {
            throw DbError(QStringLiteral("磁盘已满"), sql);
        }
    });
    form->btnDel->click();
    conn().setExecHook(nullptr);
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("确定要删除吗？"));
    EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("询问"));
    EXPECT_EQ(prompts.entries()[1].text, QStringLiteral("删除失败(磁盘已满)"));
    EXPECT_EQ(prompts.entries()[1].icon, MsgIcon::Error);
    EXPECT_EQ(bala(), QStringLiteral("A01 5.0 50.0, B01 2.0 20.0"));

    prompts.clear();
    prompts.answer(Answer::Yes);
    // The failed delete left the cursor on A01, so this one removes it.
    form->btnDel->click();
    EXPECT_EQ(bala(), QStringLiteral("B01 2.0 20.0"));
    EXPECT_EQ(form->book.qry.recordCount(), 1);
}

}  // namespace
