/*
 * Checks program start-up. DataModuleCreate with no database in the program directory reports one
 * connection error, creates no file and logs nobody in. ConnectDatabase reports its own failure
 * using the data module's lastError. ProgramLocale yields a Chinese locale whose short date reads
 * 2026/3/1 for every workstation locale tried. The login dialog, driven through whenModal, either
 * logs in operator 001 or, on cancel, makes start-up fail.
 */
#include "app/Startup.h"
#include "core/AppPaths.h"
#include "core/DateTimeText.h"
#include "core/MainDM.h"
#include "system/ui/TfrmLogin.h"
#include "widgets/PeriodEdit.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

TEST(Startup, MissingDatabaseReportsOnceAndCreatesNothing)
{
    QTemporaryDir tmp;
    // An empty temporary folder as program directory makes databasePath name a file that does not
    // exist; the setting is global, so it is reset at the end of the test.
    AppPaths::setProgramDir(tmp.path());
    TestPrompter prompts;
    TdmMain dm;
    EXPECT_FALSE(DataModuleCreate(dm));  // no log-in dialog: none is driven, none may appear
    ASSERT_EQ(prompts.entries().size(), 1);
    // Only the start and the closing parenthesis are fixed; the error text between them comes from
    // the database layer.
    EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("连接数据库库失败(")));
    EXPECT_TRUE(prompts.last().endsWith(QStringLiteral(")")));
    EXPECT_EQ(prompts.entries().first().caption, QStringLiteral("提示"));
    EXPECT_FALSE(QFile::exists(AppPaths::databasePath()));
    EXPECT_TRUE(OperNo.isEmpty());
    AppPaths::setProgramDir(QString());
}

// The data module reports a failed connection itself, so a reconnect from
// anywhere tells the user too.
TEST(Startup, ConnectDatabaseReportsItsOwnFailure)
{
    QTemporaryDir tmp;
    TestPrompter prompts;
    TdmMain dm;
    EXPECT_FALSE(dm.ConnectDatabase(tmp.filePath(QStringLiteral("none.mdb"))));
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Error);
    // Matching against lastError ties the prompt to the stored error; the next check rules out an
    // empty pair of parentheses.
    EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("连接数据库库失败(") + dm.lastError() + QStringLiteral(")"));
    EXPECT_FALSE(dm.lastError().isEmpty());
}

TEST(Startup, DatesAreWrittenTheChineseWayWhateverTheWorkstationsLocale)
{
    const struct {
        QLocale system;
        const char* date;
    } cases[] = {
        {QLocale::c(), "2026/3/1"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "2026/3/1"},
        {QLocale(QLocale::German, QLocale::Germany), "2026/3/1"},
        {QLocale(QLocale::Chinese, QLocale::China), "2026/3/1"},
        // A Chinese workstation keeps its own way.
        {QLocale(QLocale::Chinese, QLocale::Taiwan), "2026/3/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system.name().toStdString());
        // Every case must give Chinese and the same year/month/day text; the checks after the loop
        // show Taiwan keeps its territory while the C locale becomes China.
        const QLocale chosen = ProgramLocale(c.system);
        EXPECT_EQ(chosen.language(), QLocale::Chinese);
        EXPECT_EQ(chosen.toString(QDate(2026, 3, 1), QLocale::ShortFormat), QString::fromLatin1(c.date));
    }
    EXPECT_EQ(ProgramLocale(QLocale(QLocale::Chinese, QLocale::Taiwan)).territory(), QLocale::Taiwan);
    EXPECT_EQ(ProgramLocale(QLocale::c()).territory(), QLocale::China);

    // The program's locale reaches the questions and the printed period lines.
    QLocale::setDefault(ProgramLocale(QLocale::c()));
    EXPECT_EQ(DateTimeText::shortDate(QDate(2026, 3, 1)), QStringLiteral("2026/3/1"));
    EXPECT_EQ(shortDateText(QDate(2026, 3, 31)), QStringLiteral("2026/3/31"));
    QLocale::setDefault(QLocale::system());
}

class StartupLogin : public DbTest {};

TEST_F(StartupLogin, LoginDialogAcceptsAdministratorOrEndsOnCancel)
{
    // Drops the fixture's data module so the one built here is the only one going through
    // start-up.
    dm.reset();
    TdmMain real;
    // whenModal hands the next modal widget to this callback. It types operator code 001 and calls
    // edtCodeExit directly, because setText raises no focus-out. Then it presses OK.
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmLogin*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->edtCode->setText(QStringLiteral("001"));
        dlg->edtCodeExit();
        dlg->btnOk->click();
    });
    EXPECT_TRUE(DataModuleCreate(real));
    EXPECT_EQ(OperNo, QStringLiteral("001"));
    EXPECT_EQ(OperName, QStringLiteral("admin"));

    // Cleared so the cancel case shows that a refused start-up leaves OperNo empty rather than
    // keeping the earlier log-in.
    OperNo.clear();
    whenModal([](QWidget* w) { qobject_cast<TfrmLogin*>(w)->btnCancel->click(); });
    EXPECT_FALSE(DataModuleCreate(real));
    EXPECT_TRUE(OperNo.isEmpty());
}

}  // namespace
