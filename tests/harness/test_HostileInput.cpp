// Hostile texts typed into the text fields of the forms: quotes, LIKE wildcards,
// backslashes, NUL, long texts, characters outside GBK, blanks around, and
// numbers no till should take. Nothing may raise an SQL error or reach the
// application-wide error handler; a text is stored exactly (its control
// characters dropped) or refused with a message; a number out of range never reaches a total; the GBK files never
// hold a broken byte.
#include "core/AppPaths.h"
#include "core/GbkLines.h"
#include "core/MyFun.h"
#include "core/NumberLimits.h"
#include "core/Password.h"
#include "core/TextLimits.h"
#include "documents/RetailBill.h"
#include "documents/ui/RetailCheckOut.h"
#include "documents/ui/TfrmCheck.h"
#include "documents/ui/TfrmDjCg.h"
#include "documents/ui/TfrmDjLs.h"
#include "documents/ui/TfrmDjPd.h"
#include "masterdata/ui/TfrmColor.h"
#include "masterdata/ui/TfrmGoodsMdy.h"
#include "masterdata/ui/TfrmMember.h"
#include "masterdata/ui/TfrmMemberMdy.h"
#include "masterdata/ui/TfrmSelColor.h"
#include "masterdata/ui/TfrmSelGoods.h"
#include "masterdata/ui/TfrmSelMember.h"
#include "masterdata/ui/TfrmSelModal.h"
#include "masterdata/ui/TfrmSelSeller.h"
#include "masterdata/ui/TfrmSelSize.h"
#include "masterdata/ui/TfrmSeller.h"
#include "masterdata/ui/TfrmSellerMdy.h"
#include "reports/ui/ReportsForms.h"
#include "reports/ui/TfrmDjLsQry.h"
#include "stock/ui/StockForms.h"
#include "system/ui/TfrmBackup.h"
#include "system/ui/TfrmLogin.h"
#include "system/ui/TfrmOperatorAdd.h"
#include "system/ui/TfrmParams.h"
#include "widgets/FormRegistry.h"
#include "widgets/ReportPage.h"
#include "widgets/DbGrid.h"
#include "widgets/PickEdit.h"

#include "support/Fixtures.h"
#include "support/MemberDialog.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>

using namespace Qt::StringLiterals;

namespace {

QStringList hostileTexts()
{
    return {u"'"_s,
            u"x' or '1'='1"_s,
            u"'; drop table goods; --"_s,
            u"\""_s,
            u"%"_s,
            u"_"_s,
            u"\\"_s,
            u"a%b_c\\d"_s,
            QString(QChar(0)),
            u"G0"_s + QChar(0) + u"01"_s,
            QString(300, u'W'),
            QString(300, QChar(0x4E2D)),
            u"😀"_s,
            u"衬😀衫"_s,
            u"  G001  "_s,
            u" "_s,
            u"\t\r\n"_s,
            u"1e308"_s,
            u"-1e308"_s,
            u"NaN"_s,
            u"inf"_s,
            u"-0"_s,
            u"1,5"_s,
            u"１２"_s,
            u"6921003000014"_s,
            u"99999999999999999999999"_s};
}

// Closes every modal window that opens (a picker listing matches) and counts them.
class CloseModals {
public:
    CloseModals()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                ++closed;
                m->close();
            }
        });
        m_timer.start();
    }
    int closed = 0;

private:
    QTimer m_timer;
};

// Types into a cell of a grid and leaves it for column `leaveTo` of the row, as
// the user would; false when the cell takes no typing.
bool typeIntoCell(DbGrid* g, int row, int col, const QString& text, int leaveTo, bool enter = false)
{
    g->setFocus();
    g->setCurrentIndex(g->gridModel()->index(row, col));
    g->edit(g->currentIndex());
    for (QLineEdit* w : g->viewport()->findChildren<QLineEdit*>()) {
        if (w->isVisible()) {
            w->setText(text);
            if (enter) {
                sendKey(w, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
                return true;
            }
            g->setCurrentIndex(g->gridModel()->index(row, leaveTo));
            QApplication::processEvents();
            return true;
        }
    }
    return false;
}

// Types the text key by key (a validator sees every key, as when the user types).
void typeKeys(QWidget* w, const QString& t)
{
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->selectAll();
    }
    for (int i = 0; i < t.size(); ++i) {
        const int len = t.at(i).isHighSurrogate() && i + 1 < t.size() ? 2 : 1;
        sendKey(w, 0, Qt::NoModifier, t.mid(i, len));
        i += len - 1;
    }
}

// Types into a field and leaves it for the next one.
void typeAndLeave(QLineEdit* field, const QString& text, QWidget* next)
{
    field->setFocus();
    QApplication::processEvents();
    field->setText(text);
    next->setFocus();
    // A look-up may open a picker a moment later; let it open and be closed.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30 || QApplication::activeModalWidget() != nullptr) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

class HostileInputTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        addColorsAndSizes();
        conn().exec(u"insert into goods (spno, barcode, spname, spmodal, colorno, sizeno, lsprice) values "
                    "('G001', '6900001', '衬衫', 'K1', '01', 'M', 99), ('G002', '6900002', '长裤', 'K2', '02', "
                    "'L', 150), ('A%B', '', '百分号_商品', 'K\\1', '01', 'M', 10)"_s);
        conn().exec(u"insert into member (membercode, membername, phone) values ('V001', '王五', '13900000000')"_s);
        conn().exec(u"insert into seller (sellerno, sellername) values ('S01', '供应商')"_s);
    }

    // Every message is the program's own, in Chinese; none carries the
    // database's English error text (which is what an escaped SQL error or an
    // exception reaching the application-wide handler would show).
    void expectNoErrors(const TestPrompter& p, const QString& text)
    {
        for (const TestPrompter::Entry& e : p.entries()) {
            const bool chinese = std::any_of(e.text.cbegin(), e.text.cend(),
                                             [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
            EXPECT_TRUE(chinese) << e.text.toStdString() << " for " << text.toStdString();
            for (const char* sql : {"SQL", "syntax", "unrecognized token", "unterminated", "constraint", "no such"}) {
                EXPECT_FALSE(e.text.contains(QLatin1String(sql), Qt::CaseInsensitive))
                    << e.text.toStdString() << " for " << text.toStdString();
            }
        }
    }

    void TearDown() override
    {
        std::cout << "hostile inputs tried: " << tried << std::endl;
        LoggedInTest::TearDown();
    }

    int tried = 0;
};

TEST_F(HostileInputTest, GoodsBoxOfTheSaleScreen)
{
    TestPrompter p;
    CloseModals modals;
    TfrmDjLs form;
    form.setTag(1102);
    showActive(&form);
    for (const QString& t : hostileTexts()) {
        ++tried;
        p.clear();
        form.edtInput->setText(t);
        sendKey(form.edtInput, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        expectNoErrors(p, t);
        // Every line the box added is a goods item that exists.
        form.bill.qryD.forEachRow([&](int row) {
            const QString spno = form.bill.qryD.valueAt(row, u"spno"_s).toString();
            EXPECT_TRUE(conn().scalar(u"select count(*) from goods where spno = :s"_s, {{u":s"_s, spno}}).toInt() ==
                        1)
                << spno.toStdString();
        });
        EXPECT_TRUE(std::isfinite(form.bill.totalAmount()));
    }
    std::cout << "goods box: " << tried << " texts, " << form.bill.qryD.recordCount() << " lines, "
              << modals.closed << " pickers" << std::endl;
}

TEST_F(HostileInputTest, SearchFieldsOfThePickers)
{
    TestPrompter p;
    const std::vector<std::function<QDialog*()>> makers{
        [] { return new TfrmSelGoods(); },  [] { return new TfrmSelMember(); },
        [] { return new TfrmSelSeller(); }, [] { return new TfrmSelColor(); },
        [] { return new TfrmSelSize(); },   [] { return new TfrmSelModal(); },
    };
    for (const auto& make : makers) {
        std::unique_ptr<QDialog> dlg(make());
        dlg->show();
        auto* edt = dlg->findChild<QLineEdit*>();
        ASSERT_NE(edt, nullptr) << dlg->metaObject()->className();
        for (const QString& t : hostileTexts()) {
            ++tried;
            p.clear();
            edt->setText(t);
            QApplication::processEvents();
            expectNoErrors(p, t);
        }
        // A wildcard typed is a character searched for, not a pattern.
        if (qobject_cast<TfrmSelGoods*>(dlg.get()) != nullptr) {
            auto* goods = static_cast<TfrmSelGoods*>(dlg.get());
            goods->edt->setText(u"%"_s);
            EXPECT_EQ(goods->qry->recordCount(), 1);
            goods->edt->setText(u"_"_s);
            EXPECT_EQ(goods->qry->recordCount(), 1);
        }
        dlg->reject();
    }
}

TEST_F(HostileInputTest, LogInRefusesEveryHostileCodeAndPassword)
{
    TestPrompter p;
    for (const QString& t : hostileTexts()) {
        ++tried;
        TfrmLogin dlg;
        p.clear();
        dlg.edtCode->setText(t);
        dlg.edtCodeExit();
        dlg.edtPwd->setText(t);
        dlg.btnOkClick();
        expectNoErrors(p, t);
        EXPECT_NE(dlg.result(), QDialog::Accepted) << t.toStdString();
        // The administrator has no password: a hostile password is still refused.
        dlg.edtCode->setText(u"001"_s);
        dlg.edtCodeExit();
        dlg.edtPwd->setText(t);
        dlg.btnOkClick();
        expectNoErrors(p, t);
        if (dlg.result() == QDialog::Accepted) {
            EXPECT_TRUE(t.isEmpty()) << t.toStdString();
        }
    }
}

// The cash box: a hostile amount is refused or taken as a sane number; the paid
// list never holds a value out of range.
TEST_F(HostileInputTest, CashBoxTakesOnlyAmountsInRange)
{
    TestPrompter p;
    RetailBill bill(conn());
    bill.NewDj();
    for (const QString& t : hostileTexts()) {
        ++tried;
        if (!bill.hasLines()) {
            bill.AddGoods(u"G002"_s);
            bill.SetQuantity(1, 100);
        }
        p.clear();
        whenModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TfrmCheck*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->edtCash->setText(t);
            sendKey(dlg->edtCash, Qt::Key_Return);
            for (const PaymentRow& r : dlg->tmp.rows) {
                EXPECT_TRUE(withinNumberLimits(NumberKind::Money, r.skje)) << t.toStdString() << " " << r.skje;
            }
            EXPECT_TRUE(std::isfinite(dlg->tmp.FReceived));
            if (dlg->isVisible()) {
                dlg->reject();
            }
        });
        CheckOut(bill, nullptr, nullptr);
        expectNoErrors(p, t);
    }
    const double saved =
        conn().scalar(u"select coalesce(max(abs(skje)), 0) + coalesce(max(abs(zlje)), 0) from djm"_s).toDouble();
    EXPECT_TRUE(withinNumberLimits(NumberKind::Money, saved));
}

// The purchase receipt page: the goods box, the supplier field and the line's
// quantity and price cells. What the saved receipt holds stays in range.
TEST_F(HostileInputTest, ReceiptPageFields)
{
    TestPrompter p;
    CloseModals modals;
    TfrmDjCg form;
    form.resize(1000, 640);
    showActive(&form);
    form.btnAppendClick();
    auto enter = [](QLineEdit* e, const QString& t) {
        e->setText(t);
        sendKey(e, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    };
    for (const QString& t : hostileTexts()) {
        tried += 2;
        p.clear();
        enter(form.edtInput, t);
        enter(form.edtSeller, t);
        expectNoErrors(p, t);
    }
    form.dj.setMaster(u"sellerno"_s, u"S01"_s);
    enter(form.edtInput, u"G001"_s);
    ASSERT_GT(form.dj.qryD.recordCount(), 0);
    auto typeCell = [&](const char* field, const QString& t) {
        form.grid->setFocus();
        form.grid->setCurrentColumn(form.grid->columnByField(QString::fromLatin1(field))->index());
        form.grid->edit(form.grid->currentIndex());
        for (QLineEdit* w : form.grid->viewport()->findChildren<QLineEdit*>()) {
            if (w->isVisible()) {
                enter(w, t);
                return;
            }
        }
        ADD_FAILURE() << "no editor on " << field;
    };
    for (const QString& t : hostileTexts()) {
        tried += 2;
        p.clear();
        typeCell("sl", t);
        typeCell("price", t);
        expectNoErrors(p, t);
        EXPECT_TRUE(withinNumberLimits(NumberKind::Quantity, form.dj.qryD.asFloat(u"sl"_s))) << t.toStdString();
        EXPECT_TRUE(withinNumberLimits(NumberKind::Money, form.dj.qryD.asFloat(u"price"_s))) << t.toStdString();
        EXPECT_TRUE(std::isfinite(form.dj.totalAmount()));
    }
    form.btnSaveClick();

    // The remark, typed key by key: saved as the field shows it, or refused.
    for (const QString& t : hostileTexts()) {
        ++tried;
        p.clear();
        form.btnAppendClick();
        form.dj.setMaster(u"sellerno"_s, u"S01"_s);
        enter(form.edtInput, u"G002"_s);
        typeKeys(form.edtMm, t);
        const QString shown = form.edtMm->text();
        const bool saved = form.btnSaveClick();
        expectNoErrors(p, t);
        if (saved) {
            EXPECT_EQ(conn().scalar(u"select mm from djm where pid = :p"_s, {{u":p"_s, form.dj.pid()}}).toString(), shown)
                << t.toStdString();
        } else {
            EXPECT_FALSE(p.entries().isEmpty()) << "refused without a message: " << t.toStdString();
            form.dj.Cancel();
        }
    }
    EXPECT_GT(conn().scalar(u"select count(*) from djm where coalesce(mm, '') <> ''"_s).toInt(), 15);
    const double most =
        conn().scalar(u"select coalesce(max(abs(sl)), 0) + coalesce(max(abs(price)), 0) from djd"_s).toDouble();
    EXPECT_TRUE(std::isfinite(most) && most < 1e7);
}

// A text typed into a list form is stored exactly as typed, its control
// characters dropped, or refused with a message and nothing stored.
TEST_F(HostileInputTest, ColourNamesStoredExactlyOrRefused)
{
    TestPrompter p;
    TfrmColor f;
    int n = 0;
    int stored = 0;
    for (const QString& t : hostileTexts()) {
        ++tried;
        p.clear();
        const QString code = u"H%1"_s.arg(++n);
        f.btnAppend->click();
        auto* g = f.grid();
        const int row = g->dataSet()->recNo();
        ASSERT_TRUE(g->gridModel()->setData(g->gridModel()->index(row, 0), code, Qt::EditRole));
        g->gridModel()->setData(g->gridModel()->index(row, 1), t, Qt::EditRole);
        f.btnSave->click();
        expectNoErrors(p, t);
        const QVariant name = conn().scalar(u"select colorname from colors where colorno = :c"_s, {{u":c"_s, code}});
        if (name.isValid() && !name.isNull()) {
            ++stored;
            EXPECT_EQ(name.toString(), withoutControlCharacters(t));
        } else {
            EXPECT_FALSE(p.entries().isEmpty()) << "refused without a message: " << t.toStdString();
            f.qry()->cancel();
        }
    }
    // The same for the code itself.
    int codes = 0;
    for (const QString& t : hostileTexts()) {
        ++tried;
        p.clear();
        f.btnAppend->click();
        auto* g = f.grid();
        const int row = g->dataSet()->recNo();
        g->gridModel()->setData(g->gridModel()->index(row, 0), t, Qt::EditRole);
        g->gridModel()->setData(g->gridModel()->index(row, 1), u"红色"_s, Qt::EditRole);
        f.btnSave->click();
        expectNoErrors(p, t);
        if (f.qry()->state() == RecordSet::State::Browse) {
            ++codes;
            EXPECT_EQ(conn().scalar(u"select count(*) from colors where colorno = :c"_s,
                                   {{u":c"_s, withoutControlCharacters(t)}})
                          .toInt(),
                      1)
                << t.toStdString();
        } else {
            EXPECT_FALSE(p.entries().isEmpty()) << "refused without a message: " << t.toStdString();
            f.qry()->cancel();
        }
    }
    std::cout << "colour names stored: " << stored << " of " << n << ", codes stored: " << codes << std::endl;
}

// An add dialog's text fields: each hostile text typed into the name (after a
// prefix) and the other fields, then saved. The row is stored exactly as the
// fields show what was typed (each stops at its column's length), its control
// characters dropped, or refused with a message and nothing stored.
struct TextFields {
    QString namePrefix;
    QString typeCode;  // picked into the category field
    QString typeName;
    QList<QLineEdit*> edits;  // stored in `columns` after the name column
    QString table;
    QString key;
    QStringList columns;  // the name column first
};

template <class Dialog>
static int saveEachHostileText(Connection& conn, Dialog& dlg, RecordSet* rs, const TextFields& f,
                               TestPrompter& p,
                               const std::function<void(const TestPrompter&, const QString&)>& expectNoErrors,
                               int& tried)
{
    int n = 0;
    int stored = 0;
    const QString sql =
        u"select "_s + f.columns.join(u", "_s) + u" from "_s + f.table + u" where "_s + f.key + u" = :c"_s;
    for (const QString& t : hostileTexts()) {
        tried += static_cast<int>(f.edits.size()) + 1;
        p.clear();
        const QString code = u"H%1"_s.arg(++n);
        dlg.edtNo->setText(code);
        dlg.edtName->setText(f.namePrefix + t);
        dlg.edtType->setPick(f.typeCode, f.typeName);
        QStringList shown;
        for (QLineEdit* e : f.edits) {
            e->setText(t);
            shown << e->text();
        }
        const QString shownName = dlg.edtName->text();
        // A name that is another's once its control characters are dropped is
        // asked about; No keeps it out.
        if (p.pendingAnswers() == 0) {
            p.answer(Answer::No);
        }
        dlg.btnSaveClick();
        expectNoErrors(p, t);
        Query q(conn);
        q.exec(sql, {{u":c"_s, code}});
        if (q.next()) {
            ++stored;
            EXPECT_EQ(q.str(f.columns.first()), withoutControlCharacters(shownName));
            for (qsizetype i = 1; i < f.columns.size(); ++i) {
                EXPECT_EQ(q.str(f.columns.at(i)), withoutControlCharacters(shown.at(i - 1)))
                    << f.columns.at(i).toStdString();
            }
        } else {
            EXPECT_FALSE(p.entries().isEmpty()) << "refused without a message: " << t.toStdString();
            rs->cancel();
        }
    }
    return stored;
}

TEST_F(HostileInputTest, MemberDialogStoresTextsExactlyOrRefuses)
{
    TestPrompter p;
    conn().exec(
        u"insert into membertype (typeno, typename, zktype, jftype) values ('01', '金卡', 'ZK', 'JE')"_s);
    AddMemberDialog add;
    TfrmMember& page = add.page;
    TfrmMemberMdy& dlg = add.dlg;
    const int stored = saveEachHostileText(
        conn(), dlg, page.qryM,
        {u"客"_s,
         u"01"_s,
         u"金卡"_s,
         {dlg.edtPhone, dlg.edtAddr, dlg.edtMm},
         u"member"_s,
         u"membercode"_s,
         {u"membername"_s, u"phone"_s, u"addr"_s, u"mm"_s}},
        p, [this](const TestPrompter& pr, const QString& t) { expectNoErrors(pr, t); }, tried);
    std::cout << "members stored: " << stored << " of " << hostileTexts().size() << std::endl;
}

TEST_F(HostileInputTest, SupplierDialogStoresTextsExactlyOrRefuses)
{
    TestPrompter p;
    conn().exec(u"insert into sellertype (typeno, typename) values ('01', '服装')"_s);
    TfrmSeller page;
    page.BuildTypeTree();
    TfrmSellerMdy dlg;
    dlg.Mode = 1;
    dlg.DataSet = page.ADOQuery1;
    const int stored = saveEachHostileText(
        conn(), dlg, page.ADOQuery1,
        {u"厂"_s,
         u"01"_s,
         u"服装"_s,
         {dlg.edtAddr, dlg.edtBank, dlg.edtMm},
         u"seller"_s,
         u"sellerno"_s,
         {u"sellername"_s, u"addr"_s, u"bank"_s, u"mm"_s}},
        p, [this](const TestPrompter& pr, const QString& t) { expectNoErrors(pr, t); }, tried);
    std::cout << "suppliers stored: " << stored << " of " << hostileTexts().size() << std::endl;
}

// A new operator with a hostile name and password: stored exactly, the name
// without its control characters (the password as a hash that the same text
// verifies), or refused with a message.
TEST_F(HostileInputTest, OperatorNamesAndPasswordsStoredExactlyOrRefused)
{
    TestPrompter p;
    TfrmOperatorAdd dlg;
    int n = 0;
    int stored = 0;
    for (const QString& t : hostileTexts()) {
        p.clear();
        const QString code = u"9%1"_s.arg(++n);
        // A password costs a slow hash: a quote, NUL and a 4-byte character stand for the rest.
        const QString pwd = t == u"'"_s || t.contains(QChar(0)) || t.contains(u"😀"_s) ? t : QString();
        tried += pwd.isEmpty() ? 1 : 2;
        dlg.edtNo->setText(code);
        dlg.edtName->setText(u"员"_s + t);
        dlg.edtPwd->setText(pwd);
        dlg.edtPwd1->setText(pwd);
        // The fields may hold fewer characters.
        const QString typedName = dlg.edtName->text();
        const QString typedPwd = dlg.edtPwd->text();
        dlg.btnYesClick();
        expectNoErrors(p, t);
        Query q(conn());
        q.exec(u"select opername, pwd from operator where operno = :c"_s, {{u":c"_s, code}});
        if (q.next()) {
            ++stored;
            EXPECT_EQ(q.str(u"opername"_s), withoutControlCharacters(typedName));
            EXPECT_TRUE(Password::verify(q.str(u"pwd"_s), typedPwd)) << t.toStdString();
        } else {
            EXPECT_FALSE(p.entries().isEmpty()) << "refused without a message: " << t.toStdString();
        }
    }
    std::cout << "operators stored: " << stored << " of " << n << std::endl;
}

// The goods style dialog: the header texts and the grid's code cells are stored
// as the fields show them (without control characters), or refused with a
// message and nothing stored.
TEST_F(HostileInputTest, GoodsStyleDialogStoresTextsExactlyOrRefuses)
{
    TestPrompter p;
    CloseModals modals;
    conn().exec(u"insert into goodstype (typeno, typename) values ('01', '男装')"_s);
    int n = 0;
    int stored = 0;
    int codes = 0;
    for (const QString& t : hostileTexts()) {
        for (int codeCells = 0; codeCells < 2; ++codeCells) {
            tried += codeCells ? 2 : 4;
            p.clear();
            TfrmGoodsMdy dlg(conn());
            dlg.Mode = 1;
            showActive(&dlg);
            const QString style = codeCells ? u"C%1"_s.arg(++n) : t;
            dlg.edtModal->setText(style);
            dlg.edtName->setText(u"衣"_s + (codeCells ? QString() : t));
            dlg.edtSpdw->setText(codeCells ? QString() : t);
            dlg.edtHlpcode->setText(codeCells ? QString() : t);
            dlg.edtType->setPick(u"01"_s, u"男装"_s);
            dlg.btnDAddClick();
            const int row = dlg.style.tmp.recNo();
            ASSERT_TRUE(typeIntoCell(dlg.grid, row, 0, u"01"_s, 1));
            ASSERT_TRUE(typeIntoCell(dlg.grid, row, 1, u"M"_s, 2));
            if (codeCells) {
                typeIntoCell(dlg.grid, row, 2, t, 3);
                typeIntoCell(dlg.grid, row, 3, t, 0);
            }
            expectNoErrors(p, t);
            // What the fields show, as it is stored: without control characters.
            const QString shownModal = withoutControlCharacters(dlg.edtModal->text());
            const QString shownName = withoutControlCharacters(dlg.edtName->text());
            const QString shownUnit = withoutControlCharacters(dlg.edtSpdw->text());
            const QString shownHelp = withoutControlCharacters(dlg.edtHlpcode->text());
            const QString spno = dlg.style.tmp.valueAt(row, u"spno"_s).toString();
            const QString barcode = dlg.style.tmp.valueAt(row, u"barcode"_s).toString();
            dlg.btnSaveClick();
            expectNoErrors(p, t);
            Query q(conn());
            q.exec(u"select spno, spname, spdw, hlpcode, barcode from goods where spmodal = :m"_s,
                   {{u":m"_s, shownModal}});
            if (!shownModal.isEmpty() && q.next()) {
                ++(codeCells ? codes : stored);
                EXPECT_EQ(q.str(u"spno"_s), spno) << t.toStdString();
                EXPECT_EQ(q.str(u"spname"_s), shownName) << t.toStdString();
                EXPECT_EQ(q.str(u"spdw"_s), shownUnit) << t.toStdString();
                EXPECT_EQ(q.str(u"hlpcode"_s), shownHelp) << t.toStdString();
                EXPECT_EQ(q.str(u"barcode"_s), barcode) << t.toStdString();
            } else {
                EXPECT_FALSE(p.entries().isEmpty()) << "refused without a message: " << t.toStdString();
            }
            dlg.close();
        }
    }
    std::cout << "goods styles stored: " << stored << " of 26, code cells stored: " << codes << " of 26"
              << std::endl;
}

// The quick entry tabs of the purchase receipt: a hostile code looked up in
// both tabs, and a single goods item with hostile texts added or refused.
TEST_F(HostileInputTest, ReceiptQuickEntryTabs)
{
    TestPrompter p;
    CloseModals modals;
    conn().exec(u"insert into goodstype (typeno, typename) values ('01', '男装')"_s);
    TfrmDjCg form;
    form.resize(1000, 700);
    showActive(&form);
    form.btnAppendClick();
    form.dj.setMaster(u"sellerno"_s, u"S01"_s);
    int n = 0;
    int added = 0;
    for (const QString& t : hostileTexts()) {
        tried += 9;
        p.clear();
        form.PageControl1->setCurrentIndex(0);
        typeAndLeave(form.edtModal, t, form.edtName);
        for (QLineEdit* e : {form.edtMarkprice, form.edtInprice, form.edtLsprice, form.edtVipprice, form.edtScore}) {
            typeKeys(e, t);
        }
        form.ClearMatrixInputs();
        expectNoErrors(p, t);

        form.PageControl1->setCurrentIndex(1);
        typeAndLeave(form.edtSpno2, t, form.edtBarcode2);
        form.ClearNormalInputs();
        showActive(&form);  // the form is active again after a picker closed
        const QString code = u"Q%1"_s.arg(++n);
        typeAndLeave(form.edtSpno2, code, form.edtBarcode2);
        typeKeys(form.edtBarcode2, t);
        typeKeys(form.edtModal2, t);
        typeKeys(form.edtName2, u"衣"_s + t);
        typeKeys(form.edtSpdw2, t);
        typeKeys(form.edtHlpcode2, t);
        form.edtType2->setPick(u"01"_s, u"男装"_s);
        typeKeys(form.edtInprice2, u"12"_s);
        typeKeys(form.edtSl2, t);
        if (form.edtSl2->text().toDouble() <= 0) {
            typeKeys(form.edtSl2, u"2"_s);  // refused by the box: a quantity the item can be added with
        }
        const QStringList shown{form.edtBarcode2->text(), form.edtModal2->text(), form.edtName2->text(),
                                form.edtSpdw2->text(), form.edtHlpcode2->text()};
        const int lines = form.dj.qryD.recordCount();
        form.btnAdd2->click();
        expectNoErrors(p, t);
        Query q(conn());
        q.exec(u"select barcode, spmodal, spname, spdw, hlpcode from goods where spno = :s"_s, {{u":s"_s, code}});
        if (q.next()) {
            ++added;
            EXPECT_EQ((QStringList{q.str(u"barcode"_s), q.str(u"spmodal"_s), q.str(u"spname"_s), q.str(u"spdw"_s),
                                   q.str(u"hlpcode"_s)}),
                      shown)
                << t.toStdString();
            EXPECT_EQ(form.dj.qryD.recordCount(), lines + 1);
        } else {
            EXPECT_FALSE(p.entries().isEmpty()) << "refused without a message: " << t.toStdString();
            EXPECT_EQ(form.dj.qryD.recordCount(), lines);
        }
        form.dj.qryD.forEachRow([&](int row) {
            EXPECT_TRUE(withinNumberLimits(NumberKind::Quantity, form.dj.qryD.valueAt(row, u"sl"_s).toDouble()));
        });
    }
    std::cout << "quick entry goods added: " << added << " of " << n << std::endl;
}

// The stock count page: the grid's code and quantity cells and the remark.
TEST_F(HostileInputTest, StockCountPageFields)
{
    TestPrompter p;
    CloseModals modals;
    TfrmDjPd form;
    form.resize(1000, 640);
    showActive(&form);
    form.btnAppendClick();
    const int spnoCol = form.grid->columnByField(u"spno"_s)->index();
    const int slCol = form.grid->columnByField(u"sl"_s)->index();
    for (const QString& t : hostileTexts()) {
        tried += 2;
        p.clear();
        if (form.dj.qryD.recordCount() == 0) {
            form.btnDAddClick();
        }
        const int row = form.dj.qryD.recNo();
        typeIntoCell(form.grid, row, spnoCol, t, slCol, true);
        typeIntoCell(form.grid, row, slCol, t, spnoCol);
        expectNoErrors(p, t);
        form.dj.qryD.forEachRow([&](int r) {
            const QString spno = form.dj.qryD.valueAt(r, u"spno"_s).toString();
            EXPECT_TRUE(spno.isEmpty() ||
                        conn().scalar(u"select count(*) from goods where spno = :s"_s, {{u":s"_s, spno}}).toInt() == 1)
                << spno.toStdString();
            EXPECT_TRUE(withinNumberLimits(NumberKind::Quantity, form.dj.qryD.valueAt(r, u"sl"_s).toDouble()))
                << t.toStdString();
        });
        EXPECT_TRUE(std::isfinite(form.dj.totalAmount()));
    }
    form.btnCancelClick();

    int saved = 0;
    for (const QString& t : hostileTexts()) {
        ++tried;
        p.clear();
        form.btnAppendClick();
        form.btnDAddClick();
        const int row = form.dj.qryD.recNo();
        typeIntoCell(form.grid, row, spnoCol, u"G001"_s, slCol, true);
        typeIntoCell(form.grid, row, slCol, u"2"_s, spnoCol);
        typeKeys(form.edtMm, t);
        const QString shown = form.edtMm->text();
        const bool ok = form.btnSaveClick();
        expectNoErrors(p, t);
        if (ok) {
            ++saved;
            EXPECT_EQ(conn().scalar(u"select mm from djm where pid = :p"_s, {{u":p"_s, form.dj.pid()}}).toString(), shown)
                << t.toStdString();
        } else {
            EXPECT_FALSE(p.entries().isEmpty()) << "refused without a message: " << t.toStdString();
            form.dj.Cancel();
        }
    }
    std::cout << "stock counts saved with a hostile remark: " << saved << " of 26" << std::endl;
}

// The parameters dialog: every text field saved, or refused with a message;
// the settings file and the receipt texts stay sound GBK.
TEST_F(HostileInputTest, ParametersDialogTexts)
{
    TestPrompter p;
    CloseModals modals;
    for (const QString& t : hostileTexts()) {
        p.clear();
        TfrmParams dlg;
        QList<QLineEdit*> edits{dlg.edtDw, dlg.edtSize, dlg.rule1.edtWidth, dlg.rule2.edtWidth};
        for (QLineEdit* e : dlg.rule1.texts) {
            edits << e;
        }
        for (QLineEdit* e : dlg.rule2.texts) {
            edits << e;
        }
        tried += static_cast<int>(edits.size()) + 2;
        for (QLineEdit* e : edits) {
            typeKeys(e, t);
        }
        dlg.edtMm->setPlainText(t);
        dlg.edtMm2->setPlainText(t);
        dlg.btnSave->click();
        expectNoErrors(p, t);
        EXPECT_FALSE(p.entries().isEmpty()) << "saved or refused without a word: " << t.toStdString();
        if (p.last() == u"参数已保存"_s) {
            EXPECT_EQ(conn().scalar(u"select pvalue from params where pcode = 'DW'"_s).toString(), dlg.edtDw->text())
                << t.toStdString();
        }
    }
}

// The backup dialog's folder box: a backup made where the box says, or refused
// with a message.
TEST_F(HostileInputTest, BackupFolderBox)
{
    TestPrompter p;
    CloseModals modals;
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    int made = 0;
    for (const QString& t : hostileTexts()) {
        ++tried;
        p.clear();
        TfrmBackup dlg;
        const QString dir = out.path() + u'/' + t + u'/';
        QDir().mkpath(dir);
        for (const QString& typed : {t, dir}) {
            dlg.edtDir->setText(typed);
            dlg.btnBackup->click();
            expectNoErrors(p, t);
            EXPECT_FALSE(p.entries().isEmpty()) << t.toStdString();
        }
        made += QDir(dir).entryList(QDir::Files).size();
    }
    std::cout << "backups made into hostile folders: " << made << std::endl;
}

// The report pages' typed filters (bill number, operator and the like): the
// query runs with any text and finds only what equals it.
TEST_F(HostileInputTest, ReportPageFilters)
{
    TestPrompter p;
    CloseModals modals;
    RetailBill bill(conn());
    bill.NewDj();
    bill.AddGoods(u"G001"_s);
    CheckoutPayments pay;
    pay.FDue = bill.qryM.asFloat(u"hjje"_s);
    pay.UpdateSums();
    pay.AddCash(pay.cashBoxAmount());
    SaveRetailBill(bill, pay);
    const QString djno = bill.qryM.asString(u"djno"_s);

    FormRegistry registry;
    registerReportsForms(registry);
    registerStockForms(registry);
    int pages = 0;
    for (const QString& name : {u"TfrmDjLsQry"_s, u"TfrmLsskQry"_s, u"TfrmLsskSum"_s, u"TfrmLsspQry"_s,
                                u"TfrmLsspSum"_s, u"TfrmCgSpSum"_s, u"TfrmKcQry"_s}) {
        std::unique_ptr<QWidget> w(registry.create(name));
        auto* page = qobject_cast<ReportPage*>(w.get());
        ASSERT_NE(page, nullptr) << name.toStdString();
        ++pages;
        QList<QLineEdit*> edits;
        for (QLineEdit* e : page->findChildren<QLineEdit*>()) {
            if (!e->isReadOnly() && qobject_cast<QAbstractSpinBox*>(e->parentWidget()) == nullptr) {
                edits << e;
            }
        }
        for (const QString& t : hostileTexts()) {
            tried += static_cast<int>(edits.size());
            p.clear();
            for (QLineEdit* e : edits) {
                e->setText(t);
            }
            page->btnQueryClick();
            expectNoErrors(p, t);
        }
        for (QLineEdit* e : edits) {
            e->clear();
        }
    }
    EXPECT_EQ(pages, 7);

    // The bill number filter finds the bill by its number and by nothing else.
    TfrmDjLsQry page;
    for (const QString& t : hostileTexts() + QStringList{djno, u"%"_s + djno.right(2)}) {
        page.edtDjno->setText(t);
        page.btnQueryClick();
        EXPECT_EQ(page.grid->dataSet()->recordCount(), t == djno ? 1 : 0) << t.toStdString();
    }
    page.edtDjno->clear();
    for (const QString& t : hostileTexts()) {
        page.edtPsn->setText(t);
        page.btnQueryClick();
        EXPECT_EQ(page.grid->dataSet()->recordCount(), 0) << t.toStdString();
    }
}

// The settings file and the receipt texts are GBK: a character GBK lacks never
// leaves a broken byte there.
TEST_F(HostileInputTest, GbkFilesNeverGetABrokenByte)
{
    auto validGbk = [](const QByteArray& bytes) {
        QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
        const QString text = gbk.decode(bytes);
        return !gbk.hasError() && !text.contains(QChar(0xFFFD));
    };
    for (const QString& t : hostileTexts()) {
        ++tried;
        SCOPED_TRACE(t.toStdString());
        try {
            WriteIniStr(u"Print"_s, u"Head"_s, t);
        } catch (const std::exception&) {
            // refused: the file must still be sound
        }
        QFile ini(AppPaths::iniPath());
        if (ini.open(QIODevice::ReadOnly)) {
            EXPECT_TRUE(validGbk(ini.readAll()));
        }
        const QString lines = file(u"head.txt"_s);
        WriteGbkLines(lines, {t, u"谢谢惠顾"_s});
        QFile f(lines);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(validGbk(f.readAll()));
    }
    // In both files a character GBK lacks becomes "?".
    WriteIniStr(u"Print"_s, u"Head"_s, u"衬😀衫"_s);
    EXPECT_EQ(ReadIniStr(u"Print"_s, u"Head"_s, QString()), u"衬?衫"_s);
    WriteGbkLines(file(u"head.txt"_s), {u"衬😀衫"_s, u"\u00e9\u0e01"_s});
    EXPECT_EQ(ReadGbkLines(file(u"head.txt"_s)), (QStringList{u"衬?衫"_s, u"\u00e9?"_s}));
}

}  // namespace
