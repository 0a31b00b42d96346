/*
 * Tests the rights page that ticks menu rights, stored in rolelist, and button rights, stored in
 * rolelist2, for one operator at a time. The fixture replaces menus and menus2 with a small set in
 * which entries flagged 1 are not listed. It also gives 002 and 003 different rights, including
 * 002's right to the unlisted menu 1999. Tests tick items, save, and compare a sorted dump of both
 * tables. Exec hooks record or fail the write statements. The operator box leaves out 001.
 */
#include "core/DbError.h"
#include "support/Fixtures.h"
#include "support/TestPrompter.h"
#include "system/Rights.h"
#include "system/ui/TfrmRoleList.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Menus 1101-1103 in use and 1999 not, two buttons of 1102; operators 002 and 003.
class RightsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        conn().exec(u"delete from menus"_s);
        conn().exec(u"delete from menus2"_s);
        // The spaces around the first menu name are trimmed in the list. Module 11 shows as the
        // prefix before "->".
        conn().exec(u"insert into menus (menuid, moduleid, menuname, flag) values "
                    "(1101, 11, ' 进货单 ', 0), (1102, 11, '前台销售', 0), (1103, 11, '销售查询', 0), "
                    "(1999, 11, '旧功能', 1)"_s);
        // Button 3 is flagged 1, so only two buttons are listed.
        conn().exec(u"insert into menus2 (menuid, funcid, funcname, flag) values "
                    "(1102, 1, '结账(+)', 0), (1102, 2, '会员(*)', 0), (1102, 3, '停用', 1)"_s);
        conn().exec(u"insert into operator (operno, opername, pwd) values ('002', '张三', ''), ('003', '李四', '')"_s);
        // 002 holds a right to the unlisted menu 1999, which no action on the page may remove.
        conn().exec(u"insert into rolelist (operno, menuid) values ('002', 1101), ('002', 1999), "
                    "('003', 1101), ('003', 1102)"_s);
        conn().exec(u"insert into rolelist2 (operno, menuid, funcid) values ('002', 1102, 2), ('003', 1102, 1)"_s);
    }

    // The rights as "operno:menuid" and "operno:menuid.funcid", in order.
    QStringList rights()
    {
        QStringList out;
        Query q(conn());
        q.exec(u"select operno, menuid from rolelist order by operno, menuid"_s);
        while (q.next()) {
            out << q.str(u"operno"_s) + u':' + q.str(u"menuid"_s);
        }
        q.exec(u"select operno, menuid, funcid from rolelist2 order by operno, menuid, funcid"_s);
        while (q.next()) {
            out << q.str(u"operno"_s) + u':' + q.str(u"menuid"_s) + u'.' + q.str(u"funcid"_s);
        }
        return out;
    }

    static QStringList texts(const QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i) {
            out << l->item(i)->text();
        }
        return out;
    }
    static QList<bool> ticks(const QListWidget* l)
    {
        QList<bool> out;
        for (int i = 0; i < l->count(); ++i) {
            out << (l->item(i)->checkState() == Qt::Checked);
        }
        return out;
    }
    static void tick(QListWidget* l, int i, bool on)
    {
        // Sets the check state directly, as a user's tick would.
        l->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    TestPrompter prompts;
};

}  // namespace

TEST_F(RightsTest, ListsItemsInUseAndTheChosenOperatorsTicks)
{
    TfrmRoleList page;
    ASSERT_EQ(page.cboName->count(), 2);
    EXPECT_EQ(page.cboName->itemText(0), u"[002]张三"_s);
    EXPECT_EQ(page.cboName->itemText(1), u"[003]李四"_s);
    EXPECT_EQ(page.PageControl1->tabText(0), u"菜单权限"_s);
    EXPECT_EQ(page.PageControl1->tabText(1), u"附加权限"_s);
    EXPECT_EQ(texts(page.list),
              QStringList({u"业务单据->进货单"_s, u"业务单据->前台销售"_s, u"业务单据->销售查询"_s}));
    EXPECT_EQ(texts(page.list2),
              QStringList({u"业务单据->前台销售->结账(+)"_s, u"业务单据->前台销售->会员(*)"_s}));
    // The first operator, 002, is chosen on opening. FMenus records which listed menus already
    // have a stored row.
    EXPECT_EQ(ticks(page.list), QList<bool>({true, false, false}));
    EXPECT_EQ(ticks(page.list2), QList<bool>({false, true}));
    EXPECT_TRUE(page.FMenus[0].stored);
    EXPECT_FALSE(page.FMenus[1].stored);

    // Choosing 003 reloads both lists' ticks and the stored flags.
    page.cboName->setCurrentIndex(1);
    EXPECT_EQ(ticks(page.list), QList<bool>({true, true, false}));
    EXPECT_EQ(ticks(page.list2), QList<bool>({true, false}));
    EXPECT_TRUE(page.FMenus[1].stored);
    EXPECT_TRUE(prompts.entries().isEmpty());
}

TEST_F(RightsTest, SaveWritesOnlyTheChanges)
{
    const QStringList before = rights();
    TfrmRoleList page;
    QStringList written;
    conn().setExecHook([&](const QString& sql) {
        if (sql.contains(u"rolelist"_s) && !sql.startsWith(u"select"_s)) {
            written << sql;
        }
    });
    // Ticked and unticked again: nothing to write.
    tick(page.list, 1, true);
    // A save compares the ticks with the stored flags, so a tick undone before saving writes
    // nothing and still reports success.
    tick(page.list, 1, false);
    page.btnSave->click();
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(rights(), before);
    EXPECT_EQ(prompts.last(), u"权限保存成功"_s);
    EXPECT_EQ(prompts.entries().last().caption, u"提示"_s);
    EXPECT_EQ(prompts.entries().last().icon, MsgIcon::Information);

    tick(page.list, 0, false);
    tick(page.list, 2, true);
    tick(page.list2, 0, true);
    page.btnSave->click();
    conn().setExecHook({});
    // Three statements: 1101 removed, 1103 added, and button 1102.1 added, all for 002.
    EXPECT_EQ(written.size(), 3);
    EXPECT_EQ(rights(), QStringList({u"002:1103"_s, u"002:1999"_s, u"003:1101"_s, u"003:1102"_s,
                                     u"002:1102.1"_s, u"002:1102.2"_s, u"003:1102.1"_s}));
    // The stored states follow the database.
    EXPECT_FALSE(page.FMenus[0].stored);
    // FMenus[0] is no longer stored because 1101 was unticked and deleted.
    EXPECT_TRUE(page.FMenus[2].stored);
}

TEST_F(RightsTest, ClearAllAndSaveKeepsItemsNotInUseAndOtherOperators)
{
    TfrmRoleList page;
    // Select ticks every listed item and Empty unticks them all. The save then deletes only 002's
    // listed rights, keeping 1999 and all of 003's rows.
    page.btnSelect->click();
    EXPECT_EQ(ticks(page.list), QList<bool>({true, true, true}));
    EXPECT_EQ(ticks(page.list2), QList<bool>({true, true}));
    page.btnEmpty->click();
    page.btnSave->click();
    EXPECT_EQ(rights(), QStringList({u"002:1999"_s, u"003:1101"_s, u"003:1102"_s, u"003:1102.1"_s}));
}

// Another workstation added or deleted the same rows meanwhile.
TEST_F(RightsTest, RowAlreadyAddedOrGoneIsNoError)
{
    TfrmRoleList page;
    // After the page loaded, the insert it will make already exists and the delete it will make
    // has nothing to remove. Both must pass without error.
    conn().exec(u"insert into rolelist (operno, menuid) values ('002', 1102)"_s);
    conn().exec(u"delete from rolelist where operno='002' and menuid=1101"_s);
    tick(page.list, 0, false);
    tick(page.list, 1, true);
    page.btnSave->click();
    EXPECT_EQ(prompts.last(), u"权限保存成功"_s);
    EXPECT_EQ(rights().filter(u"002:11"_s), QStringList({u"002:1102"_s, u"002:1102.2"_s}));
}

TEST_F(RightsTest, FailedSaveWritesNothing)
{
    const QStringList before = rights();
    TfrmRoleList page;
    page.btnSelect->click();
    int inserts = 0;
    conn().setExecHook([&](const QString& sql) {
        // Only the first rolelist2 insert fails, after the rolelist writes. All of them must be
        // undone and the transaction closed.
        if (sql.startsWith(u"insert into rolelist2"_s) && ++inserts == 1) {
            throw DbError(u"disk I/O error"_s, sql);
        }
    });
    // The slot is called directly so the DbError reaches EXPECT_THROW. No message is shown.
    EXPECT_THROW(page.btnSaveClick(), DbError);
    conn().setExecHook({});
    EXPECT_EQ(rights(), before);
    EXPECT_TRUE(prompts.entries().isEmpty());
    EXPECT_FALSE(conn().inTransaction());
}

// The code is the item's data, not the text up to the first "]".
TEST_F(RightsTest, CodeHoldingABracket)
{
    // The item text for "0]9" starts with "[0]", so cutting the text at the first "]" would pick
    // operator 0.
    conn().exec(u"insert into operator (operno, opername, pwd) values ('0', '零', ''), ('0]9', '九', '')"_s);
    TfrmRoleList page;
    const int at = page.cboName->findText(u"[0]9]九"_s);
    ASSERT_GE(at, 0);
    page.cboName->setCurrentIndex(at);
    EXPECT_EQ(page.currentOperNo(), u"0]9"_s);
    page.btnSelect->click();
    page.btnSave->click();
    const QStringList r = rights();
    // Five rights: the three listed menus and the two listed buttons. Operator 0 gets none.
    EXPECT_EQ(r.filter(u"0]9:"_s).size(), 5);
    EXPECT_TRUE(r.filter(QRegularExpression(u"^0:"_s)).isEmpty());
}

TEST_F(RightsTest, WithoutOtherOperatorsNothingIsTickedOrSaved)
{
    // Only 001 is left, and it is not listed. So the box is empty, nothing is ticked, and Select
    // followed by Save writes nothing and shows nothing.
    conn().exec(u"delete from operator where operno<>'001'"_s);
    const QStringList before = rights();
    TfrmRoleList page;
    EXPECT_EQ(page.cboName->count(), 0);
    EXPECT_EQ(ticks(page.list), QList<bool>({false, false, false}));
    page.btnSelect->click();
    page.btnSave->click();
    EXPECT_EQ(rights(), before);
    EXPECT_TRUE(prompts.entries().isEmpty());
}
