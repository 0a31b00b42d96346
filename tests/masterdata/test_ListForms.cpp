/*
 * Drives the colour and size list forms through their buttons and grids, as a user would, with
 * TestPrompter recording each message box and giving the prepared answers. The colour tests cover
 * the uniqueness check on new codes, the question asked on close, a write the database refuses,
 * and deleting colours that are in use. The size-group tests cover the second page of the size
 * form, which is built only when first shown and keeps groups of up to twenty size codes in the
 * sizegroup table. They also cover the size picker dialog, deleting groups together with their
 * goodstype references, and the group id chosen at write time.
 */
#include "core/DbProc.h"
#include "core/RecordSet.h"
#include "masterdata/SizeGroups.h"
#include "masterdata/ui/TfrmColor.h"
#include "masterdata/ui/TfrmSelSizeList.h"
#include "masterdata/ui/TfrmSize.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QPushButton>

namespace {

class ListFormsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addColorsAndSizes();
    }

    // Types into a grid cell as the user does (through the grid's model).
    static void type(DbGrid* g, int col, const QString& text)
    {
        // Takes the row from the data set's current record so the edit lands on the current row,
        // and fails the test if the model refuses the value.
        const int row = g->dataSet()->recNo();
        ASSERT_TRUE(g->gridModel()->setData(g->gridModel()->index(row, col), text, Qt::EditRole));
    }

    QString colorName(const QString& code)
    {
        return conn().scalar(QStringLiteral("select colorname from colors where colorno = :c"),
                             {{QStringLiteral(":c"), code}}).toString();
    }
    int count(const QString& sql) { return conn().scalar(sql).toInt(); }
};

TEST_F(ListFormsTest, NewCodeMustBeFreeButANameEditSkipsTheCheck)
{
    TestPrompter p;
    TfrmColor f;
    RecordSet& q = *f.qry();
    // A new row turns on Save and turns off Append, and unlocks the code column.
    f.btnAppend->click();
    EXPECT_FALSE(f.btnAppend->isEnabled());
    EXPECT_TRUE(f.btnSave->isEnabled());
    EXPECT_FALSE(f.grid()->column(0).readOnly());
    // Colour 01 is already seeded, so this save must be refused with a single error message,
    // leaving the row in Insert and the stored name unchanged.
    type(f.grid(), 0, QStringLiteral("01"));
    type(f.grid(), 1, QStringLiteral("乌黑"));
    f.btnSave->click();
    ASSERT_EQ(p.entries().size(), 1);
    EXPECT_EQ(p.entries()[0].text, QStringLiteral("编码已存在"));
    EXPECT_EQ(p.entries()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(p.entries()[0].icon, MsgIcon::Error);
    EXPECT_EQ(q.state(), RecordSet::State::Insert);
    EXPECT_EQ(colorName(QStringLiteral("01")), QStringLiteral("黑色"));
    f.btnCancel->click();

    // Changing a stored colour's name: no uniqueness check, the code locked.
    p.clear();
    q.first();
    // Editing an existing row locks the code column, and saving it does no uniqueness check, so
    // the new name is stored at once.
    f.btnMdy->click();
    EXPECT_TRUE(f.grid()->column(0).readOnly());
    type(f.grid(), 1, QStringLiteral("乌黑"));
    f.btnSave->click();
    EXPECT_TRUE(p.entries().isEmpty());
    EXPECT_EQ(colorName(QStringLiteral("01")), QStringLiteral("乌黑"));
    EXPECT_TRUE(f.btnAppend->isEnabled());
    EXPECT_FALSE(f.btnSave->isEnabled());
}

TEST_F(ListFormsTest, ClosingAsksOnlyWhenTheRowHoldsChanges)
{
    TestPrompter p;
    {
        TfrmColor f;
        f.show();
        f.btnAppend->click();
        type(f.grid(), 1, QStringLiteral("红色"));  // a name only
        // A row holding only a name counts as changed, so closing asks the question. Answering Yes
        // tries to save, which fails on the empty code, and the form stays open.
        p.answer(Answer::Yes);
        f.btnClose->click();
        EXPECT_EQ(p.texts(), (QStringList{"数据已修改，是否保存？", "编码不能为空"}));
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.qry()->state(), RecordSet::State::Insert);

        p.clear();
        // Answering No closes the form without saving, and the table keeps only the two seeded
        // colours.
        p.answer(Answer::No);
        f.btnClose->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(count(QStringLiteral("select count(*) from colors")), 2);
    }
    p.clear();
    TfrmColor f;
    f.show();
    f.btnAppend->click();
    f.btnClose->click();  // an untouched new row goes without a question
    EXPECT_TRUE(p.entries().isEmpty());
    EXPECT_FALSE(f.isVisible());
}

TEST_F(ListFormsTest, RefusedWriteLeavesTheRowInInsertAndNothingStored)
{
    TestPrompter p;
    TfrmColor f;
    f.btnAppend->click();
    type(f.grid(), 0, QStringLiteral("03"));
    type(f.grid(), 1, QStringLiteral("红色"));
    // The hook makes every insert into colors fail, standing in for a database error during the
    // write.
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(QStringLiteral("insert into \"colors\""))) {
            throw DbError(QStringLiteral("disk I/O error"), sql);
        }
    });
    f.btnSave->click();
    conn().setExecHook({});
    // The database message is shown as it is, and the row keeps its state and typed values, so the
    // same save can be tried again.
    EXPECT_EQ(p.last(), QStringLiteral("disk I/O error"));
    EXPECT_EQ(f.qry()->state(), RecordSet::State::Insert);
    EXPECT_EQ(f.qry()->asString(QStringLiteral("colorname")), QStringLiteral("红色"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from colors")), 2);
    f.btnSave->click();  // the same row, now written
    EXPECT_EQ(colorName(QStringLiteral("03")), QStringLiteral("红色"));
}

TEST_F(ListFormsTest, DeletingAskedAndRefusedWhileInUse)
{
    TestPrompter p;
    conn().exec(QStringLiteral("insert into goods (spno, spname, colorno) values ('1', 'x', '01')"));
    TfrmColor f;
    // Colour 01 is used by a goods row, so delete gives only an information message and asks no
    // question.
    f.btnDel->click();  // 01 on a goods row
    EXPECT_EQ(p.entries().size(), 1);
    EXPECT_EQ(p.last(), QStringLiteral("正在使用，不允许删除！"));
    EXPECT_EQ(p.entries()[0].icon, MsgIcon::Information);
    // Colour 02 is not in use, so delete asks first: No keeps it, and Yes removes it from both the
    // table and the form's rows.
    f.qry()->next();
    p.answer(Answer::No);
    f.btnDel->click();
    EXPECT_EQ(p.last(), QStringLiteral("确认要删除吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from colors")), 2);
    p.answer(Answer::Yes);
    f.btnDel->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from colors")), 1);
    EXPECT_EQ(f.qry()->recordCount(), 1);
}

// ---- size groups

class SizeGroupsTest : public ListFormsTest {
protected:
    void SetUp() override
    {
        ListFormsTest::SetUp();
        // Three more sizes give the picker codes whose names differ from their codes.
        conn().exec(QStringLiteral("insert into sizes (sizeno, sizename) values ('01', '一'), ('02', '二'), ('03', '三')"));
    }
    QVariant pos(int pid, int i)
    {
        return conn().scalar(QStringLiteral("select f%1 from sizegroup where pid = :p").arg(i),
                             {{QStringLiteral(":p"), pid}});
    }
    // Ticks the codes in the picker once it shows, then presses OK.
    void tickAndOk(const QStringList& codes)
    {
        // Runs when the picker shows, then ticks the codes, selects the first item and presses OK.
        // If the OK is refused, the dialog is rejected so the modal call still returns.
        whenModal([codes](QWidget* w) {
            auto* dlg = static_cast<TfrmSelSizeList*>(w);
            dlg->tv->setTickedCodes(codes);
            dlg->tv->setCurrentItem(dlg->tv->topLevelItem(0));
            dlg->btnOk->click();
            if (dlg->isVisible()) {
                dlg->reject();
            }
        });
    }
};

TEST_F(SizeGroupsTest, GroupPackedInListOrderAdjustedAndDeleted)
{
    TestPrompter p;
    TfrmSize f;
    EXPECT_EQ(f.grid2, nullptr);  // built when its page is first turned to
    f.tabs->setCurrentIndex(1);
    ASSERT_NE(f.grid2, nullptr);
    // The codes are ticked as 03, 01, 02, yet they are stored as 01, 02, 03 in the picker's list
    // order, and the new group gets pid 1.
    tickAndOk({QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("02")});
    f.btnAppend2->click();
    EXPECT_EQ(pos(1, 1).toString(), QStringLiteral("01"));
    EXPECT_EQ(pos(1, 2).toString(), QStringLiteral("02"));
    EXPECT_EQ(pos(1, 3).toString(), QStringLiteral("03"));
    EXPECT_TRUE(pos(1, 4).isNull());
    ASSERT_EQ(f.tmp->recordCount(), 1);
    EXPECT_EQ(f.grid2->cellText(0, 1), QStringLiteral("一"));  // names, not codes

    // A size renamed on the first page shows its new name in the groups at once.
    ASSERT_TRUE(f.qry()->locate(QStringLiteral("sizeno"), QStringLiteral("01")));
    f.btnMdy->click();
    type(f.grid(), 1, QStringLiteral("一号"));
    f.btnSave->click();
    EXPECT_EQ(f.grid2->cellText(0, 1), QStringLiteral("一号"));

    tickAndOk({QStringLiteral("02")});
    f.btnMdy2->click();
    // Changing the group rewrites every slot: 02 goes first and slots 2 to 20 become empty
    // strings, not null.
    EXPECT_EQ(pos(1, 1).toString(), QStringLiteral("02"));
    for (int i = 2; i <= 20; ++i) {
        EXPECT_TRUE(!pos(1, i).isNull() && pos(1, i).toString().isEmpty()) << i;
    }

    // A size only in a group is in use.
    f.qry()->locate(QStringLiteral("sizeno"), QStringLiteral("02"));
    f.btnDel->click();
    EXPECT_EQ(p.last(), QStringLiteral("正在使用，不允许删除！"));

    conn().exec(QStringLiteral("insert into goodstype (typeno, typename, groupid) values ('1', 'a', 1), ('2', 'b', 7)"));
    p.answer(Answer::Yes);
    // Deleting group 1 clears groupid on the category that pointed to it, which then reads as 0,
    // and leaves the category that points to group 7 alone.
    f.btnDel2->click();
    EXPECT_EQ(p.last(), QStringLiteral("确认要删除尺码组吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from sizegroup")), 0);
    EXPECT_EQ(count(QStringLiteral("select groupid from goodstype where typeno = '1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select groupid from goodstype where typeno = '2'")), 7);
    EXPECT_EQ(f.tmp->recordCount(), 0);
}

TEST_F(SizeGroupsTest, GroupsStoredBeforeOpeningShowNames)
{
    conn().exec(QStringLiteral("insert into sizegroup (pid, f1, f2, f3) values (4, '02', 'XX', '01')"));
    TfrmSize f;
    f.tabs->setCurrentIndex(1);
    ASSERT_EQ(f.tmp->recordCount(), 1);
    EXPECT_EQ(f.grid2->cellText(0, 1), QStringLiteral("二"));
    // A code with no size shows as the code itself, and an empty slot shows as empty text.
    EXPECT_EQ(f.grid2->cellText(0, 2), QStringLiteral("XX"));  // no such size: the code itself
    EXPECT_EQ(f.grid2->cellText(0, 3), QStringLiteral("一"));
    EXPECT_EQ(f.grid2->cellText(0, 4), QString());
}

TEST_F(SizeGroupsTest, DeleteIsOneTransactionAndPidIsDrawnWhenWriting)
{
    const int pid = AddSizeGroup(conn(), {QStringLiteral("01")});
    conn().exec(QStringLiteral("insert into goodstype (typeno, typename, groupid) values ('1', 'a', :g)"),
                {{QStringLiteral(":g"), pid}});
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(QStringLiteral("delete from sizegroup"))) {
            throw DbError(QStringLiteral("busy"), sql);
        }
    });
    // The failing delete also undoes the groupid clearing done before it, so the category still
    // points to the group and the group remains.
    EXPECT_THROW(DeleteSizeGroup(conn(), pid), DbError);
    conn().setExecHook({});
    EXPECT_EQ(count(QStringLiteral("select groupid from goodstype")), pid);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sizegroup")), 1);

    // Another workstation added a group after this one read the list.
    RecordSet copy;
    SizeGroupCopy groups(copy);
    groups.refresh(conn());
    conn().exec(QStringLiteral("insert into sizegroup (pid, f1) values (5, '02')"));
    // A group added after the copy was refreshed is still counted, so the new pid is worked out
    // from the table at write time: 5 plus one gives 6.
    EXPECT_EQ(AddSizeGroup(conn(), {QStringLiteral("03")}), 6);

    // Unknown codes show as themselves.
    conn().exec(QStringLiteral("insert into sizegroup (pid, f1, f2) values (9, 'XX', 'M')"));
    groups.refresh(conn());
    copy.last();
    EXPECT_EQ(copy.asString(QStringLiteral("n1")), QStringLiteral("XX"));
    // Each slot's name column holds the size name if the code is known and the code itself if it
    // is not, and it is null when the slot is empty.
    EXPECT_EQ(copy.asString(QStringLiteral("n2")), QStringLiteral("中号"));
    EXPECT_TRUE(copy.isNull(QStringLiteral("n3")));
}

TEST_F(SizeGroupsTest, PickerNeedsATickAndRefusesMoreThanTwenty)
{
    TestPrompter p;
    // Twenty more sizes make enough codes to go past the limit of twenty per group.
    for (int i = 10; i < 30; ++i) {
        conn().exec(QStringLiteral("insert into sizes (sizeno, sizename) values (:c, :c)"),
                    {{QStringLiteral(":c"), QString::number(i)}});
    }
    TfrmSelSizeList dlg;
    dlg.setMultiSelect(true);
    dlg.show();
    dlg.tv->setCurrentItem(dlg.tv->topLevelItem(0));
    // With nothing ticked, OK leaves the dialog open and shows no message.
    dlg.btnOk->click();  // nothing ticked
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(p.entries().isEmpty());
    QStringList all;
    for (int i = 0; i < dlg.tv->topLevelItemCount(); ++i) {
        all << CodeTree::nodeCode(dlg.tv->topLevelItem(i));
    }
    ASSERT_GE(all.size(), 21);
    // Twenty-one ticked codes are refused with the group-size message, and the dialog stays open.
    dlg.tv->setTickedCodes(all.mid(0, 21));
    dlg.btnOk->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(p.last(), sizeGroupTooLargeText());
    // A double click with tick boxes chooses nothing.
    Q_EMIT dlg.tv->itemDoubleClicked(dlg.tv->topLevelItem(0), 0);
    EXPECT_TRUE(dlg.isVisible());
    dlg.tv->setTickedCodes(all.mid(0, 20));
    // Exactly twenty ticked codes are accepted, and all of them are returned.
    dlg.btnOk->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.ticked().size(), 20);
}

}  // namespace
