/*
 * Drives the count-document page and its list through their widgets and the page's `dj` object on
 * the `DjFixture` database. A new count is appended, and lines go in either straight into `qryD`
 * or through the grid model's `setData`, the same path as typing in the grid. The tests then check
 * the total field, the footer, `FDjMode` and the buttons before and after saving. The `prompter`
 * member answers the Yes/No questions that void and reversal wait on, and records every text
 * shown. The list test seeds `djm`, `djd` and `djm2` rows directly, then checks which rows the
 * number and state filters select.
 */
#include "documents/ui/TfrmDjPd.h"

#include "core/Clock.h"
#include "widgets/DbGrid.h"

#include "support/DjFixture.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class DjPdPageTest : public DjFixture {
protected:
    // Answers queued with `answer()` are used up by the page's next questions, and `texts()` and
    // `entries()` keep every prompt shown, in order, until `clear()`.
    TestPrompter prompter;
};

TEST_F(DjPdPageTest, NewCountPageAndItsFooter)
{
    TfrmDjPd page;
    page.resize(1000, 640);
    showActive(&page);
    EXPECT_EQ(page.windowTitle(), "盘点单");
    EXPECT_EQ(page.pnlTitle->text(), "盘 点 单");
    EXPECT_EQ(page.btnDAdd->parentWidget(), page.toolBar);
    EXPECT_EQ(page.findChild<QLineEdit*>("edtSeller"), nullptr);
    EXPECT_EQ(page.findChild<QLineEdit*>("edtInput"), nullptr);

    page.btnAppendClick();
    EXPECT_TRUE(page.edtMm->hasFocus());
    // On an empty database the first count is numbered PD000001, and the operator is the logged-in
    // admin.
    EXPECT_EQ(page.edtDjNo->text(), "PD000001");
    EXPECT_EQ(page.edtPsnDj->text(), "admin");
    EXPECT_TRUE(page.edtHjje->isReadOnly());
    EXPECT_TRUE(page.edtPsnDj->isReadOnly());

    page.btnDAddClick();
    page.dj.qryD.setValue("spno", "A01");
    page.dj.qryD.setValue("sl", -2.0);
    page.dj.qryD.post();
    // -25.00 means the posted A01 line was priced at 12.50: -2 × 12.50.
    EXPECT_EQ(page.edtHjje->text(), "-25.00");
    ASSERT_TRUE(page.btnSaveClick());
    // Once saved, the page is in mode 3, where the add-line button is off, and the saved line's
    // `_kc` column holds -2.
    EXPECT_EQ(page.dj.FDjMode, 3);
    EXPECT_FALSE(page.btnDAdd->isEnabled());
    EXPECT_EQ(page.dj.qryD.valueAt(0, "_kc").toDouble(), -2);
}

// 合计金额 shows what the lines add up to while they are typed, as the grid's
// footer does, not only once a line is posted; the note is labelled "摘要".
TEST_F(DjPdPageTest, TotalFollowsTheLinesAsTheyAreTyped)
{
    TfrmDjPd page;
    page.resize(1000, 640);
    showActive(&page);
    const auto* lblMm = page.findChild<QLabel*>("lblMm");
    ASSERT_NE(lblMm, nullptr);
    EXPECT_EQ(lblMm->text(), "摘要");

    page.btnAppendClick();
    page.btnDAddClick();
    // Writes through the grid model at the current record's row and the field's column, so the
    // edit takes the grid's own path rather than setting `qryD` directly.
    const auto typeCell = [&](const char* field, const QString& text) {
        const QModelIndex cell = page.grid->gridModel()->index(page.dj.qryD.recNo(),
                                                               page.grid->columnByField(field)->index());
        ASSERT_TRUE(page.grid->gridModel()->setData(cell, text, Qt::EditRole)) << field;
    };
    const auto footer = [&] { return page.grid->footerText(page.grid->columnByField("je")->index()); };
    typeCell("spno", "A01");
    typeCell("sl", "-2");
    typeCell("price", "40");
    // The line is still in Insert state here, so -2 × 40 = -80.00 is computed before any post.
    ASSERT_EQ(page.dj.qryD.state(), RecordSet::State::Insert);  // the line is still being typed
    EXPECT_EQ(footer(), "-80.00");
    EXPECT_EQ(page.edtHjje->text(), "-80.00");

    ASSERT_TRUE(page.btnSaveClick());
    EXPECT_EQ(page.edtHjje->text(), "-80.00");

    // Modifying a saved count: the total follows the changed line at once.
    page.btnMdyClick();
    // Changing the quantity to 3 gives 3 × 40 = 120.00 at once; cancelling the change brings back
    // the saved -80.00.
    typeCell("sl", "3");
    EXPECT_EQ(footer(), "120.00");
    EXPECT_EQ(page.edtHjje->text(), "120.00");
    page.btnCancelClick();
    EXPECT_EQ(page.edtHjje->text(), "-80.00");
}

TEST_F(DjPdPageTest, VoidAndReversalAskFirst)
{
    TfrmDjPd page;
    page.btnAppendClick();
    page.dj.AddGoodsLine("A01");
    ASSERT_TRUE(page.btnSaveClick());
    // Each No answer stops the action, so both questions are recorded and the count stays in
    // `djm`.
    prompter.answer(Answer::No);
    page.btnZfClick();
    prompter.answer(Answer::No);
    page.btnHcClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"确认要作废吗？", "确认要红冲吗？"}));
    EXPECT_EQ(rows("select djno from djm"), QStringList{"PD000001"});

    prompter.clear();
    // With Yes, reversal runs first and void second, and each confirmation is followed by an
    // information message.
    prompter.answer(Answer::Yes);
    page.btnHcClick();
    prompter.answer(Answer::Yes);
    page.btnZfClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"确认要红冲吗？", "红冲成功", "确认要作废吗？", "作废成功"}));
    EXPECT_EQ(prompter.entries()[1].icon, MsgIcon::Information);
    EXPECT_EQ(page.edtDjNo->text(), "PD000001") << "the last count is shown";
    EXPECT_EQ(page.dj.FDjMode, 3);
}

TEST_F(DjPdPageTest, ListOfCounts)
{
    // The fixed clock puts the list's default date range on 2026-05-10, the day of every seeded
    // row.
    Clock::setNow(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    conn().exec(
        "insert into djm (pid, djtype, djno, djdate, psn_dj, hjje) values "
        "(1, '302', 'PD000009', '2026-05-10 00:00:00', 'admin', 10), "
        "(2, '302', 'PD000010', '2026-05-10 18:00:00', 'admin', 20), "
        "(3, '101', 'JH000001', '2026-05-10 10:00:00', 'admin', 40)");
    conn().exec(
        "insert into djd (pid, xh, spno, sl, price, je) values (2, 1, 'A01', -1, 12.5, -12.5), "
        "(2, 2, 'A02', 3, 20, 60)");
    conn().exec(
        "insert into djm2 (pid, djtype, djno, djdate, psn_dj, hjje) values "
        "(5, '302', 'PD000005', '2026-05-10 12:00:00', 'admin', 1)");
    TfrmDjPdQry list;
    list.FormShow();
    // Only the two type '302' rows in `djm` are listed; the '101' row and the `djm2` row are not,
    // so the total is 10 + 20 = 30.00.
    ASSERT_EQ(list.qryM.recordCount(), 2);
    EXPECT_EQ(list.grid->footerText(list.grid->columnByField("djno")->index()), "条数：2");
    EXPECT_EQ(list.grid->footerText(list.grid->columnByField("hjje")->index()), "30.00");
    // The lines of the newest count, with their sums.
    EXPECT_EQ(list.gridD->dataSet()->recordCount(), 2);
    EXPECT_EQ(list.gridD->footerText(list.gridD->columnByField("spdw")->index()), "合计：");
    EXPECT_EQ(list.gridD->footerText(list.gridD->columnByField("sl")->index()), "2");
    EXPECT_EQ(list.gridD->footerText(list.gridD->columnByField("je")->index()), "47.50");

    // "PD00001" matches PD000010 by its leading characters but not PD000009.
    list.edtDjno->setText("PD00001");
    list.btnQueryClick();
    EXPECT_EQ(list.qryM.recordCount(), 1);
    EXPECT_EQ(list.qryM.asString("djno"), "PD000010");
    list.edtDjno->clear();

    // State index 1 lists the `djm2` row PD000005 instead, and browsing is turned off for it.
    list.cboState->setCurrentIndex(1);
    list.btnQueryClick();
    ASSERT_EQ(list.qryM.recordCount(), 1);
    EXPECT_EQ(list.qryM.asString("djno"), "PD000005");
    EXPECT_EQ(list.grid->footerText(list.grid->columnByField("djno")->index()), "条数：1");
    EXPECT_FALSE(list.btnBrowse->isEnabled());
}

}  // namespace
