/*
 * Exercises the main window `TfrmMain` against the fixture's logged-in database. The checks cover
 * navigation-bar filtering by `rolelist` rights and `flag`, the `GroupIndex` setting, the quick
 * buttons, opening pages and dialogs through the form registry, closing pages and the exit
 * question. The pages and dialogs the tests open are small classes registered by name, so they
 * report back through globals (`pageLog`, `dialogsAlive`, `failText`) rather than through their
 * instances. The fixture resets those globals and saves the registry before each test, then
 * restores the registry afterwards. `TestPrompter` records every message the window shows and
 * supplies queued answers, and `whenModal` closes modal dialogs so a click returns.
 */
#include "app/MenuActions.h"
#include "app/TfrmMain.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/MyFun.h"
#include "system/ui/SystemForms.h"
#include "widgets/FormRegistry.h"
#include "widgets/InBase.h"
#include "widgets/NavBar.h"
#include "widgets/Pager.h"
#include "widgets/Seams.h"
#include "widgets/SizePanel.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Pages the tests open: they count how often they were asked CanClose and
// answer as told.
struct PageLog {
    // Counts `CanClose` calls across every `DummyPage` instance together; tests compare it with
    // exact totals, so `SetUp` sets it back to zero.
    int asked = 0;
    // The answer `CanClose` gives when `raise` is false.
    bool allow = true;
    // When true, `CanClose` throws instead of answering; the page must then stay open, just as
    // when `allow` is false.
    bool raise = false;
};
// Forms are built through the registry from a class name, so a test cannot reach an instance
// before it exists; this shared global steers all of them at once.
PageLog pageLog;

class DummyPage : public TfrmInBase {
public:
    // Counts the call first, so a throwing call still shows up in `asked`.
    bool CanClose() override
    {
        ++pageLog.asked;
        if (pageLog.raise) {
            throw std::runtime_error("cannot tell");
        }
        return pageLog.allow;
    }
};
// A second registered class, so a test can tell which class filled a page that two items with one
// caption share.
class OtherPage : public TfrmInBase {};

// Goes up in the constructor and down in the destructor; back at zero after a modal dialog closes,
// it shows the window freed the dialog.
int dialogsAlive = 0;
class DummyDialog : public QDialog {
public:
    DummyDialog() { ++dialogsAlive; }
    ~DummyDialog() override { --dialogsAlive; }
};

// A form whose creation fails with a given text.
QString failText;
// Construction always throws with the current `failText`, so creating this form fails inside the
// registry. Only the click-error test sets `failText`, once per case.
class FailingPage : public TfrmInBase {
public:
    FailingPage() { throw std::runtime_error(failText.toStdString()); }
};

// Installs itself as the desktop opener for its own lifetime and clears the hook on destruction,
// so no later test sees a dangling opener; every requested path is kept in `opened`.
class RecordingOpener : public DesktopOpener {
public:
    RecordingOpener() { setDesktopOpener(this); }
    ~RecordingOpener() override { setDesktopOpener(nullptr); }
    bool openFile(const QString& path) override
    {
        opened << path;
        return false;  // as when no program is found for it: nothing is shown
    }
    QStringList opened;
};

class MainWindowTest : public LoggedInTest {
protected:
    // Runs after the base fixture has logged in, so the database and login are ready before the
    // registry is touched.
    void SetUp() override
    {
        LoggedInTest::SetUp();
        // Resets the globals so counts and answers from one test never reach the next.
        pageLog = PageLog{};
        dialogsAlive = 0;
        // The copy is taken before the four test classes are added, so the restore in `TearDown`
        // removes them too, along with anything a test registers.
        savedRegistry = formRegistry();
        FormRegistry& r = formRegistry();
        // These names are the `classname` values that the test menu rows and `OpenChildForm` calls
        // refer to.
        r.add<DummyPage>(QStringLiteral("TfrmTestPage"));
        r.add<OtherPage>(QStringLiteral("TfrmTestOther"));
        r.add<DummyDialog>(QStringLiteral("TfrmTestDialog"));
        r.add<FailingPage>(QStringLiteral("TfrmTestFailing"));
    }

    void TearDown() override
    {
        formRegistry() = savedRegistry;  // what a test registers stays in that test
        LoggedInTest::TearDown();
    }

    // A module of test items placed before every other group.
    void addTestMenus(const QList<std::tuple<int, QString, QString, QString, QString>>& rows)
    {
        // Module id 1 sorts before the real modules, which puts this group at index 0 of the bar.
        conn().exec(
            QStringLiteral("insert into modules (moduleid, modulename, imageindex) values (1, '测试', 0)"));
        // Each tuple is (menuid, menuname, classname, showtype, menutype); values are bound, and
        // `flag` 0 keeps every row visible.
        for (const auto& [id, name, cls, show, type] : rows) {
            conn().exec(QStringLiteral(
                            "insert into menus (menuid, moduleid, menuname, classname, showtype, "
                            "menutype, imageindex, flag) values (:id, 1, :name, :cls, :show, :type, 0, 0)"),
                        {{QStringLiteral(":id"), id},
                         {QStringLiteral(":name"), name},
                         {QStringLiteral(":cls"), cls},
                         {QStringLiteral(":show"), show},
                         {QStringLiteral(":type"), type}});
        }
    }

    // Adds one `rolelist` row per menu id; an empty list adds nothing.
    void grant(const QString& operno, const QList<int>& menuids)
    {
        for (int id : menuids) {
            conn().exec(QStringLiteral("insert into rolelist (operno, menuid) values (:no, :id)"),
                        {{QStringLiteral(":no"), operno}, {QStringLiteral(":id"), id}});
        }
    }

    std::unique_ptr<TfrmMain> makeMain()
    {
        // Each window is sized the same before any test shows it.
        auto w = std::make_unique<TfrmMain>();
        w->resize(1024, 700);
        return w;
    }

    // Position of the item with that caption in the bar, or -1.
    static int itemAt(const TfrmMain& w, const QString& caption)
    {
        for (int i = 0; i < w.nav->itemCount(); ++i) {
            if (w.nav->itemCaption(i) == caption) {
                return i;
            }
        }
        return -1;
    }

    static QStringList tabs(const Pager& p)
    {
        QStringList out;
        for (int i = 0; i < p.count(); ++i) {
            out << p.tabText(i);
        }
        return out;
    }

    // Forms freed with a deferred delete only disappear once `DeferredDelete` events are
    // processed; without this call, a `QPointer` to a closed form would still be set.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // One prompter per test, so the recorded entries and pending answers start empty.
    TestPrompter prompts;
    FormRegistry savedRegistry;
};

TEST_F(MainWindowTest, CaptionHomePageAndHeader)
{
    auto w = makeMain();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vellora服装进销存管理系统【V9.1.2】（Build 20141201）"));
    ASSERT_EQ(w->pager1->count(), 1);
    EXPECT_EQ(w->pager1->tabText(0), QStringLiteral("系统首页"));
    EXPECT_EQ(w->pager1->widget(0), w->pageHome);
    EXPECT_EQ(w->imgHome->text(), QStringLiteral("系统首页"));
    EXPECT_EQ(w->imgHelp->text(), QStringLiteral("帮助主题"));
    EXPECT_EQ(w->imgExit->text(), QStringLiteral("退出系统"));
    // While it exists, the window is the shell that `mainShell()` returns, and its side panel is
    // the `RzSizePanel1` that it exposes.
    EXPECT_EQ(mainShell(), w.get());
    EXPECT_EQ(mainShell()->shellSidePanel(), w->RzSizePanel1);
    EXPECT_EQ(w->RzSizePanel1->panelWidth(), 201);
    // Destroying the window unregisters it, so `mainShell()` is null afterwards.
    w.reset();
    EXPECT_EQ(mainShell(), nullptr);
}

// A failure while the window is built goes to the application-wide handler and
// the window still opens.
TEST_F(MainWindowTest, ErrorWhileBuildingIsShownAndTheWindowOpens)
{
    // Each pass drops one more table, so building fails at a different step, and the single error
    // shown must name the table that was dropped.
    for (const char* table : {"params", "modules"}) {
        SCOPED_TRACE(table);
        conn().exec(QStringLiteral("drop table ") + QString::fromLatin1(table));
        prompts.clear();
        std::unique_ptr<TfrmMain> w;
        // The failure is handled inside construction, so `makeMain` returns normally with a usable
        // window.
        ASSERT_NO_THROW(w = makeMain());
        ASSERT_EQ(prompts.entries().size(), 1);
        EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("错误"));
        EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Error);
        EXPECT_TRUE(prompts.entries()[0].text.contains(QString::fromLatin1(table)));
        showActive(w.get());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->pager1->count(), 1);  // the home page is there
    }
}

// Operators other than "001" see only what rolelist grants them, and a group
// without items is hidden. The operator code is bound, so a quote in it is
// just a character.
TEST_F(MainWindowTest, RightsFilterItemsAndHideEmptyGroups)
{
    // The second operator code holds a single quote; a query that pasted it into the SQL text
    // would break, while a bound value matches it as plain text.
    for (const QString& operno : {QStringLiteral("002"), QStringLiteral("0'2")}) {
        // Clears grants between passes so the first operator's rows do not count for the second.
        conn().exec(QStringLiteral("delete from rolelist"));
        grant(operno, {1101, 1307});
        grant(QStringLiteral("003"), {1001, 1202});  // someone else's rights do not count
        loginAs(operno, QStringLiteral("张三"));
        auto w = makeMain();
        NavBar* nav = w->nav;
        // All six groups always exist; rights only change their visibility.
        ASSERT_EQ(nav->groupCount(), 6);
        const QStringList groups{QStringLiteral("基础资料"), QStringLiteral("业务单据"),
                                 QStringLiteral("库存成本"), QStringLiteral("查询报表"),
                                 QStringLiteral("系统管理"), QStringLiteral("系统帮助")};
        // Only groups holding a granted item are visible (1101 in group 1, 1307 in group 3), plus
        // the help group, whose items need no right.
        const bool visible[] = {false, true, false, true, false, true};
        for (int g = 0; g < 6; ++g) {
            EXPECT_EQ(nav->groupCaption(g), groups[g]);
            EXPECT_EQ(nav->isGroupVisible(g), visible[g]) << operno.toStdString() << " group " << g;
        }
        EXPECT_EQ(nav->itemCaptions(1), QStringList{QStringLiteral("进货单")});
        EXPECT_EQ(nav->itemCaptions(3), QStringList{QStringLiteral("库存数量查询")});
        EXPECT_EQ(nav->itemCaptions(5), (QStringList{QStringLiteral("帮助主题"), QStringLiteral("关于")}));
        ASSERT_EQ(nav->itemCount(), 4);
        // `item(i)` counts across groups in bar order: 1101 is item 0, 1307 is item 1, and the two
        // help items follow as 2 and 3.
        ASSERT_NE(w->item(0), nullptr);
        EXPECT_EQ(w->item(0)->menuid, 1101);
        EXPECT_EQ(w->item(0)->classname, QStringLiteral("TfrmDjCg"));
        EXPECT_EQ(w->item(0)->menutype, QStringLiteral("T"));
        EXPECT_EQ(w->item(1)->menuid, 1307);
        EXPECT_EQ(w->item(1)->showtype, QStringLiteral("IN"));
        EXPECT_EQ(w->item(2), nullptr);  // help items keep no object
        EXPECT_EQ(w->item(3), nullptr);
    }
}

TEST_F(MainWindowTest, AdministratorSeesEveryItemShownByFlag)
{
    // `flag`=1 hides an item even from the administrator; module 12 is flagged entirely, which
    // empties group 2.
    conn().exec(QStringLiteral("update menus set flag=1 where menuid in (1005, 1403)"));
    conn().exec(QStringLiteral("update menus set flag=1 where moduleid=12"));
    auto w = makeMain();
    NavBar* nav = w->nav;
    ASSERT_EQ(nav->groupCount(), 6);
    int position = 0;
    // For each of the five database groups, the expected captions are its `flag`=0 rows ordered by
    // `menuid`, and `position` keeps the running item index across groups.
    for (int g = 0; g < 5; ++g) {
        Query q(conn());
        q.exec(
            QStringLiteral("select menuid, menuname from menus where moduleid=(select moduleid from modules "
                           "where modulename=:name) and flag=0 order by menuid"),
            {{QStringLiteral(":name"), nav->groupCaption(g)}});
        QStringList expected;
        while (q.next()) {
            expected << q.str(QStringLiteral("menuname"));
            ASSERT_NE(w->item(position), nullptr);
            EXPECT_EQ(w->item(position)->menuid, q.integer(QStringLiteral("menuid")));
            ++position;
        }
        EXPECT_EQ(nav->itemCaptions(g), expected) << nav->groupCaption(g).toStdString();
        EXPECT_EQ(nav->isGroupVisible(g), !expected.isEmpty());
    }
    EXPECT_FALSE(nav->isGroupVisible(2));  // 库存成本: every item hidden by flag
    EXPECT_FALSE(nav->itemCaptions(0).contains(QStringLiteral("品牌设置")));
    EXPECT_FALSE(nav->itemCaptions(4).contains(QStringLiteral("操作员权限设置")));
    EXPECT_EQ(nav->itemCaptions(5), (QStringList{QStringLiteral("帮助主题"), QStringLiteral("关于")}));
    // The two help items come after every database item.
    EXPECT_EQ(nav->itemCount(), position + 2);
}

TEST_F(MainWindowTest, ItemsBeyondTheBarsCapacityAreLeftOut)
{
    conn().exec(
        QStringLiteral("insert into modules (moduleid, modulename, imageindex) values (1, '测试', 0)"));
    // 250 items in a group placed first: more than the bar keeps.
    for (int i = 0; i < 250; ++i) {
        conn().exec(
            QStringLiteral("insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, "
                           "imageindex, flag) values (:id, 1, :name, 'TfrmTestPage', 'IN', 'F', 0, 0)"),
            {{QStringLiteral(":id"), 100 + i}, {QStringLiteral(":name"), QStringLiteral("项%1").arg(i)}});
    }
    auto w = makeMain();
    // Both the total and group 0 equal `MaxItems`, so the later groups and the help items get
    // none.
    EXPECT_EQ(w->nav->itemCount(), TfrmMain::MaxItems);
    EXPECT_EQ(w->nav->groupItemCount(0), TfrmMain::MaxItems);
    // Names are 项i with menuid 100+i, so the last kept item is index `MaxItems`-1; the tab 项200
    // below means that index is 200.
    EXPECT_EQ(w->item(TfrmMain::MaxItems - 1)->menuid, 100 + TfrmMain::MaxItems - 1);
    w->NavItemClick(TfrmMain::MaxItems - 1);
    EXPECT_EQ(w->pager1->tabText(1), QStringLiteral("项200"));
}

TEST_F(MainWindowTest, HelpItemsOpenTheDocumentAndTheAboutBox)
{
    // Adds the system forms, among them the about box that the 关于 item opens.
    registerSystemForms(formRegistry());
    RecordingOpener opener;
    auto w = makeMain();
    const int topics = itemAt(*w, QStringLiteral("帮助主题"));
    const int about = itemAt(*w, QStringLiteral("关于"));
    ASSERT_GE(topics, 0);
    // 关于 directly follows 帮助主题 in the bar.
    ASSERT_EQ(about, topics + 1);

    // The bar's help item and the header help button open the same document from the program
    // directory, one call each.
    w->nav->itemButton(topics)->click();
    w->imgHelp->click();
    const QString doc = QDir(AppPaths::programDir()).filePath(QStringLiteral("帮助文档.doc"));
    EXPECT_EQ(opener.opened, (QStringList{doc, doc}));

    QString caption;
    // Runs when the about box goes modal; closing it lets `click()` return.
    whenModal([&caption](QWidget* dlg) {
        caption = dlg->windowTitle();
        dlg->close();
    });
    w->nav->itemButton(about)->click();
    EXPECT_EQ(caption, QStringLiteral("关于..."));
    EXPECT_TRUE(prompts.entries().isEmpty());  // a missing help document is not reported
}

TEST_F(MainWindowTest, GroupIndexFromTheSettingsFile)
{
    struct Case {
        const char* ini;  // nullptr: no key at all
        int expanded;
    };
    // An absent or non-integer value (including empty and "2.5") gives the default group 1. Values
    // 0–5 are used as given, while -1, 6 (equal to the group count) and 99 collapse every group.
    const Case cases[] = {
        {nullptr, 1}, {"-1", -1}, {"99", -1}, {"6", -1}, {"5", 5}, {"0", 0}, {"abc", 1}, {"", 1}, {"2.5", 1},
    };
    loginAs(QStringLiteral("002"), QStringLiteral("张三"));
    grant(QStringLiteral("002"), {1101, 1307});
    // A fixed clock makes the business date in the status bar predictable.
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    for (const Case& c : cases) {
        // The file is removed each pass, so the missing-key case really finds no file.
        QFile::remove(AppPaths::iniPath());
        if (c.ini != nullptr) {
            writeFile(QStringLiteral("jxct.ini"), QByteArray("[System]\r\nGroupIndex=") + c.ini + "\r\n");
        }
        auto w = makeMain();
        EXPECT_EQ(w->nav->firstExpandedGroup(), c.expanded) << (c.ini ? c.ini : "(missing)");
        // For -1 the loop starts at 0 and checks that every group is collapsed.
        for (int g = c.expanded + 1; g < w->nav->groupCount(); ++g) {
            EXPECT_FALSE(w->nav->isExpanded(g));
        }
        // Whatever the value, the rest of the window is set up.
        EXPECT_EQ(w->statusText(0), QStringLiteral("操作员：张三"));
        // The second status field shows the fixed clock's date.
        EXPECT_EQ(w->statusText(1), QStringLiteral("业务日期：2024-03-05"));
        EXPECT_EQ(w->statusText(2), QStringLiteral("使用单位：服装专卖店"));
        // Operator 002 holds 1101 and 1307, so the 1307 button is enabled while the one with no
        // granted item is not.
        EXPECT_FALSE(w->imgCb->isEnabled());
        EXPECT_TRUE(w->imgKc->isEnabled());
    }
    EXPECT_TRUE(prompts.entries().isEmpty());
}

TEST_F(MainWindowTest, ExpandingAGroupCollapsesTheOthers)
{
    auto w = makeMain();
    NavBar* nav = w->nav;
    ASSERT_EQ(nav->firstExpandedGroup(), 1);
    // Clicking a collapsed group expands it and collapses the one that was open.
    nav->groupButton(3)->click();
    EXPECT_TRUE(nav->isExpanded(3));
    EXPECT_FALSE(nav->isExpanded(1));
    // Clicking the open group again collapses it, leaving none expanded.
    nav->groupButton(3)->click();
    EXPECT_EQ(nav->firstExpandedGroup(), -1);  // all may be collapsed
    w->ExpandOnlyGroup(4);
    EXPECT_EQ(nav->firstExpandedGroup(), 4);
    // Index 6 is past the last group (0–5), so nothing is expanded.
    w->ExpandOnlyGroup(6);
    EXPECT_EQ(nav->firstExpandedGroup(), -1);
}

TEST_F(MainWindowTest, QuickButtonsFollowRights)
{
    struct Case {
        const char* operno;
        QList<int> rights;
        bool kc, pos, cg, ls, cb, lr;
    };
    // Each flag is tied to one right: kc 1307, pos 1102, cg 1101, ls 1103, cb 1202, lr 1309. For
    // example, 003 holding {1202, 1309, 1102} gets only pos, cb and lr.
    const Case cases[] = {
        {"001", {}, true, true, true, true, true, true},  // the administrator needs no rows
        {"002", {1101, 1307}, true, false, true, false, false, false},
        {"003", {1202, 1309, 1102}, false, true, false, false, true, true},
        {"004", {1103}, false, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        const QString operno = QString::fromLatin1(c.operno);
        // Operator 001 gets no login or grant call here.
        if (operno != QStringLiteral("001")) {
            loginAs(operno, QStringLiteral("操作员") + operno);
            grant(operno, c.rights);
        }
        auto w = makeMain();
        EXPECT_EQ(w->imgKc->isEnabled(), c.kc) << c.operno;
        EXPECT_EQ(w->imgPos->isEnabled(), c.pos) << c.operno;
        EXPECT_EQ(w->imgCg->isEnabled(), c.cg) << c.operno;
        EXPECT_EQ(w->imgLs->isEnabled(), c.ls) << c.operno;
        EXPECT_EQ(w->imgCb->isEnabled(), c.cb) << c.operno;
        EXPECT_EQ(w->imgLr->isEnabled(), c.lr) << c.operno;
    }
}

TEST_F(MainWindowTest, QuickButtonsOpenTheirForms)
{
    struct Case {
        // Pointers to members let one loop click each button of the window.
        QToolButton* TfrmMain::*button;
        const char* cls;
        const char* caption;
        int menuid;
    };
    const Case cases[] = {
        {&TfrmMain::imgKc, "TfrmKcQry", "库存数量查询", 1307},
        {&TfrmMain::imgPos, "TfrmDjLs", "前台销售", 1102},
        {&TfrmMain::imgCg, "TfrmDjCg", "进货单", 1101},
        {&TfrmMain::imgLs, "TfrmDjLsQry", "销售查询", 1103},
        {&TfrmMain::imgLr, "TfrmSpMlb", "经营利润分析", 1309},
    };
    auto w = makeMain();
    // Nothing is registered under these names yet: the buttons open nothing.
    for (const Case& c : cases) {
        (w.get()->*c.button)->click();
    }
    // Only the home page is still open.
    EXPECT_EQ(w->pager1->count(), 1);

    for (const Case& c : cases) {
        // Real class names now build test pages, so each button opens a tab titled with its menu
        // caption.
        formRegistry().add<DummyPage>(QString::fromLatin1(c.cls));
    }
    for (const Case& c : cases) {
        (w.get()->*c.button)->click();
        const QString caption = QString::fromUtf8(c.caption);
        ASSERT_EQ(w->pager1->tabText(w->pager1->currentIndex()), caption);
        // `Tag()` carries the menu id the form was opened with.
        auto* form = qobject_cast<TfrmInBase*>(w->pager1->pageContent(w->pager1->currentIndex()));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Tag(), c.menuid) << c.caption;
    }
    // Five new pages plus the home page.
    EXPECT_EQ(w->pager1->count(), 6);

    // This class opens modally, so the page count must not change.
    formRegistry().add<DummyDialog>(QStringLiteral("TfrmCbCalc"));
    bool shown = false;
    whenModal([&shown](QWidget* dlg) {
        shown = dynamic_cast<DummyDialog*>(dlg) != nullptr;
        dlg->close();
    });
    w->imgCb->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialogsAlive, 0);  // freed after it closed
    EXPECT_EQ(w->pager1->count(), 6);
}

TEST_F(MainWindowTest, ItemsOpenPagesDialogsOrNothing)
{
    // The rows cover a plain page, a modal "MD" form, an unregistered class, an unknown showtype,
    // a lowercase "in", a "T" item and two items sharing one caption.
    addTestMenus({
        {101, QStringLiteral("页一"), QStringLiteral("TfrmTestPage"), QStringLiteral("IN"),
         QStringLiteral("F")},
        {102, QStringLiteral("对话"), QStringLiteral("TfrmTestDialog"), QStringLiteral("MD"),
         QStringLiteral("F")},
        {103, QStringLiteral("未注册"), QStringLiteral("TfrmNobody"), QStringLiteral("IN"),
         QStringLiteral("F")},
        {104, QStringLiteral("别的方式"), QStringLiteral("TfrmTestPage"), QStringLiteral("XX"),
         QStringLiteral("F")},
        {105, QStringLiteral("小写"), QStringLiteral("TfrmTestPage"), QStringLiteral("in"),
         QStringLiteral("F")},
        // "T" is tested first: a special name it does not know does nothing,
        // even though the class is registered and showtype says "IN".
        {106, QStringLiteral("特殊"), QStringLiteral("TfrmTestPage"), QStringLiteral("IN"),
         QStringLiteral("T")},
        {107, QStringLiteral("同名"), QStringLiteral("TfrmTestPage"), QStringLiteral("IN"),
         QStringLiteral("F")},
        {108, QStringLiteral("同名"), QStringLiteral("TfrmTestOther"), QStringLiteral("IN"),
         QStringLiteral("F")},
    });
    auto w = makeMain();
    Pager* pager = w->pager1;
    ASSERT_EQ(w->nav->groupCaption(0), QStringLiteral("测试"));

    w->NavItemClick(itemAt(*w, QStringLiteral("页一")));
    ASSERT_EQ(pager->count(), 2);
    QWidget* first = pager->pageContent(1);
    EXPECT_EQ(qobject_cast<TfrmInBase*>(first)->Tag(), 101);
    pager->setCurrentIndex(0);
    w->NavItemClick(itemAt(*w, QStringLiteral("页一")));  // the same item again: its page, no new form
    EXPECT_EQ(pager->count(), 2);
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(pager->pageContent(1), first);

    for (const char* name : {"未注册", "别的方式", "小写", "特殊"}) {
        // None of these opens a page or shows a message: the class is unregistered, or the
        // showtype is unknown (matching is case-sensitive), or the "T" name is unknown.
        w->NavItemClick(itemAt(*w, QString::fromUtf8(name)));
    }
    EXPECT_EQ(tabs(*pager), (QStringList{QStringLiteral("系统首页"), QStringLiteral("页一")}));

    // Two items of one caption share a page, whatever their classes.
    const QList<int> same{itemAt(*w, QStringLiteral("同名")), itemAt(*w, QStringLiteral("同名")) + 1};
    ASSERT_EQ(w->item(same[1])->menuid, 108);
    w->NavItemClick(same[0]);
    // The second item finds its caption already open and only activates that page, which keeps the
    // `DummyPage` from item 107.
    w->NavItemClick(same[1]);
    EXPECT_EQ(pager->count(), 3);
    EXPECT_NE(dynamic_cast<DummyPage*>(pager->pageContent(2)), nullptr);

    bool shown = false;
    whenModal([&shown](QWidget* dlg) {
        shown = dynamic_cast<DummyDialog*>(dlg) != nullptr;
        dlg->close();
    });
    // A "MD" item runs its form modally and frees it afterwards.
    w->NavItemClick(itemAt(*w, QStringLiteral("对话")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialogsAlive, 0);
    EXPECT_EQ(pager->count(), 3);
    EXPECT_TRUE(prompts.entries().isEmpty());
}

TEST_F(MainWindowTest, SpecialItemsGoThroughTheSpecialActions)
{
    auto w = makeMain();
    const int cg = itemAt(*w, QStringLiteral("进货单"));
    ASSERT_EQ(w->item(cg)->menutype, QStringLiteral("T"));
    // A "T" item resolves its form by its own name, here `TfrmDjCg`, which is not registered yet.
    w->NavItemClick(cg);  // its form is not registered: nothing opens
    EXPECT_EQ(w->pager1->count(), 1);

    formRegistry().add<DummyPage>(QStringLiteral("TfrmDjCg"));
    formRegistry().add<OtherPage>(QStringLiteral("TfrmDjPd"));
    w->NavItemClick(cg);
    w->NavItemClick(itemAt(*w, QStringLiteral("盘点单")));
    EXPECT_EQ(tabs(*w->pager1),
              (QStringList{QStringLiteral("系统首页"), QStringLiteral("进货单"), QStringLiteral("盘点单")}));
    // Each page carries the menu id of the item that opened it, 1101 and 1104.
    EXPECT_EQ(qobject_cast<TfrmInBase*>(w->pager1->pageContent(1))->Tag(), 1101);
    EXPECT_EQ(qobject_cast<TfrmInBase*>(w->pager1->pageContent(2))->Tag(), 1104);
}

TEST_F(MainWindowTest, ClosingPages)
{
    auto w = makeMain();
    Pager* pager = w->pager1;
    // `OpenChildForm` returns the new form, or nullptr when nothing is opened.
    QPointer<QWidget> a = OpenChildForm(QStringLiteral("TfrmTestPage"), QStringLiteral("甲"), 1);
    QPointer<QWidget> b = OpenChildForm(QStringLiteral("TfrmTestPage"), QStringLiteral("乙"), 2);
    QPointer<QWidget> c = OpenChildForm(QStringLiteral("TfrmTestPage"), QStringLiteral("丙"), 3);
    ASSERT_TRUE(a && b && c);
    // A caption already open gives nullptr whatever the class, and that page becomes current,
    // which is why index 2 (乙) is current here.
    EXPECT_EQ(OpenChildForm(QStringLiteral("TfrmTestOther"), QStringLiteral("乙"), 9), nullptr);
    EXPECT_EQ(pager->currentIndex(), 2);
    pager->setCurrentIndex(3);

    // The home page has no close button and never closes.
    EXPECT_EQ(pager->tabBar()->tabButton(0, QTabBar::RightSide), nullptr);
    // The left side of the home tab has no button either; other tabs get one on the right.
    EXPECT_EQ(pager->tabBar()->tabButton(0, QTabBar::LeftSide), nullptr);
    EXPECT_NE(pager->tabBar()->tabButton(1, QTabBar::RightSide), nullptr);
    EXPECT_FALSE(pager->closePage(0));
    EXPECT_EQ(pager->count(), 4);

    // A form that says no, or cannot say, keeps its page (silently).
    pageLog.allow = false;
    // A refusal returns false without showing any message.
    EXPECT_FALSE(pager->closePage(3));
    pageLog.allow = true;
    pageLog.raise = true;
    EXPECT_FALSE(pager->closePage(3));
    pageLog.raise = false;
    // Each refused attempt asked exactly once.
    EXPECT_EQ(pageLog.asked, 2);
    EXPECT_EQ(pager->count(), 4);
    EXPECT_EQ(pager->currentIndex(), 3);

    // Closing the last of three pages activates the one before; the form is freed.
    Q_EMIT pager->tabCloseRequested(3);
    // The close button's signal goes through the same `CanClose` question, a third ask.
    EXPECT_EQ(pageLog.asked, 3);
    EXPECT_EQ(tabs(*pager),
              (QStringList{QStringLiteral("系统首页"), QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(pager->currentIndex(), 2);
    // The freed form is only destroyed once deferred deletes run.
    flushDeletes();
    EXPECT_TRUE(c.isNull());

    // The page before becomes active even when another page was showing.
    pager->setCurrentIndex(0);
    // The tab before the closed one becomes current (2 closed, so 1), not the page shown
    // beforehand.
    EXPECT_TRUE(pager->closePage(2));
    EXPECT_EQ(pager->currentIndex(), 1);

    // A closed caption opens a new form again.
    QPointer<QWidget> again = OpenChildForm(QStringLiteral("TfrmTestOther"), QStringLiteral("丙"), 3);
    // The caption 丙 is free again, so even another class opens.
    EXPECT_TRUE(again);
    EXPECT_TRUE(prompts.entries().isEmpty());
}

TEST_F(MainWindowTest, PageListMenuShowsEveryPage)
{
    auto w = makeMain();
    Pager* pager = w->pager1;
    OpenChildForm(QStringLiteral("TfrmTestPage"), QStringLiteral("甲"), 1);
    OpenChildForm(QStringLiteral("TfrmTestPage"), QStringLiteral("乙"), 2);
    // The list holds one checkable entry per page; the last page opened (乙, index 2) is current
    // and checked.
    pager->fillPageListMenu();
    const QList<QAction*> actions = pager->pageListMenu()->actions();
    QStringList texts;
    for (QAction* act : actions) {
        texts << act->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("系统首页"), QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_TRUE(actions[2]->isChecked());
    // Triggering an entry switches to its page.
    actions[1]->trigger();
    EXPECT_EQ(pager->currentIndex(), 1);
    // The home button always returns to index 0.
    w->imgHomeClick();
    EXPECT_EQ(pager->currentIndex(), 0);
}

TEST_F(MainWindowTest, OpenChildFormWithoutMainWindowOpensNothing)
{
    EXPECT_EQ(mainShell(), nullptr);
    // With no main window registered there is no pager to hold a page.
    EXPECT_EQ(OpenChildForm(QStringLiteral("TfrmTestPage"), QStringLiteral("甲"), 1), nullptr);
}

// Errors that no handler catches reach the application-wide handler: shown
// under "错误", except texts containing "gdi" (exact case).
TEST_F(MainWindowTest, UncaughtErrorsFromClicks)
{
    addTestMenus({{101, QStringLiteral("坏页"), QStringLiteral("TfrmTestFailing"), QStringLiteral("IN"),
                   QStringLiteral("F")}});
    auto w = makeMain();
    showActive(w.get());
    // Group 0 is expanded so the item button is visible and a real mouse click reaches it through
    // normal event delivery.
    w->ExpandOnlyGroup(0);
    QToolButton* button = w->nav->itemButton(itemAt(*w, QStringLiteral("坏页")));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());

    struct Case {
        const char* text;
        bool shown;
    };
    // Suppression matches lowercase "gdi" only, so "GDI failure" is still shown.
    const Case cases[] = {{"打开失败", true}, {"out of gdi resources", false}, {"GDI failure", true}};
    for (const Case& c : cases) {
        prompts.clear();
        failText = QString::fromUtf8(c.text);
        QTest::mouseClick(button, Qt::LeftButton);
        if (c.shown) {
            ASSERT_EQ(prompts.entries().size(), 1) << c.text;
            EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("错误"));
            EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Error);
            EXPECT_EQ(prompts.last(), failText);
        } else {
            EXPECT_TRUE(prompts.entries().isEmpty()) << c.text;
        }
        // A form that fails in its constructor leaves no tab behind.
        EXPECT_EQ(w->pager1->count(), 1);  // no empty page is left behind
    }
    EXPECT_TRUE(w->isVisible());  // the program goes on
}

TEST_F(MainWindowTest, ExitQuestionStoresTheGroupEitherWay)
{
    auto w = makeMain();
    w->show();
    w->ExpandOnlyGroup(3);
    // The queued answer is consumed by the exit question.
    prompts.answer(Answer::No);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("询问"));
    EXPECT_EQ(prompts.last(), QStringLiteral("确认要退出吗？"));
    // The expanded group is written even though the answer was No.
    EXPECT_EQ(ReadIniStr(QStringLiteral("System"), QStringLiteral("GroupIndex"), QString()),
              QStringLiteral("3"));

    // With every group collapsed, -1 is written on the way out.
    w->nav->collapseAll();
    prompts.answer(Answer::Yes);
    w->imgExit->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ReadIniStr(QStringLiteral("System"), QStringLiteral("GroupIndex"), QString()),
              QStringLiteral("-1"));
    // Zero pending answers shows that each queued answer was used, one question per close.
    EXPECT_EQ(prompts.pendingAnswers(), 0);
}

TEST_F(MainWindowTest, UnwritableSettingsFileDoesNotKeepTheProgramOpen)
{
    // A folder where the settings file should be: it can be neither read nor written.
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("jxct.ini")));
    // Reading fails, so the default group 1 is expanded.
    auto w = makeMain();
    EXPECT_EQ(w->nav->firstExpandedGroup(), 1);
    w->show();
    prompts.answer(Answer::Yes);
    EXPECT_TRUE(w->close());
    // Only the exit question appears; the failed write shows no message.
    EXPECT_EQ(prompts.entries().size(), 1);
}

// After Yes, every open page is asked as when its tab closes: a page that
// stays keeps the program running; No asks no page.
TEST_F(MainWindowTest, ExitAsksEveryOpenPage)
{
    auto w = makeMain();
    w->show();
    OpenChildForm(QStringLiteral("TfrmTestPage"), QStringLiteral("甲"), 1);
    OpenChildForm(QStringLiteral("TfrmTestPage"), QStringLiteral("乙"), 2);
    OpenChildForm(QStringLiteral("TfrmTestPage"), QStringLiteral("丙"), 3);

    prompts.answer(Answer::No);
    // After No, no page is asked.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(pageLog.asked, 0);

    pageLog.allow = false;
    prompts.answer(Answer::Yes);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    // Only one page was asked, and index 3 is now current, so pages are asked from the last one
    // and the first refusal stops the exit.
    EXPECT_EQ(pageLog.asked, 1);
    EXPECT_EQ(w->pager1->count(), 4);
    EXPECT_EQ(w->pager1->currentIndex(), 3);  // the page that refused is shown

    pageLog.allow = true;
    prompts.answer(Answer::Yes);
    EXPECT_TRUE(w->close());
    // Three more asks close pages 3, 2 and 1, leaving only the home page.
    EXPECT_EQ(pageLog.asked, 4);
    EXPECT_EQ(w->pager1->count(), 1);
}

TEST_F(MainWindowTest, SidePanelFoldsAndRestores)
{
    auto w = makeMain();
    showActive(w.get());
    SizePanel* panel = w->RzSizePanel1;
    ASSERT_TRUE(w->nav->isVisible());
    // Each click on the hot spot toggles folding, and the bar is hidden while the panel is folded.
    QTest::mouseClick(panel->hotSpot(), Qt::LeftButton);
    EXPECT_TRUE(panel->isFolded());
    EXPECT_FALSE(w->nav->isVisible());
    QTest::mouseClick(panel->hotSpot(), Qt::LeftButton);
    EXPECT_FALSE(panel->isFolded());
    EXPECT_TRUE(w->nav->isVisible());
    // Folding through the shell's side panel has the same effect as clicking.
    mainShell()->shellSidePanel()->setFolded(true);
    EXPECT_FALSE(w->nav->isVisible());
}

}  // namespace
