/*
 * Drives the member master data through its forms and helpers against a test database: points
 * adjustment with its range check and its all-or-nothing booking, the sales history query, the
 * member list filters, the add dialog's checks and prompts, delete refusals, and picking a member
 * type. Each test starts from the fixture's two member types and three members. It works through
 * form methods, button clicks and modal handlers queued with whenModal, then reads the tables back
 * with plain SQL. Messages are caught by a TestPrompter, and the answers queued on it are used in
 * the order the code asks.
 */
#include "core/Clock.h"
#include "core/RecordSet.h"
#include "core/TextLimits.h"
#include "masterdata/Members.h"
#include "masterdata/ui/TfrmMember.h"
#include "masterdata/ui/TfrmMemberAdj.h"
#include "masterdata/ui/TfrmMemberMdy.h"
#include "masterdata/ui/TfrmMemberType.h"
#include "widgets/PickEdit.h"

#include "support/Fixtures.h"
#include "support/MemberDialog.h"
#include "support/ModalDriver.h"
#include "support/PickerDriver.h"
#include "support/SaveChecks.h"
#include "support/TestPrompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class MembersTest : public LoggedInTest {
protected:
    // Gives each test two types and three members with different points: M2 has only opening
    // points (10), M3 only added points (3) and M5 neither, so the list's scores read 10, 3 and 0.
    // M3's phone holds a literal percent sign and M5's name a single quote, for the filter cases
    // below.
    void SetUp() override
    {
        LoggedInTest::SetUp();
        conn().exec(QStringLiteral("insert into membertype (typeno, typename, zktype, jftype) values "
                                   "('01', '金卡', 'ZK', 'JE'), ('02', '银卡', 'VIP', 'NOT')"));
        conn().exec(QStringLiteral("insert into member (membercode, membername, typeno, phone, qcscore, hjscore) values "
                                   "('M2', '张三', '01', '13900000001', 10, null), "
                                   "('M3', '李四', '02', '1390%', null, 3), "
                                   "('M5', 'O''Neil', '01', '', null, null)"));
    }
    void TearDown() override
    {
        // Clears any time a test fixed through Clock::setNow, before the base fixture tears down.
        Clock::setNow({});
        LoggedInTest::TearDown();
    }

    // Reads one field of every row as text. A set that is not open is not read and gives an empty
    // list, so a closed list compares equal to an empty one.
    static QStringList column(const RecordSet& rs, const QString& field)
    {
        QStringList out;
        if (rs.isActive()) {
            rs.forEachRow([&](int r) { out << rs.valueAt(r, field).toString(); });
        }
        return out;
    }
    QVariant scalar(const QString& sql) { return conn().scalar(sql); }
};

TEST_F(MembersTest, AdjustPointsBooksBothOrNothing)
{
    // A fixed clock lets the booking time stored in addate be compared to the second.
    Clock::setNow(QDateTime(QDate(2024, 5, 3), QTime(10, 20, 30)));
    AdjustPoints(conn(), QStringLiteral("M5"), QStringLiteral("增加积分"), 5);
    // M5 starts with null added points, so +5 is booked onto zero and hjscore reads 5.
    EXPECT_EQ(scalar(QStringLiteral("select hjscore from member where membercode = 'M5'")).toDouble(), 5.0);
    Query q(conn());
    q.exec(QStringLiteral("select * from memberadjust"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("addate")), QStringLiteral("2024-05-03 10:20:30"));
    EXPECT_EQ(q.str(QStringLiteral("ad_psn")), OperName);
    EXPECT_EQ(q.str(QStringLiteral("admm")), QStringLiteral("增加积分"));
    EXPECT_EQ(q.num(QStringLiteral("adscore")), 5.0);
    q.close();
    // An empty note is accepted; 5 - 3 leaves 2.
    AdjustPoints(conn(), QStringLiteral("M5"), QString(), -3);
    EXPECT_EQ(scalar(QStringLiteral("select hjscore from member where membercode = 'M5'")).toDouble(), 2.0);

    // From here every update of member throws, so the booking fails partway; the counts below show
    // what was kept.
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(QStringLiteral("update member"))) {
            throw DbError(QStringLiteral("locked"), sql);
        }
    });
    EXPECT_THROW(AdjustPoints(conn(), QStringLiteral("M5"), QString(), 1), DbError);
    conn().setExecHook({});
    EXPECT_THROW(AdjustPoints(conn(), QStringLiteral("GONE"), QString(), 1), Refused);
    // Two rows and 2.0 points after both failing calls: neither the locked update nor the unknown
    // member GONE left an adjustment row or changed the points.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from memberadjust")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select hjscore from member where membercode = 'M5'")).toDouble(), 2.0);
    // The zero test falls between these two magnitudes: 0.000001 counts as no adjustment, -0.0001
    // does not.
    EXPECT_TRUE(AdjustmentIsZero(0.000001));
    EXPECT_FALSE(AdjustmentIsZero(-0.0001));
}

// The points a member holds are the opening points and what was added since;
// an adjustment that would carry them past the limit is refused whole.
TEST_F(MembersTest, AdjustmentsKeepTheOpeningAndAddedPointsWithinTheLimit)
{
    const QString refused = QStringLiteral("调整后的积分超出范围，必须在-9999999.99到9999999.99之间");
    // M5 gets 100 opening points and no added points, so each case's total is 100 plus the hjscore
    // after it.
    conn().exec(QStringLiteral("update member set qcscore = 100, hjscore = null where membercode = 'M5'"));
    struct Case {
        double adscore;
        bool booked;
        double hjscore;  // after it
    };
    // Traced: 100 + 9999999.99 passes the limit. 100 + 9999899.99 = 9999999.99 lands on it, and
    // one cent more is refused. Two steps of -9999999.99 bring hjscore to -100 and then
    // -10000099.99, totals of 0 and then -9999999.99, the lower limit. A further -0.0001 would
    // pass it. A refused case leaves hjscore where the previous case put it.
    const Case cases[] = {
        {9999999.99, false, 0},  // 10,000,099.99 in all
        {9999899.99, true, 9999899.99},  // on the limit
        {0.01, false, 9999899.99},
        {-9999999.99, true, -100},
        {-9999999.99, true, -10000099.99},  // on the lower limit with the opening points
        {-0.0001, false, -10000099.99},
    };
    // Counts the booked cases; the memberadjust count must equal it after each case, so a refusal
    // stores no row.
    int adjustments = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adscore);
        try {
            AdjustPoints(conn(), QStringLiteral("M5"), QString(), c.adscore);
            EXPECT_TRUE(c.booked);
            ++adjustments;
        } catch (const Refused& r) {
            EXPECT_FALSE(c.booked);
            EXPECT_EQ(r.text(), refused);
        }
        // The first case is refused and leaves hjscore null, which reads here as 0.
        EXPECT_NEAR(scalar(QStringLiteral("select coalesce(hjscore, 0) from member where membercode = 'M5'")).toDouble(),
                    c.hjscore, 1e-6);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from memberadjust")).toInt(), adjustments);
    }
}

TEST_F(MembersTest, SalesHistoryHoldsStoredRetailBillsOfThePeriodInOrder)
{
    conn().exec(QStringLiteral("insert into goods (spno, spname) values ('G1', '衬衫')"));
    struct Bill {
        int pid;
        const char* table;
        const char* type;
        const char* date;
    } bills[] = {
        {1, "djm", "203", "2024-05-31 23:59:59"}, {2, "djm", "203", "2024-06-01 00:00:00"},
        {3, "djm", "101", "2024-05-10 10:00:00"}, {4, "djm2", "203", "2024-05-10 10:00:00"},
        {5, "djm3", "203", "2024-05-10 10:00:00"}, {6, "djm", "203", "2024-05-01 00:00:00"},
        {7, "djm", "203", "2024-05-31 23:59:59"},
    };
    for (const Bill& b : bills) {
        const QString t = QString::fromLatin1(b.table);
        // Each detail table takes its name from its header table: djm pairs with djd, djm2 gives
        // dj + d + 2 = djd2, and djm3 gives djd3.
        const QString d = t == QStringLiteral("djm") ? QStringLiteral("djd") : t.left(2) + QStringLiteral("d") + t.mid(3);
        conn().exec(QStringLiteral("insert into %1 (pid, djtype, djno, djdate, membercode) values (:p, :t, :n, :d, 'M2')").arg(t),
                    {{QStringLiteral(":p"), b.pid}, {QStringLiteral(":t"), QString::fromLatin1(b.type)},
                     {QStringLiteral(":n"), QStringLiteral("N%1").arg(b.pid)}, {QStringLiteral(":d"), QString::fromLatin1(b.date)}});
        // Lines go in with xh 2 before 1, so the expected order of 1 then 2 has to come from the
        // query's sorting.
        for (int xh : {2, 1}) {
            conn().exec(QStringLiteral("insert into %1 (pid, xh, spno, sl, je) values (:p, :x, 'G1', 1, 10)").arg(d),
                        {{QStringLiteral(":p"), b.pid}, {QStringLiteral(":x"), xh}});
        }
    }
    RecordSet rs(&conn());
    // Both ends of the period count: N6 at 00:00:00 on the first day and N1 and N7 at 23:59:59 on
    // the last are listed, while N2 one second later is not.
    const ListQuery q = memberSalesQuery(QStringLiteral("M2"),
                                         {true, QDateTime(QDate(2024, 5, 1), QTime(0, 0)), QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59))});
    rs.setSql(q.sql);
    for (const auto& [k, v] : q.params) {
        rs.setParam(k, v);
    }
    rs.open();
    QStringList got;
    rs.forEachRow([&](int r) {
        got << rs.valueAt(r, QStringLiteral("djno")).toString() + QLatin1Char('/') + rs.valueAt(r, QStringLiteral("xh")).toString();
    });
    // Only djm bills of type 203 appear: N3 has another type, and N4 and N5 sit in djm2 and djm3.
    // N1 comes before N7, which has the same date.
    EXPECT_EQ(got, (QStringList{"N6/1", "N6/2", "N1/1", "N1/2", "N7/1", "N7/2"}));
    // Each line carries the goods name joined from goods.
    EXPECT_EQ(rs.valueAt(0, QStringLiteral("spname")).toString(), QStringLiteral("衬衫"));
}

TEST_F(MembersTest, ListFiltersByTypeAndLiteralTextAndEmptyListClosesHistories)
{
    TfrmMember page;
    // The type box holds an entry for all types first and then one per member type, hence three
    // items.
    page.LoadTypes();
    EXPECT_EQ(page.cboType->itemText(0), QStringLiteral("全部"));
    EXPECT_EQ(page.cboType->count(), 3);
    page.QueryMembers();
    EXPECT_EQ(column(*page.qryM, QStringLiteral("membercode")), (QStringList{"M2", "M3", "M5"}));
    // _score adds opening and added points with nulls as zero: 10 + 0, 0 + 3 and 0 + 0.
    EXPECT_EQ(column(*page.qryM, QStringLiteral("_score")), (QStringList{"10", "3", "0"}));
    EXPECT_EQ(column(*page.qryM, QStringLiteral("_typename")), (QStringList{"金卡", "银卡", "金卡"}));
    // With members listed, qryD is open.
    EXPECT_TRUE(page.qryD->isActive());

    page.cboType->setCurrentIndex(1);  // 金卡
    page.QueryMembers();
    EXPECT_EQ(column(*page.qryM, QStringLiteral("membercode")), (QStringList{"M2", "M5"}));
    struct Case {
        int type;
        const char* text;
        QStringList codes;
    } cases[] = {
        {0, "%", {"M3"}},      // a percent sign only where one was typed
        {0, "'", {"M5"}},      // a quote in a name
        {0, "张", {"M2"}},
        {0, "1390", {"M2", "M3"}},
        {2, "1390", {"M3"}},
    };
    // Each case sets the type and text and lists again. A typed % or ' matches only itself, as
    // M3's phone and M5's name show, and type index 2 narrows the phone match of 1390 to M3.
    for (const Case& c : cases) {
        page.cboType->setCurrentIndex(c.type);
        page.edtCon->setText(QString::fromUtf8(c.text));
        page.QueryMembers();
        EXPECT_EQ(column(*page.qryM, QStringLiteral("membercode")), c.codes) << c.text;
    }
    page.edtCon->setText(QStringLiteral("无此人"));
    // No member matches, so the list is empty and both dependent sets, qryD and qryS, are closed.
    page.QueryMembers();
    EXPECT_EQ(page.qryM->recordCount(), 0);
    EXPECT_FALSE(page.qryD->isActive());
    EXPECT_FALSE(page.qryS->isActive());
}

TEST_F(MembersTest, DialogAndListCheckInOrderAndAskTwice)
{
    TestPrompter p;
    AddMemberDialog add;
    TfrmMember& page = add.page;
    TfrmMemberMdy& dlg = add.dlg;
    // Each row fills card number, name and type, saves and expects one message. Together they show
    // the checks run in this order, with the taken code M2 refused only after the three empty
    // checks.
    expectSaveMessages(p, dlg.edtNo, dlg.edtName, dlg.edtType, [&] { dlg.btnSaveClick(); },
                       {
                           {"", "", "", "会员卡号不能为空"},
                           {"M9", "", "", "会员名称不能为空"},
                           {"M9", "王五", "", "会员类别不能为空"},
                           {"M2", "王五", "[01]金卡", "会员编码已存在，不能重复"},
                       });

    // The same name: asked in the dialog, then again before the row is stored;
    // No the second time ends the save with the silent abort's text.
    p.clear();
    dlg.edtNo->setText(QStringLiteral("M9"));
    dlg.edtName->setText(QStringLiteral("张三"));
    dlg.edtPhone->setText(QStringLiteral("555"));
    // Queued answers: Yes to the dialog's own same-name question, No to the second one asked
    // before the row is stored.
    p.answer(Answer::Yes);
    p.answer(Answer::No);
    dlg.btnSaveClick();
    EXPECT_EQ(p.texts(), (QStringList{"相同名称的会员已存在，继续保存吗？", "相同名称的会员已存在，继续保存吗？",
                                      "保存错误(Operation aborted)"}));
    // The list is left in insert state with the row unsaved, and nothing reached the table.
    EXPECT_EQ(page.qryM->state(), RecordSet::State::Insert);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from member where membercode = 'M9'")).toInt(), 0);

    p.clear();
    // Yes to both questions lets the save go through; the type is still [01]金卡 from the last case
    // above.
    p.answer(Answer::Yes);
    p.answer(Answer::Yes);
    dlg.edtQcScore->setText(QStringLiteral("8"));
    dlg.btnSaveClick();
    // Fields left untouched are stored with the dialog's defaults: the state shown in cboState and
    // the birthday 1899-12-30.
    EXPECT_EQ(scalar(QStringLiteral("select qcscore from member where membercode = 'M9' and phone = '555' and "
                                    "typeno = '01' and state = '正常' and birthday = '1899-12-30 00:00:00'")).toDouble(),
              8.0);
    // The new member sits on the list's last row.
    page.qryM->last();
    EXPECT_EQ(page.qryM->asString(QStringLiteral("membercode")), QStringLiteral("M9"));
    // Cleared for the next member, the type kept.
    EXPECT_TRUE(dlg.edtNo->text().isEmpty());
    EXPECT_TRUE(dlg.edtPhone->text().isEmpty());
    EXPECT_EQ(dlg.edtQcScore->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg.edtBirthday->date(), QDate(1899, 12, 30));
    EXPECT_EQ(dlg.cboState->currentText(), QStringLiteral("正常"));
    EXPECT_EQ(dlg.cboSex->currentIndex(), 0);
    EXPECT_EQ(dlg.edtType->text(), QStringLiteral("[01]金卡"));
}

TEST_F(MembersTest, MemberOnAVoidedBillAndTypeInUseAreKept)
{
    TestPrompter p;
    // A djm2 bill naming M2 is enough to keep M2: its delete is refused although no djm bill names
    // it.
    conn().exec(QStringLiteral("insert into djm2 (pid, djtype, membercode) values (1, '203', 'M2')"));
    TfrmMember page;
    page.LoadTypes();
    page.QueryMembers();
    // M2 is the first listed member, so the delete button acts on it.
    page.btnDel->click();
    EXPECT_EQ(p.last(), QStringLiteral("会员正在使用，不能删除"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from member")).toInt(), 3);

    TfrmMemberType types;
    types.btnDel->click();  // 01, used by M2 and M5
    EXPECT_EQ(p.last(), QStringLiteral("正在使用，不允许删除！"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from membertype")).toInt(), 2);

    // A new type starts with these discount and points choices preselected.
    types.btnAppend->click();
    EXPECT_EQ(types.cboZktype->currentText(), QStringLiteral("使用折扣"));
    EXPECT_EQ(types.cboJftype->currentText(), QStringLiteral("不参加积分"));
    types.edtNo->setText(QStringLiteral("03"));
    // setText does not emit textEdited, so the signal is sent by hand, as typing would send it.
    Q_EMIT types.edtNo->textEdited(types.edtNo->text());
    types.edtName->setText(QStringLiteral("普通"));
    Q_EMIT types.edtName->textEdited(types.edtName->text());
    types.btnSave->click();
    // Left untouched, the discount and the points rate store 1.0, and the preselected choices
    // store ZK and NOT.
    EXPECT_EQ(scalar(QStringLiteral("select zkd || '/' || jfrate || '/' || zktype || '/' || jftype from membertype "
                                    "where typeno = '03'")).toString(),
              QStringLiteral("1.0/1.0/ZK/NOT"));
}

TEST_F(MembersTest, AfterAnAdjustmentTheSameMemberIsCurrent)
{
    TestPrompter p;
    TfrmMember page;
    page.LoadTypes();
    page.QueryMembers();
    // M3 is made current before the list gets a row that sorts ahead of it. Staying on M3
    // afterwards therefore cannot come from keeping the row position.
    page.qryM->locate(QStringLiteral("membercode"), QStringLiteral("M3"));
    // Another workstation adds a member that sorts first.
    conn().exec(QStringLiteral("insert into member (membercode, membername, typeno) values ('M1', '赵六', '01')"));
    // The handler runs once the click on btnAdj below shows the adjustment dialog modally.
    whenModal([](QWidget* w) {
        auto* dlg = static_cast<TfrmMemberAdj*>(w);
        // The dialog shows M3's current score, 0 + 3.
        EXPECT_EQ(dlg->lblScore->text(), QStringLiteral("3"));
        // 0.000001 counts as zero, so the dialog refuses it and stays open for a new amount.
        dlg->edtInput->setText(QStringLiteral("0.000001"));
        dlg->btn1->click();
        EXPECT_TRUE(dlg->isVisible());
        dlg->edtInput->setText(QStringLiteral("4.5"));
        dlg->btn1->click();
    });
    page.btnAdj->click();
    EXPECT_EQ(p.texts(), QStringList{"调整积分不能为0"});
    // The list was read again and now holds M1, four rows in all, yet M3 stays current with 3 +
    // 4.5 = 7.5.
    EXPECT_EQ(page.qryM->recordCount(), 4);
    EXPECT_EQ(page.qryM->asString(QStringLiteral("membercode")), QStringLiteral("M3"));
    EXPECT_EQ(page.qryM->asFloat(QStringLiteral("_score")), 7.5);
    EXPECT_EQ(page.qryS->recordCount(), 1);  // its history, not M1's

    // The member deleted elsewhere before the booking: nothing stored, said so,
    // and the dialog stays open with what was typed.
    conn().exec(QStringLiteral("delete from member where membercode = 'M3'"));
    // M3 was deleted before this booking. The dialog must refuse it and keep the typed amount and
    // note, and btn5 then closes it.
    whenModal([&p](QWidget* w) {
        auto* dlg = static_cast<TfrmMemberAdj*>(w);
        dlg->edtInput->setText(QStringLiteral("1"));
        dlg->cboMm->setEditText(QStringLiteral("生日赠送"));
        dlg->btn1->click();
        EXPECT_EQ(p.last(), QStringLiteral("保存失败(会员不存在)"));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->edtInput->text(), QStringLiteral("1"));
        EXPECT_EQ(dlg->cboMm->currentText(), QStringLiteral("生日赠送"));
        dlg->btn5->click();
    });
    page.btnAdj->click();
    // Still only the 4.5 adjustment.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from memberadjust")).toInt(), 1);
    // The list is read again after the attempt: the member is gone from it.
    EXPECT_FALSE(page.qryM->locate(QStringLiteral("membercode"), QStringLiteral("M3")));
}

// The note of an adjustment typed past what a booking holds stops at it, and the
// adjustment is booked with the note as the box shows it.
TEST_F(MembersTest, AnAdjustmentsNoteStopsWhereTheBookingHoldsIt)
{
    TestPrompter p;
    TfrmMember page;
    page.LoadTypes();
    page.QueryMembers();
    ASSERT_TRUE(page.qryM->locate(QStringLiteral("membercode"), QStringLiteral("M3")));
    // kNote + 5 copies of one character, five more than a booking holds.
    const QString note = QString(TextLimit::kNote + 5, QChar(0x5206));  // 分
    whenModal([&note](QWidget* w) {
        auto* dlg = static_cast<TfrmMemberAdj*>(w);
        dlg->edtInput->setText(QStringLiteral("2"));
        QLineEdit* box = dlg->cboMm->lineEdit();
        box->setFocus();
        // Keys are sent one at a time into the note box's line edit, as a user types them.
        for (const QChar c : note) {
            sendKey(box, 0, Qt::NoModifier, QString(c));
        }
        dlg->btn1->click();
    });
    page.btnAdj->click();
    EXPECT_TRUE(p.entries().isEmpty()) << p.last().toStdString();
    // No prompt was raised, and exactly kNote characters were stored.
    EXPECT_EQ(scalar(QStringLiteral("select admm from memberadjust where membercode = 'M3'")).toString(),
              note.left(TextLimit::kNote));
}

// The member type stored is the code picked, brackets in it or not.
TEST_F(MembersTest, PickedTypeCodeIsStoredAsPicked)
{
    // Each code holds one bracket, while the type box shows a code wrapped in brackets (as [01]金卡
    // above). The stored typeno must still equal the code exactly.
    const char* codes[] = {"0]", "[1"};
    for (const char* code : codes) {
        conn().exec(QStringLiteral("insert into membertype (typeno, typename, zktype, jftype) values "
                                   "(:c, '卡', 'LS', 'NOT')"),
                    {{QStringLiteral(":c"), QString::fromUtf8(code)}});
    }
    TestPrompter p;
    AddMemberDialog add;
    TfrmMemberMdy& dlg = add.dlg;
    int n = 0;
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        const QString no = QStringLiteral("K%1").arg(++n);
        dlg.edtNo->setText(no);
        dlg.edtName->setText(QStringLiteral("会员") + no);
        // Arranges for the tree node with this code to be chosen when the picker opens; pick()
        // then opens it.
        pickTreeNodeWhenShown(QString::fromUtf8(code));
        dlg.edtType->pick();
        p.clear();
        dlg.btnSaveClick();
        EXPECT_TRUE(p.entries().isEmpty()) << p.last().toStdString();
        EXPECT_EQ(
            scalar(QStringLiteral("select typeno from member where membercode = '%1'").arg(no)).toString(),
            QString::fromUtf8(code));
    }
}

}  // namespace
