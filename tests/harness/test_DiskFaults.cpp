// A full or failing disk, simulated by failing each statement of each save in
// turn, and a database file taken away or made read-only while the program runs:
// every save reports the failure, writes nothing, and leaves what the counter
// was working on as it was.
#include "core/AppPaths.h"
#include "core/DbError.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "documents/Checkout.h"
#include "documents/DjDocument.h"
#include "documents/HeldBills.h"
#include "documents/RetailBill.h"
#include "stock/CostCalc.h"
#include "stock/Qcye.h"

#include "documents/ui/RetailCheckOut.h"
#include "documents/ui/TfrmCheck.h"

#include "support/ModalDriver.h"
#include "support/StoreChecker.h"
#include "support/TestPrompter.h"
#include "support/WorkerProcess.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct InjectedFault : DbError {
    using DbError::DbError;
};

class DiskFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        AppPaths::setProgramDir(tmp.path());
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(u"data"_s)));
        const QString init = Worker::initDatabase(AppPaths::databasePath());
        ASSERT_TRUE(init.isEmpty()) << init.toStdString();
        dm = std::make_unique<TdmMain>();
        ASSERT_TRUE(dm->ConnectDatabase()) << dm->lastError().toStdString();
        OperNo = u"001"_s;
        OperName = u"admin"_s;
        bill = std::make_unique<RetailBill>(conn());
        bill->NewDj();
        kinds = pay.LoadSkTypes(conn());
    }
    void TearDown() override
    {
        bill.reset();
        dm.reset();
        AppPaths::setProgramDir(QString());
        OperNo.clear();
        OperName.clear();
    }

    Connection& conn() { return dm->conn; }
    QString db() const { return AppPaths::databasePath(); }

    // Sold, discounted, given and returned lines, a member, card and cash with change.
    void fillBill()
    {
        bill->AddGoods(u"G001"_s);
        bill->AddGoods(u"G002"_s);
        bill->SetQuantity(1, 3);
        bill->SetDiscount(1, 0.85);
        bill->AddGoods(u"G003"_s);
        bill->SetGift();
        bill->AddGoods(u"G004"_s);
        bill->SetReturn();
        ASSERT_TRUE(LoadMemberByCode(*bill, u"V001"_s));
        bill->RepriceAll();
    }
    CheckoutPayments payFor()
    {
        CheckoutPayments p = pay;
        p.rows.clear();
        p.FDue = bill->qryM.asFloat(u"hjje"_s);
        p.UpdateSums();
        if (p.FDue > 1) {
            p.AddPayment(kinds.first(), std::floor(p.FDue / 2));
            p.AddCash(p.cashBoxAmount() + 50);
        } else {
            p.AddCash(p.cashBoxAmount());
        }
        return p;
    }

    // What the screen shows of the open bill.
    QString billState() const
    {
        QStringList out{bill->qryM.asString(u"hjje"_s), bill->qryM.asString(u"membercode"_s), bill->member.code};
        bill->qryD.forEachRow([&](int row) {
            out << bill->qryD.valueAt(row, u"spno"_s).toString() + u" "_s +
                       bill->qryD.valueAt(row, u"sl"_s).toString() + u" "_s +
                       bill->qryD.valueAt(row, u"je"_s).toString() + u" "_s +
                       bill->qryD.valueAt(row, u"opertype"_s).toString();
        });
        return out.join(u'|');
    }

    // Fails statement 1, 2, ... of the save in turn until it gets through. Each
    // failed attempt must report the failure (false or an exception), leave no
    // transaction open, and either write nothing and leave what the page shows
    // (`shown`) as it was, or (failing after the commit) have stored it whole
    // and taken the bill off the screen. Returns the statements of a save that
    // got through.
    int failEachStatement(const char* what, const std::function<bool()>& save,
                          const std::function<QString()>& shown, bool billLeaves = true)
    {
        const QString before = StoreDigest(db());
        const QString showing = shown();
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(what) + " statement " + std::to_string(k));
            int n = 0;
            bool fired = false;
            conn().setExecHook([&](const QString& sql) {
                if (++n == k) {
                    fired = true;
                    throw InjectedFault(u"磁盘空间已满"_s, sql);
                }
            });
            bool ok = false;
            try {
                ok = save();
            } catch (const InjectedFault&) {
                ok = false;
            }
            conn().setExecHook({});
            if (!fired) {
                EXPECT_TRUE(ok);
                return k - 1;
            }
            EXPECT_FALSE(ok);
            EXPECT_FALSE(conn().inTransaction());
            if (StoreDigest(db()) != before) {
                if (billLeaves) {
                    EXPECT_FALSE(bill->hasLines());
                }
                const StoreReport rep = CheckStore(db());
                EXPECT_TRUE(rep.faults.isEmpty()) << rep.faults.join(u'\n').toStdString();
                return k;
            }
            EXPECT_EQ(shown(), showing);
            if (::testing::Test::HasFailure()) {
                return -1;
            }
        }
    }
    int failEachStatement(const char* what, const std::function<void()>& save)
    {
        return failEachStatement(
            what,
            [&] {
                save();
                return true;
            },
            [this] { return billState(); });
    }

    // What a document page shows: its mode, supplier and lines.
    static QString docState(const DjDocument& doc)
    {
        QStringList out{QString::number(doc.FDjMode), doc.qryM.asString(u"sellerno"_s)};
        doc.qryD.forEachRow([&](int row) {
            out << doc.qryD.valueAt(row, u"spno"_s).toString() + u" "_s +
                       doc.qryD.valueAt(row, u"sl"_s).toString() + u" "_s +
                       doc.qryD.valueAt(row, u"price"_s).toString();
        });
        return out.join(u'|');
    }

    QTemporaryDir tmp;
    std::unique_ptr<TdmMain> dm;
    std::unique_ptr<RetailBill> bill;
    CheckoutPayments pay;
    QList<PaymentKind> kinds;
};

TEST_F(DiskFaults, EveryStatementOfEverySaveFailsCleanly)
{
    fillBill();
    const CheckoutPayments p = payFor();
    const int saveStatements = failEachStatement("retail bill", [&] { SaveRetailBill(*bill, p); });
    EXPECT_GT(saveStatements, 10);
    int tried = saveStatements;
    const int saved = static_cast<int>(bill->qryM.asInteger(u"pid"_s));
    bill->NewDj();

    fillBill();
    const int holdStatements = failEachStatement("hold", [&] { HoldDj(*bill); });
    EXPECT_GT(holdStatements, 3);
    tried += holdStatements;
    EXPECT_FALSE(bill->hasLines());
    bill->NewDj();  // the cashier clears a screen whose next bill did not start
    RecordSet heldList(&conn());
    OpenHeldBills(heldList);
    ASSERT_EQ(heldList.recordCount(), 1);
    const HeldBillRef heldRef = HeldBillRefOf(heldList);

    const int recallStatements = failEachStatement("recall", [&] { RecallDj(*bill, heldRef); });
    EXPECT_GT(recallStatements, 3);
    tried += recallStatements;
    EXPECT_TRUE(bill->hasLines());
    const CheckoutPayments recalled = payFor();
    tried += failEachStatement("recalled bill", [&] { SaveRetailBill(*bill, recalled); });
    bill->NewDj();

    ASSERT_GT(ReturnWholeDj(*bill, saved), 0);
    const CheckoutPayments refund = payFor();
    tried += failEachStatement("whole-bill return", [&] { SaveRetailBill(*bill, refund); });

    const StoreReport rep = CheckStore(db());
    EXPECT_TRUE(rep.faults.isEmpty()) << rep.faults.join(u'\n').toStdString();
    EXPECT_EQ(rep.documents, 3);
    std::cout << "statements failed in turn: " << tried << std::endl;
}

// The same for the stock documents and the stock work: a receipt and a count
// saved, one voided, one reversed, a month costed and the stock tidied.
TEST_F(DiskFaults, EveryStatementOfTheStockSavesFailsCleanly)
{
    int tried = 0;
    for (const auto& config : {receiptConfig(), countConfig()}) {
        DjDocument doc(conn(), config);
        doc.Append();
        doc.setMaster(u"sellerno"_s, u"S01"_s);
        for (const char* spno : {"G001", "G002", "G003"}) {
            doc.AppendLine();
            doc.qryD.setValue(u"spno"_s, QString::fromLatin1(spno));
            doc.qryD.setValue(u"sl"_s, 4);
            doc.qryD.setValue(u"price"_s, 12.5);
            doc.qryD.post();
        }
        const int n = failEachStatement(
            config.djtype == u"101"_s ? "receipt" : "count", [&] { return doc.Save(); },
            [&] { return docState(doc); }, false);
        EXPECT_GT(n, 5);
        tried += n;
    }
    DjDocument doc(conn(), receiptConfig());
    doc.NavigateDj(4);
    ASSERT_TRUE(doc.hasDj());
    tried += failEachStatement("red reversal", [&] { return doc.Reverse(); }, [&] { return docState(doc); }, false);
    doc.NavigateDj(1);
    tried += failEachStatement("void", [&] { return doc.Void(); }, [&] { return docState(doc); }, false);
    tried += failEachStatement(
        "cost month",
        [&] {
            const CostPeriod period = NextCostPeriod(conn());
            return RunCostCalc(conn(), period.sdt, period.edt).ok;
        },
        [] { return QString(); }, false);
    tried += failEachStatement(
        "tidy-up",
        [&] {
            TidyStockBalance(conn());
            return true;
        },
        [] { return QString(); }, false);
    const StoreReport rep = CheckStore(db());
    EXPECT_TRUE(rep.faults.isEmpty()) << rep.faults.join(u'\n').toStdString();
    std::cout << "statements of the stock saves failed in turn: " << tried << std::endl;
}

// The opening balances, before any document: a new row, a changed row and a
// deletion, each written at once. A failed write is reported and leaves the
// row on the page as typed.
TEST_F(DiskFaults, EveryStatementOfTheOpeningBalancesFailsCleanly)
{
    QcyeBook book(conn());
    book.open();
    const auto rows = [&] {
        QStringList out{QString::number(static_cast<int>(book.qry.state()))};
        book.qry.forEachRow([&](int row) {
            out << book.qry.valueAt(row, u"spno"_s).toString() + u" "_s +
                       book.qry.valueAt(row, u"qcsl"_s).toString() + u" "_s +
                       book.qry.valueAt(row, u"qcje"_s).toString();
        });
        return out.join(u'|');
    };
    const auto post = [&] {
        book.qry.post();
        return true;
    };
    book.qry.append();
    book.setCode(u"G001"_s);
    book.qry.setValue(u"qcsl"_s, 12);
    book.qry.setValue(u"qcje"_s, 150.5);
    int tried = failEachStatement("new opening row", post, rows, false);
    EXPECT_GT(tried, 2);
    book.qry.append();
    book.setCode(u"G002"_s);
    book.qry.setValue(u"qcsl"_s, 3);
    book.qry.setValue(u"qcje"_s, 30);
    tried += failEachStatement("second opening row", post, rows, false);

    book.qry.moveTo(0);
    book.qry.edit();
    book.setCode(u"G003"_s);
    book.qry.setValue(u"qcsl"_s, 7);
    tried += failEachStatement("changed opening row", post, rows, false);
    tried += failEachStatement(
        "deleted opening row",
        [&] {
            book.deleteCurrent();
            return true;
        },
        rows, false);

    EXPECT_EQ(conn().scalar(u"select group_concat(spno || ' ' || qcsl || ' ' || qcje || ' ' || pccode) "
                            "from bala"_s),
              u"G002 3.0 30.0 000G002"_s);
    const StoreReport rep = CheckStore(db());
    EXPECT_TRUE(rep.faults.isEmpty()) << rep.faults.join(u'\n').toStdString();
    std::cout << "statements of the opening balances failed in turn: " << tried << std::endl;
}

// The data folder removed while the program runs: the open file would still
// take the bill and lose it at close, so the save fails and says why.
TEST_F(DiskFaults, SaveIntoARemovedFolderFailsAndKeepsTheBill)
{
    fillBill();
    const CheckoutPayments p = payFor();
    const QString shown = billState();
    ASSERT_TRUE(QDir(tmp.filePath(u"data"_s)).removeRecursively());
    try {
        SaveRetailBill(*bill, p);
        ADD_FAILURE() << "the save reported success";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(u"找不到数据库文件"_s)) << e.message().toStdString();
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(billState(), shown);
    EXPECT_THROW(HoldDj(*bill), DbError);
    EXPECT_EQ(billState(), shown);
}

// The same through the checkout page: the cashier pays, the save fails, the
// message says so and the bill stays on the screen to be saved again.
TEST_F(DiskFaults, CheckoutPageReportsTheFailedSaveAndKeepsTheBill)
{
    fillBill();
    const QString shown = billState();
    TestPrompter prompts;
    ASSERT_TRUE(QDir(tmp.filePath(u"data"_s)).removeRecursively());
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmCheck*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->edtCash->setText(u"1000"_s);
        sendKey(dlg->edtCash, Qt::Key_Return);
        if (dlg->isVisible()) {
            ADD_FAILURE() << "the checkout is still open";
            dlg->reject();
        }
    });
    const CheckOutResult r = CheckOut(*bill, nullptr, nullptr);
    EXPECT_FALSE(r.saved);
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(prompts.last().startsWith(u"保存失败(找不到数据库文件"_s)) << prompts.last().toStdString();
    EXPECT_EQ(billState(), shown);
}

// Another counter holds the file longer than the busy timeout: the save says
// the database is busy in words the cashier reads, and the bill stays.
TEST_F(DiskFaults, CheckoutPageWhileAnotherCounterHoldsTheFile)
{
    fillBill();
    const QString shown = billState();
    TestPrompter prompts;
    Connection other;
    other.open(db());
    conn().exec(u"pragma busy_timeout = 100"_s);
    Transaction holding(other);
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmCheck*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->edtCash->setText(u"1000"_s);
        sendKey(dlg->edtCash, Qt::Key_Return);
        if (dlg->isVisible()) {
            dlg->reject();
        }
    });
    const CheckOutResult r = CheckOut(*bill, nullptr, nullptr);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(prompts.last(), u"保存失败(数据库正忙（其他电脑正在保存），请稍后再试)"_s);
    EXPECT_EQ(billState(), shown);
    holding.rollback();
}

// A read-only database file: the program opens it, reads, and every save fails
// with a message the user can read. As root a mode bit stops no write, so the
// file is made immutable instead; without that right the case cannot be made.
TEST_F(DiskFaults, ReadOnlyFileRefusesEverySaveClearly)
{
    dm.reset();
    bill.reset();
    QFile::setPermissions(db(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const bool immutable = QProcess::execute(u"chattr"_s, {u"+i"_s, db()}) == 0;
    struct Undo {
        QString path;
        bool immutable;
        ~Undo()
        {
            if (immutable) {
                QProcess::execute(u"chattr"_s, {u"-i"_s, path});
            }
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
    } undo{db(), immutable};
    if (!immutable && QFileInfo(db()).isWritable()) {
        GTEST_SKIP() << "cannot make the file read-only here";
    }
    const QString before = StoreDigest(db());

    dm = std::make_unique<TdmMain>();
    ASSERT_TRUE(dm->ConnectDatabase()) << dm->lastError().toStdString();
    bill = std::make_unique<RetailBill>(conn());
    bill->NewDj();
    fillBill();
    const CheckoutPayments p = payFor();
    const QString shown = billState();
    for (const auto& save : std::vector<std::function<void()>>{[&] { SaveRetailBill(*bill, p); },
                                                               [&] { HoldDj(*bill); }}) {
        try {
            save();
            ADD_FAILURE() << "a save reported success";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), u"数据库文件只读，不能写入"_s);
        }
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(billState(), shown);
    }
    dm.reset();
    EXPECT_EQ(StoreDigest(db()), before);
}

}  // namespace
