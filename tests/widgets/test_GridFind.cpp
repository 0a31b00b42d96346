/*
 * Tests the grid's text search on a four-row record set, both by calling findText directly and
 * through the find dialog that Ctrl+F opens. The fixture fills the records before binding them to
 * the grid, so each test starts on A01 with the rows in insertion order. The dialog handler is set
 * up before the key press that shows it.
 */
#include "widgets/DbGrid.h"
#include "widgets/GridFind.h"

#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class GridFindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rs.addField("spno");
        rs.addField("spname");
        rs.addField("sl", QMetaType::Double);
        rs.openEmpty();
        const std::tuple<const char*, const char*, double> data[] = {
            {"A01", "衬衫", 1}, {"B01", "长裤", 2}, {"A02", "衬衫", 3}, {"C01", "外套", 4}};
        for (const auto& [spno, name, sl] : data) {
            rs.append();
            rs.setValue("spno", spno);
            rs.setValue("spname", name);
            rs.setValue("sl", sl);
            rs.post();
        }
        grid.addColumn("spno", "商品编码");
        grid.addColumn("spname", "商品名称");
        grid.addColumn("sl", "数量");
        grid.setDataSet(&rs);
        rs.first();
    }

    RecordSet rs;
    DbGrid grid;
};

TEST_F(GridFindTest, FindsFromTheNextRowAndGoesRound)
{
    // Every column, then one column, ignoring letter case.
    EXPECT_EQ(grid.findText("衬衫", -1, 1), 2);
    EXPECT_EQ(rs.asString("spno"), "A02");
    // Searching after row 3, the last row, wraps round to row 0, the first 衬衫.
    EXPECT_EQ(grid.findText("衬衫", -1, 3), 0) << "round to the first row";
    EXPECT_EQ(grid.findText("c01", 0, 0), 3);
    // "4" appears only in sl, column 2, so column 1 finds nothing and the record stays on C01.
    EXPECT_EQ(grid.findText("4", 1, 0), -1) << "only in the chosen column";
    EXPECT_EQ(rs.asString("spno"), "C01");
}

TEST_F(GridFindTest, CtrlFOpensTheDialog)
{
    TestPrompter prompter;
    showActive(&grid);
    bool shown = false;
    whenModal([&](QWidget* dlg) {
        auto* find = qobject_cast<GridFindDialog*>(dlg);
        ASSERT_NE(find, nullptr);
        shown = true;
        find->cboColumn->setCurrentIndex(0);
        find->edtText->setText("长裤");
        find->btnFind->click();
        // This search fails, so the record stays on B01 and the prompter receives the message
        // checked below.
        find->edtText->setText("没有");
        find->btnFind->click();
        find->btnClose->click();
    });
    sendKey(&grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    EXPECT_EQ(rs.asString("spno"), "B01");
    EXPECT_EQ(prompter.texts(), QStringList{"没有找到“没有”"});
}

}  // namespace
