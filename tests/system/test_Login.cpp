/*
 * Tests the TfrmLogin dialog against operators 001 (from the base fixture, with no password), 002
 * (hashed "Secret") and 003 (null password). The login helper drives the dialog as a user would:
 * leaving the code field looks the operator up, and only then does pressing the button check the
 * password. Success sets the OperNo and OperName globals and accepts the dialog. Failures show one
 * error box through the prompter.
 */
#include "core/Password.h"
#include "system/ui/TfrmLogin.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class LoginTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // 002's password is stored as Password::hash output bound to :h, so the dialog must
        // compare hashes. 003 has a null pwd.
        conn().exec(QStringLiteral("insert into operator (operno, opername, pwd) values "
                                   "('002', '张三', :h), ('003', '李四', null)"),
                    {{QStringLiteral(":h"), Password::hash(QStringLiteral("Secret"))}});
    }

    // Types a code, leaves the field, types a password, presses "登 录".
    bool login(TfrmLogin& dlg, const QString& code, const QString& pwd)
    {
        dlg.edtCode->setText(code);
        // The look-up happens here. Without it, btnOkClick would have no operator to check.
        dlg.edtCodeExit();
        dlg.edtPwd->setText(pwd);
        dlg.btnOkClick();
        // An accepted dialog is the login's only success signal.
        return dlg.result() == QDialog::Accepted;
    }

    TestPrompter prompts;
};

TEST_F(LoginTest, PasswordRules)
{
    struct Case {
        const char* code;
        const char* pwd;
        bool ok;
        const char* message;
    };
    // Passwords are compared case-sensitively. An empty field matches both the fixture's 001 and
    // the null password of 003.
    const Case cases[] = {
        {"001", "", true, ""},
        {"001", "x", false, "密码不正确"},
        {"002", "Secret", true, ""},
        {"002", "secret", false, "密码不正确"},  // case-sensitive
        {"002", "", false, "密码不正确"},
        {"003", "", true, ""},                  // a null password accepts only an empty field
        {"003", "a", false, "密码不正确"},
    };
    for (const Case& c : cases) {
        TfrmLogin dlg;
        // OperNo is global and success sets it, so it is reset each case to show that a failure
        // leaves it empty.
        OperNo.clear();
        prompts.clear();
        const bool ok = login(dlg, QString::fromUtf8(c.code), QString::fromUtf8(c.pwd));
        EXPECT_EQ(ok, c.ok) << c.code << "/" << c.pwd;
        if (c.ok) {
            EXPECT_EQ(OperNo, QString::fromUtf8(c.code));
            EXPECT_TRUE(prompts.entries().isEmpty());
        } else {
            EXPECT_TRUE(OperNo.isEmpty());
            ASSERT_EQ(prompts.entries().size(), 1);
            EXPECT_EQ(prompts.last(), QString::fromUtf8(c.message));
            EXPECT_EQ(prompts.entries().last().caption, QStringLiteral("提示"));
            EXPECT_EQ(prompts.entries().last().icon, MsgIcon::Error);
            EXPECT_EQ(dlg.edtPwd->text(), QString::fromUtf8(c.pwd));  // fields keep their texts
        }
    }
    TfrmLogin dlg;
    login(dlg, QStringLiteral("002"), QStringLiteral("Secret"));
    // OperName comes from the looked-up row: 002 is 张三.
    EXPECT_EQ(OperName, QStringLiteral("张三"));
}

TEST_F(LoginTest, EmptiedFieldKeepsTheOperatorFoundBefore)
{
    TfrmLogin dlg;
    dlg.edtCode->setText(QStringLiteral("002"));
    dlg.edtCodeExit();
    dlg.edtCode->clear();
    // Leaving an emptied field keeps operator 002, so the login still succeeds.
    dlg.edtCodeExit();  // an empty field looks nothing up
    dlg.edtPwd->setText(QStringLiteral("Secret"));
    dlg.btnOkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(OperNo, QStringLiteral("002"));
}

TEST_F(LoginTest, UnknownCodeForgetsTheEarlierOne)
{
    TfrmLogin dlg;
    dlg.edtCode->setText(QStringLiteral("001"));
    dlg.edtCodeExit();
    // An unknown code, and a code containing quotes, both count as not found. Each time the field
    // is cleared.
    for (const QString& code : {QStringLiteral("999"), QStringLiteral("001' or '1'='1")}) {
        prompts.clear();
        dlg.edtCode->setText(code);
        dlg.edtCodeExit();
        ASSERT_EQ(prompts.entries().size(), 1);
        EXPECT_EQ(prompts.last(), QStringLiteral("编码不存在！"));
        EXPECT_EQ(prompts.entries().last().caption, QStringLiteral("错误"));
        EXPECT_TRUE(dlg.edtCode->text().isEmpty());
    }
    prompts.clear();
    // The failed look-up dropped 001, so pressing the button asks for a code and does not accept.
    dlg.btnOkClick();
    EXPECT_EQ(prompts.last(), QStringLiteral("请输入操作员编码"));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(OperNo.isEmpty());
}

// Enter moves to the next control wherever the focus is, buttons included;
// leaving the code field looks the operator up.
TEST_F(LoginTest, EnterMovesToTheNextControl)
{
    TfrmLogin dlg;
    // The dialog must be shown and active for setFocus and key events to move focus.
    showActive(&dlg);
    dlg.edtCode->setFocus();
    dlg.edtCode->setText(QStringLiteral("003"));
    sendKey(dlg.edtCode, Qt::Key_Return);
    EXPECT_EQ(dlg.focusWidget(), dlg.edtPwd);
    sendKey(dlg.edtPwd, Qt::Key_Enter);
    EXPECT_EQ(dlg.focusWidget(), dlg.btnOk);
    // Return on the button moves focus instead of pressing it, so the dialog stays open and nobody
    // is logged in.
    sendKey(dlg.btnOk, Qt::Key_Return);
    EXPECT_EQ(dlg.focusWidget(), dlg.btnCancel);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(OperNo.isEmpty());
    EXPECT_TRUE(prompts.entries().isEmpty());
    // The look-up ran on leaving the code field: "登 录" takes operator 003.
    dlg.btnOk->click();
    EXPECT_EQ(OperNo, QStringLiteral("003"));
}

TEST_F(LoginTest, FieldLimitsAndTexts)
{
    TfrmLogin dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("系统登陆"));
    // The code field takes up to 50 characters and the password up to 18. The password echoes as
    // asterisks.
    EXPECT_EQ(dlg.edtCode->maxLength(), 50);
    EXPECT_EQ(dlg.edtPwd->maxLength(), 18);
    EXPECT_EQ(dlg.edtPwd->echoMode(), QLineEdit::Password);
    dlg.edtPwd->setText(QStringLiteral("abc"));
    EXPECT_EQ(dlg.edtPwd->displayText(), QStringLiteral("***"));
    EXPECT_TRUE(dlg.edtName->isReadOnly());
    EXPECT_EQ(dlg.btnOk->text(), QStringLiteral("登 录"));
    EXPECT_EQ(dlg.btnCancel->text(), QStringLiteral("取 消"));
}

}  // namespace
