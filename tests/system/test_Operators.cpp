/*
 * Exercises the operator maintenance dialogs: the list with delete and clear-password, the create
 * dialog, and the change-own-password dialog. Each test builds a dialog and presses its buttons.
 * It then checks two things: the messages that the TestPrompter records, and the rows left in
 * operator, rolelist and rolelist2. Any confirmation answer is queued with prompts.answer before
 * the click that asks for it. Logins are checked through FindOperator and Password::verify, not
 * through any dialog, so a test sees exactly what is stored.
 */
#include "core/Password.h"
#include "core/RecordSet.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"
#include "system/Login.h"
#include "system/Operators.h"
#include "system/ui/TfrmOperator.h"
#include "system/ui/TfrmOperatorAdd.h"
#include "system/ui/TfrmOperatorPwd.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

class OperatorsTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        // Operator 002 gets a real hash of "old", so tests can show that this password stops
        // working. Operator 003 stores an empty pwd, which is the cleared state.
        conn().exec(u"insert into operator (operno, opername, pwd) values ('002', '张三', :h), ('003', '李四', '')"_s,
                    {{u":h"_s, Password::hash(u"old"_s)}});
        // Both operators get rights rows, so a delete of 002 can be shown to leave 003's rights
        // alone.
        conn().exec(u"insert into rolelist (operno, menuid) values ('002', 1101), ('003', 1101)"_s);
        conn().exec(u"insert into rolelist2 (operno, menuid, funcid) values ('002', 1102, 1)"_s);
    }

    // QVariant::toInt gives 0 for a Null or non-numeric result, so a missing row counts as zero.
    int count(const QString& sql) { return conn().scalar(sql).toInt(); }
    // Returns false when no row has that code. Otherwise the typed text must verify against the
    // stored pwd. Passing QString() tests the empty-password login.
    bool canLogIn(const QString& code, const QString& pwd)
    {
        const auto row = FindOperator(conn(), code);
        return row && Password::verify(row->pwd, pwd);
    }
    QList<TestPrompter::Entry> messages() const { return prompts.entries(); }

    // Records every message box the dialogs raise and hands out the queued answers. As a member it
    // outlives the dialogs built in each test.
    TestPrompter prompts;
};

}  // namespace

TEST_F(OperatorsTest, DeleteRefusalsAndRightsGoWithTheOperator)
{
    // A djm2 row with 李四 as psn_dj makes operator 003 count as in use. The match here is on the
    // operator's name, not on the code.
    conn().exec(u"insert into djm2 (pid, djtype, djno, psn_dj) values (1, '101', 'JH000001', '李四')"_s);
    TfrmOperator dlg;
    EXPECT_EQ(dlg.grid1->column(0).title(), u"编码"_s);
    EXPECT_EQ(dlg.grid1->column(1).title(), u"名称"_s);
    RecordSet& rs = *dlg.qryOper;
    // Three rows: 001 from the logged-in base fixture, plus 002 and 003.
    ASSERT_EQ(rs.recordCount(), 3);

    struct Case {
        const char* operno;
        QString text;
    };
    // Both refusals must give exactly one Information message and ask no question. The loop clears
    // the prompter each time, so index 0 belongs to this click.
    for (const Case& c : {Case{"001", u"此操作员不能被删除！"_s}, Case{"003", u"正在使用，不允许删除！"_s}}) {
        ASSERT_TRUE(rs.locate(u"operno"_s, QString::fromLatin1(c.operno)));
        prompts.clear();
        dlg.btnDelete->click();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0].text, c.text);
        EXPECT_EQ(messages()[0].caption, u"提示"_s);
        EXPECT_EQ(messages()[0].icon, MsgIcon::Information);
    }

    ASSERT_TRUE(rs.locate(u"operno"_s, u"002"_s));
    prompts.clear();
    // No is queued before the click, so the confirmation is asked and declined, and the row stays.
    prompts.answer(Answer::No);
    dlg.btnDelete->click();
    EXPECT_EQ(messages()[0].caption, u"询问"_s);
    EXPECT_EQ(messages()[0].text, u"确认要删除该操作员吗？"_s);
    EXPECT_EQ(count(u"select count(*) from operator where operno='002'"_s), 1);

    // With Yes, the operator and its rights in both tables go, 003's rolelist row stays, and the
    // record set refreshes from 3 to 2.
    prompts.answer(Answer::Yes);
    dlg.btnDelete->click();
    EXPECT_EQ(count(u"select count(*) from operator where operno='002'"_s), 0);
    EXPECT_EQ(count(u"select count(*) from rolelist where operno='002'"_s), 0);
    EXPECT_EQ(count(u"select count(*) from rolelist2 where operno='002'"_s), 0);
    EXPECT_EQ(count(u"select count(*) from rolelist where operno='003'"_s), 1);
    EXPECT_EQ(rs.recordCount(), 2);
}

TEST_F(OperatorsTest, FailedDeleteChangesNothing)
{
    TfrmOperator dlg;
    ASSERT_TRUE(dlg.qryOper->locate(u"operno"_s, u"002"_s));
    // The hook makes only the operator delete fail. 002's rolelist row then surviving shows that
    // no partial delete stays, whichever order the statements run in.
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(u"delete from operator"_s)) {
            throw DbError(u"database is locked"_s, sql);
        }
    });
    prompts.answer(Answer::Yes);
    dlg.btnDelete->click();
    // The hook is removed at once, so the checks below run on a normal connection.
    conn().setExecHook({});
    // The failure shows an Error message, and the grid still lists all three operators.
    EXPECT_EQ(prompts.last(), u"操作员正在使用！"_s);
    EXPECT_EQ(messages().last().icon, MsgIcon::Error);
    EXPECT_EQ(count(u"select count(*) from rolelist where operno='002'"_s), 1);
    EXPECT_EQ(dlg.qryOper->recordCount(), 3);
}

TEST_F(OperatorsTest, EmptyListButtonsDoNothing)
{
    // This removes 001 as well, so the grid has no current record at all.
    conn().exec(u"delete from operator"_s);
    TfrmOperator dlg;
    dlg.btnDelete->click();
    dlg.btnClearPwd->click();
    // With no current record, neither button asks or reports anything.
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(OperatorsTest, ClearedPasswordLogsInEmpty)
{
    TfrmOperator dlg;
    ASSERT_TRUE(dlg.qryOper->locate(u"operno"_s, u"002"_s));
    // Declining keeps the hash, so "old" still logs in.
    prompts.answer(Answer::No);
    dlg.btnClearPwd->click();
    EXPECT_TRUE(canLogIn(u"002"_s, u"old"_s));
    prompts.answer(Answer::Yes);
    dlg.btnClearPwd->click();
    // Three messages: the declined question, the accepted question and the success note.
    ASSERT_EQ(messages().size(), 3);
    EXPECT_EQ(messages()[1].caption, u"提示"_s);
    EXPECT_EQ(messages()[1].text, u"确认进行本操作吗？"_s);
    EXPECT_EQ(messages()[2].text, u"操作成功"_s);
    // After clearing, an empty typed password verifies and "old" no longer does.
    EXPECT_TRUE(canLogIn(u"002"_s, QString()));
    EXPECT_FALSE(canLogIn(u"002"_s, u"old"_s));
}

TEST_F(OperatorsTest, CreatingOperators)
{
    TfrmOperatorAdd dlg;
    EXPECT_EQ(dlg.edtNo->maxLength(), 50);
    EXPECT_EQ(dlg.edtPwd->maxLength(), 18);
    EXPECT_EQ(dlg.edtPwd1->maxLength(), 18);
    struct Case {
        QString no, name, pwd, pwd1, message;
    };
    // Refused in turn: an empty name; passwords that differ only in letter case, which shows the
    // comparison is case-sensitive; the existing code 002; and the name ADMIN with the free code
    // 004, which shows that names are checked too.
    const Case refused[] = {
        {u"004"_s, u""_s, u""_s, u""_s, u"请输入操作员名称"_s},
        {u"004"_s, u"王五"_s, u"a"_s, u"A"_s, u"两次输入的密码不一致"_s},
        {u"002"_s, u"王五"_s, u""_s, u""_s, u"编码或名称已存在！"_s},
        {u"004"_s, u"ADMIN"_s, u""_s, u""_s, u"编码或名称已存在！"_s},
    };
    const int before = count(u"select count(*) from operator"_s);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message.toStdString());
        prompts.clear();
        dlg.edtNo->setText(c.no);
        dlg.edtName->setText(c.name);
        dlg.edtPwd->setText(c.pwd);
        dlg.edtPwd1->setText(c.pwd1);
        dlg.btnYes->click();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0].text, c.message);
        EXPECT_EQ(messages()[0].caption, u"提示"_s);
        EXPECT_EQ(messages()[0].icon, MsgIcon::Error);
        EXPECT_EQ(dlg.edtName->text(), c.name);  // kept for correcting
    }
    // None of the refused saves inserted a row.
    EXPECT_EQ(count(u"select count(*) from operator"_s), before);

    prompts.clear();
    // The first entry puts an apostrophe in every field, and these must come back unchanged. The
    // second has an empty password, which must be stored as empty, not hashed.
    for (const auto& [no, name, pwd] : {std::tuple{u"O'Neil"_s, u"x'y"_s, u"p'w"_s}, std::tuple{u"005"_s, u"赵六"_s, u""_s}}) {
        dlg.edtNo->setText(no);
        dlg.edtName->setText(name);
        dlg.edtPwd->setText(pwd);
        dlg.edtPwd1->setText(pwd);
        dlg.btnYes->click();
        // A successful save clears all four boxes, ready for the next entry.
        for (QLineEdit* e : {dlg.edtNo, dlg.edtName, dlg.edtPwd, dlg.edtPwd1}) {
            EXPECT_TRUE(e->text().isEmpty());
        }
        const auto row = FindOperator(conn(), no);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->opername, name);
        if (pwd.isEmpty()) {
            EXPECT_TRUE(row->pwd.isEmpty());
        } else {
            EXPECT_TRUE(row->pwd.startsWith(u"$argon2id$"_s));  // never the password itself
        }
        EXPECT_TRUE(canLogIn(no, pwd));
    }
    // Successful saves raise no message.
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(count(u"select count(*) from operator"_s), before + 2);
}

TEST_F(OperatorsTest, ListShowsOperatorsCreatedInItsDialog)
{
    TfrmOperator dlg;
    // The callback runs while the add dialog opened by btnAdd is modal. It saves 009, sees that
    // the dialog stays open after saving, and only then cancels.
    whenModal([](QWidget* w) {
        auto* add = qobject_cast<TfrmOperatorAdd*>(w);
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->windowTitle(), u"创建操作员"_s);
        add->edtNo->setText(u"009"_s);
        add->edtName->setText(u"新人"_s);
        add->btnYes->click();
        EXPECT_TRUE(add->isVisible());
        add->btnCancel->click();
    });
    dlg.btnAdd->click();
    // The list reloads after the add dialog closes, even by Cancel, and shows the new operator.
    EXPECT_EQ(dlg.qryOper->recordCount(), 4);
    EXPECT_TRUE(dlg.qryOper->locate(u"operno"_s, u"009"_s));
}

TEST_F(OperatorsTest, EnterMovesOnAndEscCancels)
{
    TfrmOperatorAdd dlg;
    // The dialog is shown and activated so that focus changes can be observed.
    showActive(&dlg);
    dlg.edtNo->setFocus();
    // Return moves focus to the next box instead of pressing a default button.
    sendKey(dlg.edtNo, Qt::Key_Return);
    EXPECT_TRUE(dlg.edtName->hasFocus());
    sendKey(dlg.edtName, Qt::Key_Return);
    EXPECT_TRUE(dlg.edtPwd->hasFocus());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(messages().isEmpty());  // Enter saved nothing
    EXPECT_EQ(count(u"select count(*) from operator"_s), 3);
    // After a save the fields are empty and the code takes the next entry.
    dlg.edtNo->setText(u"006"_s);
    dlg.edtName->setText(u"孙七"_s);
    dlg.btnYes->click();
    EXPECT_TRUE(dlg.edtName->text().isEmpty());
    // After a save, focus goes back to the code box.
    EXPECT_TRUE(dlg.edtNo->hasFocus());
    sendKey(dlg.edtNo, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(OperatorsTest, ChangingTheOwnPassword)
{
    // Makes 002 the logged-in operator, whose name fills the read-only box.
    loginAs(u"002"_s, u"张三"_s);
    TfrmOperatorPwd dlg;
    EXPECT_EQ(dlg.edtName->text(), u"张三"_s);
    EXPECT_TRUE(dlg.edtName->isReadOnly());
    EXPECT_EQ(dlg.edtOldPwd->maxLength(), 18);
    struct Case {
        QString oldPwd, pwd, pwd1, message;
        MsgIcon icon;
    };
    // The last case succeeds, so from then on 002's password is "new".
    const Case cases[] = {
        {u"old"_s, u"new"_s, u"neW"_s, u"两次输入的密码不一致"_s, MsgIcon::Error},
        {u"wrong"_s, u"new"_s, u"new"_s, u"输入的旧密码不正确"_s, MsgIcon::Error},
        {u"old"_s, u"new"_s, u"new"_s, u"密码修改成功"_s, MsgIcon::Information},
    };
    for (const Case& c : cases) {
        prompts.clear();
        dlg.edtOldPwd->setText(c.oldPwd);
        dlg.edtPwd->setText(c.pwd);
        dlg.edtPwd1->setText(c.pwd1);
        dlg.btnSave->click();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0].text, c.message);
        EXPECT_EQ(messages()[0].caption, u"提示"_s);
        EXPECT_EQ(messages()[0].icon, c.icon);
        // Only the successful case changes the hash, so "new" logs in only after it.
        EXPECT_EQ(canLogIn(u"002"_s, u"new"_s), c.icon == MsgIcon::Information);
    }
    EXPECT_EQ(dlg.result(), 0);  // stays open

    // The row was deleted on another workstation meanwhile.
    conn().exec(u"delete from operator where operno='002'"_s);
    prompts.clear();
    dlg.edtOldPwd->setText(u"new"_s);
    dlg.edtPwd->setText(u"newer"_s);
    dlg.edtPwd1->setText(u"newer"_s);
    // The old password typed is right, but the row is gone. The save must report an Error and must
    // not re-create the row.
    dlg.btnSave->click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].icon, MsgIcon::Error);
    EXPECT_NE(messages()[0].text, u"密码修改成功"_s);
    EXPECT_EQ(count(u"select count(*) from operator where operno='002'"_s), 0);
}

// The row read and changed is the logged-in operator's, found by code.
TEST_F(OperatorsTest, PasswordChangeFollowsTheCodeNotTheName)
{
    // Two operators now share the name 张三, so a lookup by name could hit 002.
    conn().exec(u"update operator set opername='张三' where operno='003'"_s);
    loginAs(u"003"_s, u"张三"_s);
    // QString() as the old password matches 003's empty one. The change must land on 003 only.
    ChangeOwnPassword(conn(), OperNo, QString(), u"n"_s, u"n"_s);
    EXPECT_TRUE(canLogIn(u"003"_s, u"n"_s));
    EXPECT_TRUE(canLogIn(u"002"_s, u"old"_s));
}
