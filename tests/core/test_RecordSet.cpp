#include "core/RawStatement.h"
#include "core/RecordSet.h"

#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <functional>

namespace {

class RecordSetTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('01', '黑色'), ('02', '白色')"));
        rs = std::make_unique<RecordSet>(&conn());
        rs->setSql(QStringLiteral("select * from colors order by colorno"));
        rs->setUpdateTable(QStringLiteral("colors"), {QStringLiteral("colorno")});
        rs->open();
    }

    QStringList stored()
    {
        QStringList out;
        Query q(conn());
        q.exec(QStringLiteral("select colorno, colorname from colors order by colorno"));
        while (q.next()) {
            out << q.str(QStringLiteral("colorno")) + QLatin1Char('=') + q.str(QStringLiteral("colorname"));
        }
        return out;
    }

    std::unique_ptr<RecordSet> rs;
};

TEST_F(RecordSetTest, StatesPostCancelAndOldValues)
{
    EXPECT_EQ(rs->state(), RecordSet::State::Browse);
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_THROW(rs->setValue(QStringLiteral("colorname"), QStringLiteral("x")), DbError);

    rs->edit();
    EXPECT_EQ(rs->state(), RecordSet::State::Edit);
    rs->setValue(QStringLiteral("colorname"), QStringLiteral("乌黑"));
    EXPECT_EQ(rs->asString(QStringLiteral("COLORNAME")), QStringLiteral("乌黑"));  // names ignore case
    EXPECT_EQ(rs->oldValue(QStringLiteral("colorname")).toString(), QStringLiteral("黑色"));
    rs->cancel();
    EXPECT_EQ(rs->asString(QStringLiteral("colorname")), QStringLiteral("黑色"));
    EXPECT_FALSE(rs->updatesPending());

    rs->append();
    EXPECT_EQ(rs->state(), RecordSet::State::Insert);
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_TRUE(rs->oldValue(QStringLiteral("colorno")).isNull());
    rs->cancel();
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->recNo(), 1);

    // Moving away from an edited row posts it.
    rs->first();
    rs->edit();
    rs->setValue(QStringLiteral("colorname"), QStringLiteral("墨色"));
    rs->next();
    EXPECT_EQ(rs->state(), RecordSet::State::Browse);
    EXPECT_EQ(rs->valueAt(0, QStringLiteral("colorname")).toString(), QStringLiteral("墨色"));
    EXPECT_TRUE(rs->updatesPending());
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01=黑色"), QStringLiteral("02=白色")}));
}

TEST_F(RecordSetTest, HooksDefaultsRefusalAndCalculatedFields)
{
    int afterPosts = 0;
    rs->onNewRecord = [](RecordSet& r) { r.setValue(QStringLiteral("colorname"), QStringLiteral("新颜色")); };
    rs->beforePost = [](RecordSet& r) {
        if (r.asString(QStringLiteral("colorno")).isEmpty()) {
            throw Refused(QStringLiteral("编码不能为空"));
        }
    };
    rs->afterPost = [&](RecordSet&) { ++afterPosts; };
    rs->addCalcField(QStringLiteral("label"), [](const RecordSet& r, int row) {
        return QVariant(QLatin1Char('[') + r.valueAt(row, QStringLiteral("colorno")).toString() + QLatin1Char(']') +
                        r.valueAt(row, QStringLiteral("colorname")).toString());
    });

    rs->append();
    EXPECT_EQ(rs->asString(QStringLiteral("colorname")), QStringLiteral("新颜色"));
    EXPECT_THROW(rs->post(), Refused);
    EXPECT_EQ(rs->state(), RecordSet::State::Insert);  // a refused post keeps the edit
    EXPECT_EQ(afterPosts, 0);
    rs->setValue(QStringLiteral("colorno"), QStringLiteral("03"));
    rs->post();
    EXPECT_EQ(afterPosts, 1);
    EXPECT_EQ(rs->asString(QStringLiteral("label")), QStringLiteral("[03]新颜色"));

    // Walking the rows does not move the current row.
    const int cur = rs->recNo();
    QStringList labels;
    rs->forEachRow([&](int row) { labels << rs->valueAt(row, QStringLiteral("label")).toString(); });
    EXPECT_EQ(labels.size(), 3);
    EXPECT_EQ(rs->recNo(), cur);
}

TEST_F(RecordSetTest, ApplyUpdatesWritesInsertsChangesAndDeletesOnCommit)
{
    rs->first();
    rs->edit();
    rs->setValue(QStringLiteral("colorname"), QStringLiteral("乌黑"));
    rs->post();
    rs->next();
    rs->remove();
    rs->append();
    rs->setValue(QStringLiteral("colorno"), QStringLiteral("09"));
    rs->setValue(QStringLiteral("colorname"), QStringLiteral("红色"));
    rs->post();
    {
        Transaction tx(conn());
        rs->applyUpdates(tx);
        EXPECT_TRUE(rs->updatesPending());  // forgotten only on commit
        tx.commit();
    }
    EXPECT_FALSE(rs->updatesPending());
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01=乌黑"), QStringLiteral("09=红色")}));
}

TEST_F(RecordSetTest, FailedApplyLeavesDatabaseUntouchedAndChangesPending)
{
    rs->first();
    rs->edit();
    rs->setValue(QStringLiteral("colorname"), QStringLiteral("乌黑"));
    rs->post();
    rs->append();
    rs->setValue(QStringLiteral("colorno"), QStringLiteral("09"));
    rs->post();
    // The insert fails after the update has been written.
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(QStringLiteral("insert"))) {
            throw DbError(QStringLiteral("disk full"), sql);
        }
    });
    {
        Transaction tx(conn());
        EXPECT_THROW(rs->applyUpdates(tx), DbError);
    }  // rolled back
    conn().setExecHook(nullptr);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01=黑色"), QStringLiteral("02=白色")}));
    EXPECT_TRUE(rs->updatesPending());

    // A later failure in the same transaction also keeps the changes pending.
    {
        Transaction tx(conn());
        rs->applyUpdates(tx);
    }
    EXPECT_TRUE(rs->updatesPending());
    EXPECT_EQ(stored().size(), 2);

    // And the retry writes them.
    {
        Transaction tx(conn());
        rs->applyUpdates(tx);
        tx.commit();
    }
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01=乌黑"), QStringLiteral("02=白色"), QStringLiteral("09=")}));
}

TEST_F(RecordSetTest, CancelUpdatesRestoresRowsAndMissingRowFailsUpdate)
{
    rs->first();
    rs->remove();
    rs->append();
    rs->setValue(QStringLiteral("colorno"), QStringLiteral("07"));
    rs->post();
    rs->cancelUpdates();
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_FALSE(rs->updatesPending());

    // A row deleted meanwhile by someone else cannot be updated: the apply fails.
    rs->locate(QStringLiteral("colorno"), QStringLiteral("02"));
    rs->edit();
    rs->setValue(QStringLiteral("colorname"), QStringLiteral("雪白"));
    rs->post();
    conn().exec(QStringLiteral("delete from colors where colorno='02'"));
    Transaction tx(conn());
    EXPECT_THROW(rs->applyUpdates(tx), DbError);
}

// A row set in place is what an edit, the same values and a post make of it:
// changed only by a value that differs from the stored one, an inserted row
// staying inserted, texts without control characters; no hook runs and the
// current row stays where it was.
TEST_F(RecordSetTest, SettingARowInPlaceCountsAsAnEditAndPost)
{
    int hooks = 0;
    rs->beforePost = [&](RecordSet&) { ++hooks; };
    rs->afterPost = [&](RecordSet&) { ++hooks; };
    rs->onFieldChange = [&](RecordSet&, const QString&) { ++hooks; };
    rs->afterScroll = [&](RecordSet&) { ++hooks; };
    rs->append();
    rs->setValue(QStringLiteral("colorno"), QStringLiteral("03"));
    rs->post();
    rs->first();
    hooks = 0;
    const int name = rs->fieldIndex(QStringLiteral("colorname"));
    int changedSignals = 0;
    QObject::connect(rs.get(), &RecordSet::rowChanged, [&](int) { ++changedSignals; });

    using S = RecordSet::RowStatus;
    const struct {
        int row;
        QVariant value;
        S status;
        QString shown;
    } cases[] = {
        {0, QStringLiteral("黑色"), S::Unchanged, QStringLiteral("黑色")},  // as stored
        {1, QStringLiteral("乳\t白"), S::Modified, QStringLiteral("乳白")},
        {1, QStringLiteral("白色"), S::Modified, QStringLiteral("白色")},  // changed once, changed still
        {2, QStringLiteral("灰色"), S::Inserted, QStringLiteral("灰色")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        rs->setRowValue(c.row, name, c.value);
        EXPECT_EQ(rs->rowStatus(c.row), c.status);
        EXPECT_EQ(rs->valueAt(c.row, QStringLiteral("colorname")).toString(), c.shown);
    }
    EXPECT_EQ(changedSignals, 4);
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(rs->recNo(), 0);
    EXPECT_THROW(rs->setRowValue(3, name, QStringLiteral("x")), DbError);
    EXPECT_THROW(rs->setRowValue(0, -1, QStringLiteral("x")), DbError);

    // Only while browsing, with cached updates.
    rs->edit();
    EXPECT_THROW(rs->setRowValue(0, name, QStringLiteral("x")), DbError);
    rs->cancel();
    rs->setWriteThrough(true);
    EXPECT_THROW(rs->setRowValue(0, name, QStringLiteral("x")), DbError);
    rs->setWriteThrough(false);

    Transaction tx(conn());
    rs->applyUpdates(tx);
    tx.commit();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01=黑色"), QStringLiteral("02=白色"), QStringLiteral("03=灰色")}));
}

TEST_F(RecordSetTest, InMemoryFieldsWithoutSql)
{
    RecordSet mem;
    mem.addField(QStringLiteral("code"));
    mem.addField(QStringLiteral("qty"), QMetaType::Double);
    mem.openEmpty();
    EXPECT_TRUE(mem.isEmpty());
    mem.edit();  // edit on an empty set inserts
    EXPECT_EQ(mem.state(), RecordSet::State::Insert);
    mem.setValue(QStringLiteral("code"), QStringLiteral("A"));
    mem.post();
    EXPECT_EQ(mem.recordCount(), 1);
    EXPECT_EQ(mem.asFloat(QStringLiteral("qty")), 0.0);
    EXPECT_THROW(mem.value(QStringLiteral("nosuch")), DbError);
}

}  // namespace

TEST_F(RecordSetTest, ModifiedIgnoresNewRowDefaultsAndUntouchedInsertIsDropped)
{
    rs->onNewRecord = [](RecordSet& r) { r.setValue(QStringLiteral("colorname"), QStringLiteral("默认")); };
    rs->setDropUntouchedInsert(true);

    rs->append();
    EXPECT_FALSE(rs->modified());
    rs->first();  // leaving the untouched new row drops it
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->recNo(), 0);
    EXPECT_FALSE(rs->updatesPending());

    // A row inserted in the middle and dropped: the row asked for is still reached.
    rs->moveTo(1);
    rs->insert();  // at position 1, pushing 02 to position 2
    rs->moveTo(2);
    EXPECT_EQ(rs->asString(QStringLiteral("colorno")), QStringLiteral("02"));

    rs->append();
    rs->setValue(QStringLiteral("colorno"), QStringLiteral("03"));
    EXPECT_TRUE(rs->modified());
    rs->first();  // a typed new row is posted
    EXPECT_EQ(rs->recordCount(), 3);

    rs->edit();
    EXPECT_FALSE(rs->modified());
    rs->setValue(QStringLiteral("colorname"), QStringLiteral("乌黑"));
    EXPECT_TRUE(rs->modified());
    rs->post();
    EXPECT_FALSE(rs->modified());
}

TEST_F(RecordSetTest, WriteThroughStoresEachPostAndDeletionAtOnce)
{
    rs->setWriteThrough(true);
    rs->append();
    rs->setValue(QStringLiteral("colorno"), QStringLiteral("03"));
    rs->setValue(QStringLiteral("colorname"), QStringLiteral("红色"));
    rs->post();
    rs->first();
    rs->edit();
    rs->setValue(QStringLiteral("colorname"), QStringLiteral("乌黑"));
    rs->post();
    EXPECT_EQ(stored(), (QStringList{"01=乌黑", "02=白色", "03=红色"}));
    EXPECT_FALSE(rs->updatesPending());
    EXPECT_FALSE(conn().inTransaction());

    rs->moveTo(1);
    rs->remove();
    EXPECT_EQ(stored(), (QStringList{"01=乌黑", "03=红色"}));
    EXPECT_FALSE(rs->updatesPending());
}

TEST_F(RecordSetTest, WriteThroughFailureKeepsTheRowAsTyped)
{
    rs->setWriteThrough(true);
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(QStringLiteral("insert")) || sql.startsWith(QStringLiteral("update")) ||
            sql.startsWith(QStringLiteral("delete"))) {
            throw DbError(QStringLiteral("disk full"), sql);
        }
    });
    rs->append();
    rs->setValue(QStringLiteral("colorno"), QStringLiteral("03"));
    EXPECT_THROW(rs->post(), DbError);
    EXPECT_EQ(rs->state(), RecordSet::State::Insert);
    EXPECT_EQ(rs->asString(QStringLiteral("colorno")), QStringLiteral("03"));
    EXPECT_TRUE(rs->modified());
    rs->cancel();

    rs->first();
    rs->edit();
    rs->setValue(QStringLiteral("colorname"), QStringLiteral("乌黑"));
    EXPECT_THROW(rs->post(), DbError);
    EXPECT_EQ(rs->state(), RecordSet::State::Edit);
    EXPECT_EQ(rs->asString(QStringLiteral("colorname")), QStringLiteral("乌黑"));
    rs->cancel();

    EXPECT_THROW(rs->remove(), DbError);
    EXPECT_EQ(rs->recordCount(), 2);
    conn().setExecHook({});
    EXPECT_EQ(stored(), (QStringList{"01=黑色", "02=白色"}));
    EXPECT_FALSE(conn().inTransaction());
}

namespace {

// 23 colours, some without a name; a list read on demand five rows at a time.
class OnDemandTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        for (int i = 1; i <= 23; ++i) {
            conn().exec(QStringLiteral("insert into colors (colorno, colorname) values (:no, :name)"),
                        {{QStringLiteral(":no"), QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'))},
                         {QStringLiteral(":name"), i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("色%1").arg(30 - i))}});
        }
    }

    std::unique_ptr<RecordSet> list(int pageRows)
    {
        auto rs = std::make_unique<RecordSet>(&conn());
        rs->setSql(QStringLiteral("select * from colors order by colorno"));
        rs->setUpdateTable(QStringLiteral("colors"), {QStringLiteral("colorno")});
        rs->setFetchOnDemand(pageRows);
        rs->open();
        return rs;
    }

    static QString rows(const RecordSet& rs)
    {
        QStringList out;
        rs.forEachRow([&](int row) {
            out << rs.valueAt(row, QStringLiteral("colorno")).toString() + QLatin1Char('=') +
                       rs.valueAt(row, QStringLiteral("colorname")).toString();
        });
        return out.join(QLatin1Char(' '));
    }
};

}  // namespace

// Whatever needs rows not read yet reads them first: every answer, and the rows
// afterwards, are those of a list read whole.
TEST_F(OnDemandTest, EveryAnswerIsThatOfTheWholeList)
{
    const QString name = QStringLiteral("colorname");
    const struct {
        const char* what;
        std::function<QString(RecordSet&)> act;
    } cases[] = {
        {"count", [](RecordSet& rs) { return QString::number(rs.recordCount()); }},
        {"walk", [](RecordSet& rs) { return rows(rs); }},
        {"next to the end",
         [&](RecordSet& rs) {
             QStringList seen;
             for (rs.first(); !rs.eof(); rs.next()) {
                 seen << rs.asString(QStringLiteral("colorno"));
             }
             return seen.join(QLatin1Char(','));
         }},
        {"last", [](RecordSet& rs) {
             rs.last();
             return rs.asString(QStringLiteral("colorno")) + QString::number(rs.recNo());
         }},
        {"move past the rows read", [](RecordSet& rs) {
             rs.moveTo(17);
             return rs.asString(QStringLiteral("colorno"));
         }},
        {"move past the end", [](RecordSet& rs) {
             rs.moveTo(99);
             return QString::number(rs.recNo());
         }},
        {"value past the rows read", [&](RecordSet& rs) { return rs.valueAt(21, name).toString(); }},
        {"locate", [](RecordSet& rs) {
             return QString::number(rs.locate(QStringLiteral("colorno"), QStringLiteral("c19"))) +
                    QString::number(rs.recNo());
         }},
        {"sort", [&](RecordSet& rs) {
             rs.sortRows(name, true);
             return rows(rs);
         }},
        {"edit the current row", [&](RecordSet& rs) {
             rs.moveTo(2);
             rs.edit();
             rs.setValue(name, QStringLiteral("改"));
             rs.post();
             return rows(rs) + QString::number(rs.updatesPending());
         }},
        {"append", [&](RecordSet& rs) {
             rs.append();
             rs.setValue(QStringLiteral("colorno"), QStringLiteral("D01"));
             rs.post();
             return rows(rs) + QString::number(rs.recNo());
         }},
    };
    for (const auto& c : cases) {
        for (int page : {1, 5, 22, 23, 24}) {
            SCOPED_TRACE(std::string(c.what) + " page " + std::to_string(page));
            auto whole = list(0);
            auto paged = list(page);
            EXPECT_EQ(paged->loadedCount(), std::min(page, 23));
            EXPECT_EQ(paged->allFetched(), page >= 23);
            EXPECT_EQ(c.act(*paged).toStdString(), c.act(*whole).toStdString());
            EXPECT_EQ(rows(*paged).toStdString(), rows(*whole).toStdString());
            EXPECT_TRUE(paged->allFetched());
        }
    }
}

// The grid asks for more rows page by page; each comes as rows appended.
TEST_F(OnDemandTest, MoreRowsArriveAppendedAPageAtATime)
{
    auto rs = list(5);
    std::vector<std::pair<int, int>> fetched;
    QObject::connect(rs.get(), &RecordSet::rowsFetched, [&](int first, int last) { fetched.emplace_back(first, last); });
    rs->moveTo(3);
    rs->fetchMore(5);
    rs->fetchMore(10);
    EXPECT_EQ(rs->loadedCount(), 20);
    EXPECT_EQ(rs->recNo(), 3);
    EXPECT_FALSE(rs->allFetched());
    rs->fetchMore(5);
    EXPECT_TRUE(rs->allFetched());
    EXPECT_EQ(fetched, (std::vector<std::pair<int, int>>{{5, 9}, {10, 19}, {20, 22}}));
    EXPECT_EQ(rs->valueAt(22, QStringLiteral("colorno")).toString(), QStringLiteral("C23"));
    rs->close();
    EXPECT_TRUE(rs->allFetched());
    EXPECT_EQ(rs->loadedCount(), 0);
}

namespace {

// 300 goods G001..G300 listed a hundred rows at a time, and another
// workstation on the same file.
class ListWhileOthersWriteTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Transaction tx(conn());
        for (int i = 1; i <= 300; ++i) {
            conn().exec(QStringLiteral("insert into goods (spno, spname) values (:no, :name)"),
                        {{QStringLiteral(":no"), QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'))},
                         {QStringLiteral(":name"), QStringLiteral("衬衫%1").arg(i)}});
        }
        tx.commit();
        other.open(conn().path());
    }

    void TearDown() override
    {
        other.close();
        DbTest::TearDown();
    }

    void openList(RecordSet& rs)
    {
        rs.setSql(QStringLiteral("select spno, spname from goods order by spno"));
        rs.setFetchOnDemand(100);
        rs.open();
    }

    // The codes as the other workstation sees them now.
    QStringList stored()
    {
        QStringList out;
        Query q(other);
        q.exec(QStringLiteral("select spno from goods order by spno"));
        while (q.next()) {
            out << q.str(QStringLiteral("spno"));
        }
        return out;
    }

    // Another workstation's save.
    void save(const QStringList& statements)
    {
        Transaction tx(other);
        for (const QString& sql : statements) {
            other.exec(sql);
        }
        tx.commit();
    }

    static QStringList listed(const RecordSet& rs)
    {
        QStringList out;
        for (int row = 0; row < rs.loadedCount(); ++row) {
            out << rs.valueAt(row, QStringLiteral("spno")).toString();
        }
        return out;
    }

    // How a list differs from the rows expected: empty when it holds them
    // all, each once, in their order.
    static std::string difference(const QStringList& shown, const QStringList& expected)
    {
        if (shown == expected) {
            return {};
        }
        QStringList twice;
        QStringList lost;
        QStringList extra;
        for (const QString& code : expected) {
            if (shown.count(code) > 1 && !twice.contains(code)) {
                twice << code;
            } else if (!shown.contains(code)) {
                lost << code;
            }
        }
        for (const QString& code : shown) {
            if (!expected.contains(code) && !extra.contains(code)) {
                extra << code;
            }
        }
        return QStringLiteral("%1 rows for %2; twice: %3; lost: %4; not expected: %5")
            .arg(shown.size())
            .arg(expected.size())
            .arg(twice.join(QLatin1Char(',')), lost.join(QLatin1Char(',')), extra.join(QLatin1Char(',')))
            .toStdString();
    }

    static void readRestWhileIdle(RecordSet& rs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!rs.allFetched() && clock.elapsed() < 3000) {
            QCoreApplication::processEvents();
        }
    }

    Connection other;
};

}  // namespace

// Whatever another workstation saves between two pages, the list shows the
// rows of one state of the file: none twice, none lost.
TEST_F(ListWhileOthersWriteTest, EveryRowIsListedOnceWhateverIsSavedBetweenPages)
{
    const struct {
        const char* what;
        QStringList statements;
    } writes[] = {
        {"added before the rows read", {"insert into goods (spno, spname) values ('A0001', '新')"}},
        {"one read deleted", {"delete from goods where spno = 'G050'"}},
        {"added before and deleted after the rows read",
         {"insert into goods (spno, spname) values ('A0001', '新')",
          "delete from goods where spno = 'G250'"}},
        {"one not read yet moved before them", {"update goods set spno = 'A0002' where spno = 'G250'"}},
        {"one read moved after them", {"update goods set spno = 'H0001' where spno = 'G010'"}},
        {"added among the rows not read yet", {"insert into goods (spno, spname) values ('G2505', '新')"}},
    };
    const struct {
        const char* how;
        std::function<void(RecordSet&)> readRest;
    } readers[] = {
        {"page by page as the grid scrolls",
         [](RecordSet& rs) {
             while (!rs.allFetched()) {
                 rs.fetchMore(100);
             }
         }},
        {"at once for a total", [](RecordSet& rs) { rs.recordCount(); }},
        {"while the program is idle", &readRestWhileIdle},
    };
    for (const auto& w : writes) {
        for (const auto& r : readers) {
            SCOPED_TRACE(std::string(w.what) + ", read " + r.how);
            const QStringList before = stored();
            RecordSet rs(&conn());
            openList(rs);
            ASSERT_EQ(rs.loadedCount(), 100);
            save(w.statements);
            const QStringList after = stored();
            r.readRest(rs);
            EXPECT_TRUE(rs.allFetched());
            rs.fetchAll();  // whatever is left, for what follows
            const QStringList shown = listed(rs);
            for (const QString& code : before) {
                if (after.contains(code)) {
                    EXPECT_EQ(shown.count(code), 1) << code.toStdString();
                }
            }
            EXPECT_TRUE(shown == before || shown == after)
                << "before: " << difference(shown, before) << "\nafter: " << difference(shown, after);
            // Undone for the next case, by the other workstation too.
            conn().exec(QStringLiteral("delete from goods where spno not like 'G___'"));
            for (const QString& code : before) {
                conn().exec(QStringLiteral("insert or ignore into goods (spno, spname) values (:no, '')"),
                            {{QStringLiteral(":no"), code}});
            }
            ASSERT_EQ(stored(), before);
        }
    }
}

// What the program does on its own connection while a list is still being
// read, after another workstation saved: each goes ahead on the newest state
// of the file, and the list still holds the rows of the state it began on.
TEST_F(ListWhileOthersWriteTest, TheConnectionGoesOnWhileAListIsBeingRead)
{
    const QString path = conn().path();
    QStringList before;
    QStringList after;
    const auto name = [this](const QString& spno) {
        return other.scalar(QStringLiteral("select spname from goods where spno = :no"),
                            {{QStringLiteral(":no"), spno}});
    };
    const struct {
        const char* what;
        std::function<void(RecordSet&)> act;
        bool listsNewest;  // the list itself read again
    } cases[] = {
        {"a save",
         [&](RecordSet&) {
             Transaction tx(conn());
             conn().exec(QStringLiteral("update goods set spname = '改' where spno = 'A0001'"));
             tx.commit();
             EXPECT_EQ(name(QStringLiteral("A0001")).toString(), QStringLiteral("改"));
         },
         false},
        {"a write of its own",
         [&](RecordSet&) {
             EXPECT_EQ(conn().exec(QStringLiteral("update goods set spname = '改' where spno = 'A0001'")), 1);
             EXPECT_EQ(name(QStringLiteral("A0001")).toString(), QStringLiteral("改"));
         },
         false},
        {"the handle handed out",
         [&](RecordSet& rs) {
             nativeHandle(conn());
             EXPECT_TRUE(rs.allFetched());
         },
         false},
        {"the connection closed and opened again (restore)",
         [&](RecordSet&) {
             conn().close();
             conn().open(path);
         },
         false},
        {"the list opened again", [](RecordSet& rs) { rs.open(); }, true},
        {"a second list opened on the connection",
         [&](RecordSet&) {
             RecordSet second(&conn());
             openList(second);
             second.fetchAll();
             const QStringList shown = listed(second);
             EXPECT_TRUE(shown == before || shown == after)
                 << "before: " << difference(shown, before) << "\nafter: " << difference(shown, after);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        before = stored();
        RecordSet rs(&conn());
        openList(rs);
        save({QStringLiteral("insert into goods (spno, spname) values ('A0001', '新')"),
              QStringLiteral("delete from goods where spno = 'G250'")});
        after = stored();
        EXPECT_NO_THROW(c.act(rs));
        rs.fetchAll();
        EXPECT_EQ(difference(listed(rs), c.listsNewest ? after : before), "");
        // Undone for the next case.
        other.exec(QStringLiteral("delete from goods where spno = 'A0001'"));
        other.exec(QStringLiteral("insert into goods (spno, spname) values ('G250', '')"));
    }
}

// A list let go while its read is open leaves nothing behind on the connection.
TEST_F(ListWhileOthersWriteTest, AListGoneWhileBeingReadLeavesTheConnectionFree)
{
    auto rs = std::make_unique<RecordSet>(&conn());
    openList(*rs);
    save({QStringLiteral("delete from goods where spno = 'G250'")});
    rs.reset();
    Transaction tx(conn());
    EXPECT_EQ(conn().exec(QStringLiteral("delete from goods where spno = 'G001'")), 1);
    tx.commit();
    conn().close();
}

// A read that fails half way keeps the rows read and says so whenever every
// row is needed, until the list is opened again; the connection goes on.
TEST_F(ListWhileOthersWriteTest, AReadThatFailsSaysSoUntilOpenedAgain)
{
    for (const bool idle : {false, true}) {
        SCOPED_TRACE(idle ? "read on while idle" : "read on when needed");
        RecordSet rs(&conn());
        // The value of G150 overflows: its row cannot be read.
        rs.setSql(
            QStringLiteral("select spno, case when spno = 'G150' then abs(-9223372036854775808) end as x "
                           "from goods order by spno"));
        rs.setFetchOnDemand(100);
        rs.open();
        ASSERT_EQ(rs.loadedCount(), 100);
        if (idle) {
            QElapsedTimer clock;
            clock.start();
            while (rs.loadedCount() < 149 && clock.elapsed() < 3000) {
                QCoreApplication::processEvents();
            }
            QCoreApplication::processEvents();
        }
        EXPECT_THROW(rs.recordCount(), DbError);
        EXPECT_THROW(rs.fetchAll(), DbError);
        EXPECT_FALSE(rs.allFetched());
        EXPECT_EQ(rs.loadedCount(), 149);
        // Nothing of the failed read holds the connection back.
        save({QStringLiteral("update goods set spname = '新' where spno = 'G300'")});
        {
            Transaction tx(conn());
            conn().exec(QStringLiteral("update goods set spname = '改' where spno = 'G001'"));
            tx.commit();
        }
        rs.setSql(QStringLiteral("select spno, spname from goods order by spno"));
        rs.open();
        EXPECT_EQ(rs.recordCount(), 300);
        EXPECT_TRUE(rs.allFetched());
    }
}

// A list whose read fails part way, with its rest still to read when the
// connection next saves, writes, hands out its handle or closes: that read is
// finished first and fails, and its failure stays with the list. What the
// connection was doing goes on, on the newest state of the file (another
// workstation saved meanwhile, so a statement of the old state left open
// would make the save busy), and the list says it failed until opened again.
TEST_F(ListWhileOthersWriteTest, AFailedReadStaysWithItsListAndTheSaveGoesOn)
{
    const QString path = conn().path();
    const auto name = [this](const QString& spno) {
        return other.scalar(QStringLiteral("select spname from goods where spno = :no"),
                            {{QStringLiteral(":no"), spno}});
    };
    const struct {
        const char* what;
        std::function<void()> act;
        bool writes;  // G001 renamed 改
    } cases[] = {
        {"a save",
         [&] {
             Transaction tx(conn());
             EXPECT_EQ(conn().exec(QStringLiteral("update goods set spname = '改' where spno = 'G001'")), 1);
             tx.commit();
         },
         true},
        {"a write of its own",
         [&] {
             EXPECT_EQ(conn().exec(QStringLiteral("update goods set spname = '改' where spno = 'G001'")), 1);
         },
         true},
        {"a write of the month-end's own kind",
         [&] {
             RawStatement(conn(), QStringLiteral("update goods set spname = '改' where spno = 'G001'")).run();
         },
         true},
        {"the handle handed out (backup)", [&] { nativeHandle(conn()); }, false},
        {"the connection closed and opened again (restore)",
         [&] {
             conn().close();
             conn().open(path);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        other.exec(QStringLiteral("update goods set spname = '' where spno = 'G001'"));
        // A list that reads well, and one whose 150th row overflows.
        RecordSet good(&conn());
        openList(good);
        RecordSet failing(&conn());
        failing.setSql(
            QStringLiteral("select spno, case when spno = 'G150' then abs(-9223372036854775808) end as x "
                           "from goods order by spno"));
        failing.setFetchOnDemand(100);
        failing.open();
        ASSERT_EQ(failing.loadedCount(), 100);
        ASSERT_FALSE(failing.allFetched());
        save({QStringLiteral("update goods set spname = '新' where spno = 'G300'")});

        try {
            c.act();
        } catch (const DbError& e) {
            ADD_FAILURE() << "refused: " << e.message().toStdString();
        }
        // Both reads were finished, the good one whole.
        EXPECT_TRUE(good.allFetched());
        EXPECT_EQ(good.loadedCount(), 300);
        // The failing one kept its rows up to the failure and its failure.
        EXPECT_EQ(failing.loadedCount(), 149);
        EXPECT_FALSE(failing.allFetched());
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                failing.recordCount();
                ADD_FAILURE() << "the failed list counted its rows";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("integer overflow")))
                    << e.message().toStdString();
            }
        }
        EXPECT_THROW(failing.last(), DbError);
        // The connection is free: a save of its own goes through at once.
        {
            Transaction tx(conn());
            EXPECT_EQ(conn().exec(QStringLiteral("update goods set spname = '再' where spno = 'G002'")), 1);
            tx.commit();
        }
        EXPECT_EQ(name(QStringLiteral("G002")).toString(), QStringLiteral("再"));
        EXPECT_EQ(name(QStringLiteral("G001")).toString().toStdString(), c.writes ? "改" : "");
        // Opened again, the list reads whole.
        failing.setSql(QStringLiteral("select spno, spname from goods order by spno"));
        failing.open();
        EXPECT_EQ(failing.recordCount(), 300);
        EXPECT_TRUE(failing.allFetched());
    }
}

// A list opened inside a transaction that is then rolled back: its rows are
// those of one state still, the transaction's, not partly the one the roll
// back returns to.
TEST_F(ListWhileOthersWriteTest, AListOpenedInsideATransactionHoldsOneState)
{
    RecordSet rs(&conn());
    QStringList inside;
    {
        Transaction tx(conn());
        conn().exec(QStringLiteral("insert into goods (spno, spname) values ('A0001', '新')"));
        conn().exec(QStringLiteral("delete from goods where spno = 'G250'"));
        openList(rs);
        Query q(conn());
        q.exec(QStringLiteral("select spno from goods order by spno"));
        while (q.next()) {
            inside << q.str(QStringLiteral("spno"));
        }
        tx.rollback();
    }
    rs.fetchAll();
    EXPECT_EQ(difference(listed(rs), inside), "");
}
