#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DbFile.h"
#include "core/DbProc.h"
#include "core/DiskSpace.h"
#include "core/MyFun.h"
#include "support/ArchiveFixture.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"
#include "system/BackupRestore.h"
#include "system/ui/TfrmBackup.h"
#include "system/ui/TfrmRestore.h"
#include "widgets/PickEdit.h"
#include "widgets/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <zip.h>

#include <atomic>
#include <iostream>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2014, 3, 5), QTime(14, 7, 9));
const QString kName = u"jxc_ls_20140305_140709.bak"_s;

class ScriptedChooser : public FileChooser {
public:
    ScriptedChooser() { setFileChooser(this); }
    ~ScriptedChooser() override { setFileChooser(nullptr); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        ADD_FAILURE() << "unexpected save dialog";
        return {};
    }
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString& filter) override
    {
        askedFilter = filter;
        return answer;
    }
    QString existingDirectory(QWidget*, const QString& caption, const QString&) override
    {
        askedCaption = caption;
        return answer;
    }
    QString answer;
    QString askedFilter;
    QString askedCaption;
};

class BackupTest : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        Clock::setNow(kNow);
        addGoods(u"A001"_s, u"衬衫"_s);
    }

    static void addBill(Connection& c, int pid)
    {
        Transaction tx(c);
        c.exec(u"insert into djm (pid, djtype, djno, djdate, psn_dj, hjje, skje, zlje) "
               "values (:p, '203', :no, '2014-03-05 14:00:00', 'admin', 30, 30, 0)"_s,
               {{u":p"_s, pid}, {u":no"_s, u"LS%1"_s.arg(pid, 6, 10, QLatin1Char('0'))}});
        for (int xh = 1; xh <= 3; ++xh) {
            c.exec(u"insert into djd (pid, xh, spno, sl, price, je, opertype) values (:p, :x, 'A001', 1, 10, 10, '销售')"_s,
                   {{u":p"_s, pid}, {u":x"_s, xh}});
        }
        c.exec(u"insert into djsk (pid, xh, skno, skname, skje) values (:p, 1, 'CASH', '现金', 30)"_s,
               {{u":p"_s, pid}});
        tx.commit();
    }

    // Restores the archive, which gives back the data as it was backed up,
    // whole, and a goods item is found by its code as the counter finds it.
    void expectRestoredWhole(const QString& archive, const QString& backedUp, const QString& spno)
    {
        try {
            RestoreDatabase(conn(), archive, kNow);
        } catch (const ArchiveError& e) {
            FAIL() << e.reason().toStdString();
        }
        EXPECT_EQ(contents(), backedUp);
        EXPECT_EQ(conn().scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
        QString found;
        EXPECT_EQ(FindGoods(conn(), spno, found), 1);
        EXPECT_EQ(found, spno);
        expectUsable();
    }

    TestPrompter prompts;
};

}  // namespace

TEST_F(BackupTest, BackupDialogWritesTheArchiveIntoTheFolderAndSaysWhere)
{
    writeFile(u"jxct.ini"_s, ("[Backup]\r\nBkDir=" + out.path() + "/\r\n").toUtf8());
    TfrmBackup dlg;
    EXPECT_EQ(dlg.edtDir->text(), out.path() + u'/');
    const QString archive = out.filePath(kName);
    // The folder as chosen (with a separator at its end) and as typed without.
    for (const QString& typed : {out.path() + u'/', out.path()}) {
        SCOPED_TRACE(typed.toStdString());
        QFile::remove(archive);
        prompts.clear();
        dlg.edtDir->setText(typed);
        dlg.btnBackup->click();
        ASSERT_TRUE(QFileInfo::exists(archive));
        EXPECT_FALSE(QFileInfo::exists(out.path() + kName));
        ASSERT_EQ(prompts.entries().size(), 1);
        EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Information);
        EXPECT_EQ(prompts.entries()[0].caption, u"提示"_s);
        EXPECT_EQ(prompts.last(), u"备份成功，文件名为：\r"_s + QDir::toNativeSeparators(archive));
        EXPECT_EQ(dlg.ProgressBar1->value(), 100);
    }

    Connection c;
    c.open(unpack(archive));
    EXPECT_EQ(c.scalar(u"select spname from goods where spno='A001'"_s).toString(), u"衬衫"_s);
    EXPECT_EQ(c.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    // Nothing temporary stays beside the database or the archive.
    EXPECT_EQ(dataFiles().filter(u".tmp"_s), QStringList());
    EXPECT_EQ(QDir(file(u"data"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    expectUsable();
}

TEST_F(BackupTest, BackupDialogRefusesEmptyAndMissingFolders)
{
    TfrmBackup dlg;
    EXPECT_EQ(dlg.edtDir->text(), QDir::homePath() + u'/');  // nothing stored yet
    struct Case {
        QString dir;
        QString message;
    };
    for (const Case& c : {Case{QString(), u"请选择备份文件存放的目录"_s},
                          Case{out.filePath(u"missing/"_s), u"目录不正确"_s}}) {
        prompts.clear();
        dlg.edtDir->setText(c.dir);
        dlg.btnBackup->click();
        ASSERT_EQ(prompts.entries().size(), 1);
        EXPECT_EQ(prompts.last(), c.message);
        EXPECT_EQ(prompts.entries()[0].caption, u"提示"_s);
        EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Error);
        expectUsable();
    }
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(BackupTest, ChosenFolderIsStoredAtOnce)
{
    ScriptedChooser chooser;
    chooser.answer = out.path();
    TfrmBackup dlg;
    dlg.edtDir->pick();
    EXPECT_EQ(chooser.askedCaption, u"请选择备份文件存放的目录"_s);
    EXPECT_EQ(dlg.edtDir->text(), out.path() + u'/');
    EXPECT_EQ(dlg.edtDir->cursorPosition(), dlg.edtDir->text().size());
    EXPECT_EQ(ReadIniStr(u"Backup"_s, u"BkDir"_s, QString()), out.path() + u'/');
    // A typed folder is not stored.
    dlg.edtDir->setText(u"/tmp/"_s);
    dlg.btnBackup->click();
    EXPECT_EQ(ReadIniStr(u"Backup"_s, u"BkDir"_s, QString()), out.path() + u'/');
    QFile::remove(u"/tmp/"_s + kName);
}

TEST_F(BackupTest, FailedBackupLeavesNoArchive)
{
    addBulk(5000);
    const QString archive = out.filePath(kName);
    // A progress report that fails stops the archive before it is complete.
    for (const qint64 limit : {kBackupMemoryLimit, qint64(0)}) {
        EXPECT_THROW(BackupDatabase(
                         conn(), archive,
                         [](int p) {
                             if (p > 20) {
                                 throw ArchiveError(u"stopped"_s);
                             }
                         },
                         limit),
                     ArchiveError);
        EXPECT_FALSE(QFileInfo::exists(archive));
        EXPECT_TRUE(QDir(out.path()).isEmpty());
        EXPECT_EQ(dataFiles().filter(u".tmp"_s), QStringList());
    }
    // Archives that cannot be written: the reason in Chinese, nothing left.
    writeFile(u"plainfile"_s, "x");
    ASSERT_TRUE(QDir().mkpath(out.filePath(u"a folder.bak/inside"_s)));
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {file(u"plainfile/x.bak"_s), u"文件或目录不存在"_s},  // its folder is a file
        {out.filePath(u"a folder.bak"_s), u"路径不正确"_s},    // a folder has its name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            BackupDatabase(conn(), c.path);
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.reason(), u"无法写入文件 "_s + QDir::toNativeSeparators(c.path) + u"："_s + c.reason);
        }
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"a folder.bak"_s});
    }
    expectUsable();
}

// Another workstation keeps saving bills while the backup runs: each bill is in
// the archive whole or not at all.
TEST_F(BackupTest, BillsSavedDuringTheBackupAreWhollyInOrOut)
{
    addBulk(6000);
    const QString path = AppPaths::databasePath();
    // The snapshot in memory, and in a temporary file.
    for (const qint64 limit : {kBackupMemoryLimit, qint64(0)}) {
        SCOPED_TRACE(limit);
        const int first = limit == 0 ? 100001 : 1;
        std::atomic<bool> stop{false};
        std::atomic<int> saved{0};
        std::thread writer([&] {
            Connection other;
            other.open(path);
            for (int pid = first; !stop.load(); ++pid) {
                addBill(other, pid);
                ++saved;
            }
            other.close();
        });
        while (saved.load() < 3) {
            std::this_thread::yield();
        }
        const QString archive = out.filePath(u"%1.bak"_s.arg(limit));
        BackupDatabase(conn(), archive, {}, limit);
        const int before = saved.load();
        while (saved.load() < before + 3) {
            std::this_thread::yield();
        }
        stop = true;
        writer.join();
        EXPECT_EQ(dataFiles().filter(u".tmp"_s), QStringList());

        Connection c;
        c.open(unpack(archive));
        EXPECT_EQ(c.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
        const int bills = c.scalar(u"select count(*) from djm where pid>=:first"_s, {{u":first"_s, first}}).toInt();
        EXPECT_GE(bills, 3);
        EXPECT_LT(bills, saved.load());
        EXPECT_EQ(c.scalar(u"select count(*) from djm m where (select count(*) from djd d where d.pid=m.pid)<>3 "
                           "or (select count(*) from djsk s where s.pid=m.pid)<>1"_s)
                      .toInt(),
                  0);
        EXPECT_EQ(c.scalar(u"select count(*) from djd where pid not in (select pid from djm)"_s).toInt(), 0);
        EXPECT_EQ(c.scalar(u"select count(*) from djsk where pid not in (select pid from djm)"_s).toInt(), 0);
    }
}

TEST_F(BackupTest, RoundTripThroughTheDialogs)
{
    const QString archive = out.filePath(kName);
    BackupDatabase(conn(), archive);
    addGoods(u"B002"_s, u"长裤"_s);
    addBill(conn(), 1);
    Connection other;  // another workstation, open throughout
    other.open(AppPaths::databasePath());
    EXPECT_EQ(other.scalar(u"select count(*) from djm"_s).toInt(), 1);

    ScriptedChooser chooser;
    chooser.answer = archive;
    prompts.answer(Answer::Yes);
    TfrmRestore dlg;
    dlg.btnRestore->click();
    EXPECT_EQ(chooser.askedFilter, u"备份文件 (*.bak)"_s);
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[0].caption, u"询问"_s);
    EXPECT_EQ(prompts.entries()[0].text,
              u"确认要把文件\r"_s + QDir::toNativeSeparators(archive) + u"\r恢复到系统中吗？"_s);
    const QString kept = file(u"data/tarvex_old_20140305_140709.mdb"_s);
    EXPECT_EQ(prompts.entries()[1].text, u"恢复完毕\r原来的数据已保存为：\r"_s + QDir::toNativeSeparators(kept));
    EXPECT_EQ(prompts.entries()[1].icon, MsgIcon::Information);
    EXPECT_EQ(dlg.ProgressBar1->value(), 100);

    EXPECT_EQ(count(u"select count(*) from goods where spno='B002'"_s), 0);
    EXPECT_EQ(count(u"select count(*) from djm"_s), 0);
    EXPECT_EQ(count(u"select count(*) from goods where spno='A001'"_s), 1);
    EXPECT_EQ(other.scalar(u"select count(*) from djm"_s).toInt(), 0);
    EXPECT_EQ(other.scalar(u"select count(*) from goods"_s).toInt(), 1);
    EXPECT_EQ(conn().scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    EXPECT_EQ(conn().scalar(u"pragma journal_mode"_s).toString(), u"wal"_s);
    expectUsable();

    // The data replaced is kept beside the database.
    ASSERT_TRUE(QFileInfo::exists(kept));
    Connection old;
    old.open(kept);
    EXPECT_EQ(old.scalar(u"select count(*) from goods where spno='B002'"_s).toInt(), 1);
    EXPECT_EQ(old.scalar(u"select count(*) from djd"_s).toInt(), 3);
    EXPECT_EQ(dataFiles().filter(u".tmp"_s), QStringList());
}

TEST_F(BackupTest, RestoreDialogRefusesMissingFileAndStopsOnNo)
{
    ScriptedChooser chooser;
    TfrmRestore dlg;
    dlg.btnRestore->click();  // cancelled
    EXPECT_TRUE(prompts.entries().isEmpty());
    chooser.answer = out.filePath(u"gone.bak"_s);
    dlg.btnRestore->click();
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.last(), u"文件不存在"_s);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Error);

    const QString archive = out.filePath(kName);
    BackupDatabase(conn(), archive);
    addGoods(u"B002"_s, u"长裤"_s);
    chooser.answer = archive;
    prompts.clear();
    prompts.answer(Answer::No);
    dlg.btnRestore->click();
    EXPECT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(count(u"select count(*) from goods where spno='B002'"_s), 1);
    EXPECT_FALSE(QFileInfo::exists(file(u"data/tarvex_old_20140305_140709.mdb"_s)));
}

TEST_F(BackupTest, RestoreRefusesAnythingButAnIntactDatabaseOfThisSystem)
{
    addBulk(5000);
    const QByteArray good = databaseBytes();
    QByteArray damaged;  // stored, with one byte of the data changed
    {
        const QString p = out.filePath(u"damaged.bak"_s);
        writeArchive(p, {{kArchiveEntry, good}});
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        damaged = f.readAll();
        damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    }
    const QByteArray noGoods = databaseBytes({u"drop table goods"_s});
    struct Case {
        const char* name;
        QList<QPair<QString, QByteArray>> entries;
        QByteArray raw;  // the archive's bytes instead of entries
    };
    const QList<Case> cases{
        {"two entries", {{kArchiveEntry, good}, {u"readme.txt"_s, "x"}}, {}},
        {"path outside data", {{u"../tarvex.mdb"_s, good}}, {}},
        {"other name", {{u"evil.txt"_s, good}}, {}},
        {"damaged checksum", {}, damaged},
        {"text file", {{kArchiveEntry, "not a database\r\n"}}, {}},
        {"no goods table", {{kArchiveEntry, noGoods}}, {}},
        {"truncated database", {{kArchiveEntry, good.left(good.size() / 2)}}, {}},
        {"empty archive", {}, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')},
        {"not an archive", {}, "hello"},
    };
    addBill(conn(), 7);
    const QString before = contents();
    const QStringList filesBefore = dataFiles();
    const QStringList programFilesBefore = QDir(dir()).entryList(QDir::Files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = out.filePath(QString::fromLatin1(c.name) + u".bak"_s);
        if (c.entries.isEmpty()) {
            QFile f(archive);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.raw);
        } else {
            writeArchive(archive, c.entries);
        }
        try {
            RestoreDatabase(conn(), archive, kNow);
            ADD_FAILURE() << "restored";
        } catch (const ArchiveError& e) {
            EXPECT_FALSE(e.reason().isEmpty());
        }
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(dataFiles(), filesBefore);
        EXPECT_EQ(QDir(dir()).entryList(QDir::Files), programFilesBefore);
        expectUsable();
    }

    // A failure while copying into the database leaves it as it was.
    const QString archive = out.filePath(kName);
    writeArchive(archive, {{kArchiveEntry, good}});
    int copyReports = 0;
    EXPECT_THROW(RestoreDatabase(conn(), archive, kNow,
                                 [&](int p) {
                                     if (p > 70 && p < 100 && ++copyReports == 2) {
                                         throw ArchiveError(u"copy failed"_s);
                                     }
                                 }),
                 ArchiveError);
    EXPECT_EQ(copyReports, 2);
    EXPECT_EQ(contents(), before);
    expectUsable();
}

TEST_F(BackupTest, RestoreDialogShowsTheReason)
{
    const QString archive = out.filePath(u"evil.bak"_s);
    writeArchive(archive, {{u"evil.txt"_s, "x"}});
    ScriptedChooser chooser;
    chooser.answer = archive;
    prompts.answer(Answer::Yes);
    TfrmRestore dlg;
    dlg.btnRestore->click();
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.last(), u"恢复失败(备份文件中应只有一个文件 tarvex.mdb)"_s);
    EXPECT_EQ(prompts.entries()[1].icon, MsgIcon::Error);
    EXPECT_FALSE(prompts.saw(u"恢复完毕"_s));
}

// The message box shows the program's carriage returns as line breaks.
TEST_F(BackupTest, MessageBoxBreaksLinesAtCarriageReturns)
{
    setPrompter(nullptr);
    QString shown;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    ShowInfo(u"备份成功，文件名为：\r"_s + kName);
    setPrompter(&prompts);
    EXPECT_EQ(shown, u"备份成功，文件名为：\n"_s + kName);
}

TEST_F(BackupTest, EscCancelsTheDialogs)
{
    TfrmBackup backup;
    TfrmRestore restore;
    for (QDialog* dlg : std::initializer_list<QDialog*>{&backup, &restore}) {
        showActive(dlg);
        auto* cancel = dlg->findChild<QPushButton*>(u"btnCancel"_s);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), u"取消(&C)"_s);
        sendKey(dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
    }
    EXPECT_TRUE(backup.btnBackup->isDefault());
    EXPECT_TRUE(restore.btnRestore->isDefault());
}

// A database tool's ANALYZE adds SQLite's statistics to the live database. The
// program's backup of it is one its restore takes, and the restore gives back
// the data as it was backed up; the statistics, derived from the data, go.
TEST_F(BackupTest, BackupOfADatabaseAToolAnalysedIsRestoredWhole)
{
    addBulk(300);
    addBill(conn(), 1);
    {
        Connection tool;
        tool.open(AppPaths::databasePath());
        tool.exec(u"analyze"_s);
    }
    const QString statistics = u"select count(*) from sqlite_master where name like 'sqlite_stat%'"_s;
    ASSERT_GE(count(statistics), 1);
    const QString archive = out.filePath(kName);
    BackupDatabase(conn(), archive);  // without a question to ask, a warning would stop it
    const QString backedUp = contents();
    addGoods(u"B002"_s, u"长裤"_s);
    addBill(conn(), 2);

    expectRestoredWhole(archive, backedUp, u"A001"_s);
    EXPECT_EQ(count(statistics), 0);
}

// An index of the live database misses an entry: a goods written while the
// engine read the index as one that holds no rows. The check of pages and
// records before a backup finds nothing, so the backup is made without a
// word; its restore makes the indexes again from the tables, which they are
// derived from, and gives back the data as it was backed up.
TEST_F(BackupTest, BackupOfADatabaseWithAnIndexMissingAnEntryIsRestoredWhole)
{
    addBulk(300);
    addBill(conn(), 1);
    writeUnderEditedSchema(
        conn().path(), {{u"ix_goods_typeno"_s, u"(typeno)"_s, u"(typeno) where 0"_s}},
        {u"insert into goods (spno, spname, spmodal, typeno) values ('B002', '长裤', 'B002', 'T1')"_s});
    const QString byKind = u"select count(*) from goods indexed by ix_goods_typeno where typeno = 'T1'"_s;
    ASSERT_EQ(count(byKind), 0);
    ASSERT_EQ(count(u"select count(*) from goods not indexed where typeno = 'T1'"_s), 1);
    EXPECT_EQ(conn().scalar(u"pragma quick_check"_s).toString(), u"ok"_s);
    EXPECT_EQ(integrityFaults(conn()), (QStringList{u"row 2 missing from index ix_goods_typeno"_s,
                                                    u"wrong # of entries in index ix_goods_typeno"_s}));

    const QString archive = out.filePath(kName);
    BackupDatabase(conn(), archive);  // without a question to ask, a warning would stop it
    const QString backedUp = contents();
    addGoods(u"C003"_s, u"外套"_s);
    addBill(conn(), 2);

    expectRestoredWhole(archive, backedUp, u"B002"_s);
    EXPECT_EQ(count(byKind), 1);
}

// Whatever the live database holds that the restore would refuse, the backup
// says before it writes anything: No leaves no archive, Yes makes one, which
// the restore then indeed refuses. A backup without anyone to ask is refused.
TEST_F(BackupTest, BackupSaysBeforeWritingWhatTheRestoreWouldRefuse)
{
    writeFile(u"jxct.ini"_s, ("[Backup]\r\nBkDir=" + out.path() + "/\r\n").toUtf8());
    const QString archive = out.filePath(kName);
    const struct {
        const char* name;
        QStringList make;
        QStringList undo;
        QString reason;
        bool restoreRefuses;  // here; pages of another size go only into a file of that size
    } cases[] = {
        {"extra view",
         {u"create view evil as select * from operator"_s},
         {u"drop view evil"_s},
         u"多出视图 evil"_s,
         true},
        {"extra trigger",
         {u"create trigger evil after insert on djm begin delete from goods; end"_s},
         {u"drop trigger evil"_s},
         u"多出触发器 evil"_s,
         true},
        {"extra table", {u"create table evil (a)"_s}, {u"drop table evil"_s}, u"多出表 evil"_s, true},
        {"a changed index",
         {u"drop index ix_goods_typeno"_s, u"create index ix_goods_typeno on goods (spname)"_s},
         {u"drop index ix_goods_typeno"_s, u"create index ix_goods_typeno on goods (typeno)"_s},
         u"索引 ix_goods_typeno 与本系统的不同"_s,
         true},
        {"pages of another size",
         {u"pragma journal_mode = delete"_s, u"pragma page_size = 8192"_s, u"vacuum"_s,
          u"pragma journal_mode = wal"_s},
         {u"pragma journal_mode = delete"_s, u"pragma page_size = 4096"_s, u"vacuum"_s,
          u"pragma journal_mode = wal"_s},
         u"数据页大小为 8192 字节，应为 4096 字节"_s,
         false},
    };
    TfrmBackup dlg;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& sql : c.make) {
            conn().exec(sql);
        }
        const QString question = u"当前数据库中有本系统恢复时不接受的内容："_s + c.reason +
                                 u"，这样备份的文件将无法恢复。\r仍要备份吗？"_s;
        prompts.clear();
        prompts.answer(Answer::No);
        dlg.btnBackup->click();
        ASSERT_EQ(prompts.entries().size(), 1);
        EXPECT_TRUE(prompts.entries()[0].isQuestion);
        EXPECT_EQ(prompts.entries()[0].caption, u"询问"_s);
        EXPECT_EQ(prompts.entries()[0].preset, Answer::No);
        EXPECT_EQ(prompts.last(), question);
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        prompts.clear();
        prompts.answer(Answer::Yes);
        dlg.btnBackup->click();
        ASSERT_EQ(prompts.entries().size(), 2);
        EXPECT_EQ(prompts.entries()[0].text, question);
        EXPECT_EQ(prompts.last(), u"备份成功，文件名为：\r"_s + QDir::toNativeSeparators(archive));
        ASSERT_TRUE(QFileInfo::exists(archive));
        if (c.restoreRefuses) {
            try {
                RestoreDatabase(conn(), archive, kNow);
                ADD_FAILURE() << "restored";
            } catch (const ArchiveError& e) {
                EXPECT_EQ(e.reason(), ArchiveText::kNotOurs);
            }
        }
        ASSERT_TRUE(QFile::remove(archive));

        try {
            BackupDatabase(conn(), archive);
            ADD_FAILURE() << "backed up without a word";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.reason(), u"当前数据库中有本系统恢复时不接受的内容："_s + c.reason +
                                      u"，这样备份的文件将无法恢复"_s);
        }
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        for (const QString& sql : c.undo) {
            conn().exec(sql);
        }
        expectUsable();
    }
    // The program's own database: no question.
    prompts.clear();
    dlg.btnBackup->click();
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Information);
    EXPECT_TRUE(QFileInfo::exists(archive));
}

// A live database whose pages are damaged is not backed up without a word
// either: the restore would refuse the archive as damaged.
TEST_F(BackupTest, BackupOfADamagedDatabaseIsRefused)
{
    addBulk(300);
    const QString path = out.filePath(u"damaged.mdb"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(databaseBytes());
    }
    qint64 root = 0;
    qint64 pageSize = 0;
    {
        Connection c;
        c.open(path);
        root = c.scalar(u"select rootpage from sqlite_master where name = 'memberadjust'"_s).toLongLong();
        pageSize = c.scalar(u"pragma page_size"_s).toLongLong();
        // Interior and leaf pages below the root: the table spans many.
        ASSERT_GT(c.scalar(u"select count(*) from memberadjust"_s).toInt(), 100);
    }
    ASSERT_GT(root, 1);
    {
        // The root page's kind becomes one no b-tree page has.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((root - 1) * pageSize));
        f.write(QByteArray(1, '\x01'));
    }
    Connection c;
    c.open(path);
    const QString archive = out.filePath(kName);
    try {
        BackupDatabase(c, archive);
        ADD_FAILURE() << "backed up without a word";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.reason(), ArchiveText::unrestorable(u"数据库已损坏"_s));
    }
    EXPECT_FALSE(QFileInfo::exists(archive));
}

namespace {
// The free space the restore is told of, for the length of a test.
class FreeSpace {
public:
    explicit FreeSpace(std::function<qint64(const QString&)> probe) { DiskSpace::setProbe(std::move(probe)); }
    ~FreeSpace() { DiskSpace::setProbe({}); }
    FreeSpace(const FreeSpace&) = delete;
    FreeSpace& operator=(const FreeSpace&) = delete;
};
}  // namespace

// The restore's peak on the data folder's disk: the archive's database
// extracted, the current data kept, and the copy written through the
// database's journal, which takes the archive's size once more before it
// reaches the file. A disk short of that is refused before anything is
// written; as in a shop with 65 MB free and a database of 25.
TEST_F(BackupTest, RestoreCountsTheCopyThroughTheJournal)
{
    addBulk(3000);
    conn().exec(u"pragma wal_checkpoint(truncate)"_s);
    const QString archive = out.filePath(kName);
    BackupDatabase(conn(), archive);
    addBill(conn(), 1);
    conn().exec(u"pragma wal_checkpoint(truncate)"_s);
    const qint64 size = QFileInfo(conn().path()).size();
    const qint64 declared = readArchive(archive).value(0).second.size();
    ASSERT_LE(declared, size);
    constexpr qint64 kMB = 1024 * 1024;
    const QString before = contents();
    const QStringList files = dataFiles();
    // The archive's database extracted and written through the WAL, a frame of
    // 24 bytes before each page after the WAL's header of 32 (its index is as
    // large as it has been, for this many pages), and the current data kept.
    const qint64 pageSize = conn().scalar(u"pragma page_size"_s).toLongLong();
    const qint64 needed = 2 * declared + size + 32 + declared / pageSize * 24;
    ASSERT_LT(declared / pageSize, 4062);
    for (const double times : {2.6, 2.95}) {
        SCOPED_TRACE(times);
        const auto free = static_cast<qint64>(static_cast<double>(size) * times);
        const FreeSpace disk([free](const QString&) { return free; });
        try {
            RestoreDatabase(conn(), archive, kNow);
            ADD_FAILURE() << "restored";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.reason(), u"磁盘空间不足：恢复需要 %1 MB，数据文件夹所在的磁盘只有 %2 MB"_s
                                      .arg((needed + kMB - 1) / kMB)
                                      .arg(free / kMB));
            EXPECT_TRUE(e.keptCopy().isEmpty());
        }
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(dataFiles(), files);
        EXPECT_EQ(dataFolders(), QStringList());
    }
    {
        const FreeSpace disk([size](const QString&) { return size * 31 / 10; });
        EXPECT_NO_THROW(RestoreDatabase(conn(), archive, kNow));
        EXPECT_EQ(count(u"select count(*) from djm"_s), 0);
    }
    expectUsable();
}

// The copy over the database writes every page of the archive's database (as
// the restore made it the program's) into the WAL, in a frame of 24 bytes of
// header and the page after the WAL's own header of 32 bytes; the WAL's index
// (-shm) takes 32 KiB for every 4096 frames, the first block holding 34 frames
// less for its header; and the database file grows to the new size once the
// WAL is checkpointed into it. A disk with exactly that free when the copy
// starts takes the restore, and the files take exactly that; a byte less is
// refused before anything is written. Counting the pages' bytes for the WAL,
// as if it held the database alone, asks less than the copy writes.
TEST_F(BackupTest, RestoreCountsTheWalAsTheEngineWritesIt)
{
    addBulk(20000);
    const QString archive = out.filePath(kName);
    BackupDatabase(conn(), archive);
    conn().exec(u"delete from memberadjust"_s);
    conn().exec(u"vacuum"_s);
    addBill(conn(), 1);
    // The WAL's index grew with the bulk written; it starts small again when
    // the database is next opened.
    const QString db = conn().path();
    conn().close();
    conn().open(db);
    conn().exec(u"pragma wal_checkpoint(truncate)"_s);
    const QString before = contents();
    const QStringList files = dataFiles();

    const qint64 pageSize = conn().scalar(u"pragma page_size"_s).toLongLong();
    qint64 pages = 0;
    {
        DbFile::Outside source(unpack(archive));
        ASSERT_TRUE(source.check(static_cast<int>(pageSize)).taken());
        source.makeProgramOwn();
        pages = source.size() / pageSize;
    }
    ASSERT_GT(pages, 4062);  // the WAL's index takes a second block
    const auto sizeOf = [](const QString& path) { return QFileInfo(path).size(); };
    const qint64 wal0 = sizeOf(db + u"-wal"_s);
    const qint64 shm0 = sizeOf(db + u"-shm"_s);
    const qint64 file0 = sizeOf(db);
    ASSERT_EQ(wal0, 0);
    ASSERT_EQ(shm0, 32768);
    const qint64 shm = 32768 * ((pages + 34 + 4095) / 4096);
    const qint64 asked = 32 + pages * (pageSize + 24) + qMax<qint64>(0, shm - shm0) +
                         qMax<qint64>(0, pages * pageSize - file0);

    constexpr qint64 kMB = 1024 * 1024;
    int probes = 0;
    qint64 free = 0;
    // The restore looks before it extracts anything, with room enough then,
    // and again before the copy.
    const FreeSpace disk([&](const QString&) { return ++probes == 1 ? Q_INT64_C(1) << 40 : free; });
    free = asked - 1;
    try {
        RestoreDatabase(conn(), archive, kNow);
        ADD_FAILURE() << "restored with a byte less than the copy takes";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.reason(), u"磁盘空间不足：恢复需要 %1 MB，数据文件夹所在的磁盘只有 %2 MB"_s
                                  .arg((asked + kMB - 1) / kMB)
                                  .arg(free / kMB));
        EXPECT_TRUE(e.keptCopy().isEmpty());
    }
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(dataFiles(), files);
    EXPECT_EQ(dataFolders(), QStringList());
    ASSERT_EQ(sizeOf(db + u"-wal"_s), wal0);
    ASSERT_EQ(sizeOf(db + u"-shm"_s), shm0);
    ASSERT_EQ(sizeOf(db), file0);

    probes = 0;
    free = asked;
    try {
        RestoreDatabase(conn(), archive, kNow);
    } catch (const ArchiveError& e) {
        FAIL() << e.reason().toStdString();
    }
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(count(u"select count(*) from djm"_s), 0);
    EXPECT_EQ(conn().scalar(u"pragma page_count"_s).toLongLong(), pages);
    const qint64 wal = sizeOf(db + u"-wal"_s) - wal0;
    const qint64 index = sizeOf(db + u"-shm"_s) - shm0;
    conn().exec(u"pragma wal_checkpoint(passive)"_s);
    const qint64 grown = sizeOf(db) - file0;
    std::cout << "pages " << pages << ": WAL " << wal << ", its index " << index << ", file " << grown
              << " bytes; asked " << asked << std::endl;
    EXPECT_EQ(wal + index + grown, asked);
    // The pages' bytes for the WAL: a disk with that free would fill on the way.
    const qint64 pagesOnly = pages * pageSize + qMax<qint64>(0, pages * pageSize - file0);
    EXPECT_GT(wal + index + grown, pagesOnly);
    expectUsable();
}

// A restore that fails once it wrote into the database says where the data it
// was to replace is kept. One that fails before it wrote, because another
// workstation holds the database or the disk filled meanwhile, removes that
// copy again: the data is as it was.
TEST_F(BackupTest, FailedRestoreSaysWhereTheCurrentDataIsKept)
{
    addBulk(3000);
    const QString archive = out.filePath(kName);
    BackupDatabase(conn(), archive);
    addBill(conn(), 1);
    const QString before = contents();
    const QStringList files = dataFiles();
    const QString kept = file(u"data/tarvex_old_20140305_140709.mdb"_s);

    int copyReports = 0;
    try {
        RestoreDatabase(conn(), archive, kNow, [&](int p) {
            // After the first pages were copied.
            if (p > 70 && p < 100 && ++copyReports == 1) {
                throw ArchiveError(u"copy failed"_s);
            }
        });
        ADD_FAILURE() << "restored";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.reason(), u"copy failed"_s);
        EXPECT_EQ(e.keptCopy(), kept);
    }
    EXPECT_EQ(contents(), before);
    ASSERT_TRUE(QFileInfo::exists(kept));
    {
        Connection old;
        old.open(kept);
        EXPECT_EQ(old.scalar(u"select count(*) from djm"_s).toInt(), 1);
    }
    ASSERT_TRUE(QFile::remove(kept));

    conn().exec(u"pragma busy_timeout = 300"_s);
    Connection other;
    other.open(conn().path());
    bool fills = false;  // the disk has room at the start, and none once the data was kept
    int probes = 0;
    const FreeSpace disk(
        [&](const QString&) { return fills && ++probes > 1 ? Q_INT64_C(1024) : Q_INT64_C(1) << 40; });
    const struct {
        const char* name;
        bool busy;
        QString start;
        QString end;
    } cases[] = {
        {"another workstation holds the database", true,
         u"复制数据失败：数据库正忙（其他电脑正在保存），请稍后再试"_s, u"请稍后再试"_s},
        {"the disk filled", false, u"磁盘空间不足：恢复需要 "_s, u" MB，数据文件夹所在的磁盘只有 0 MB"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fills = !c.busy;
        try {
            RestoreDatabase(conn(), archive, kNow, [&](int p) {
                if (c.busy && p == 70) {
                    other.exec(u"begin immediate"_s);
                }
            });
            ADD_FAILURE() << "restored";
        } catch (const ArchiveError& e) {
            EXPECT_TRUE(e.reason().startsWith(c.start) && e.reason().endsWith(c.end))
                << e.reason().toStdString();
            EXPECT_TRUE(e.keptCopy().isEmpty());
        }
        if (c.busy) {
            other.exec(u"rollback"_s);
        } else {
            EXPECT_EQ(probes, 2);
        }
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(dataFiles(), files);
        EXPECT_EQ(dataFolders(), QStringList());
    }
    expectUsable();
}

// The disk fills while the restore copies into the database: the dialog says
// so and where the data it was to replace is kept, and the data is as it was.
TEST_F(BackupTest, RestoreDialogSaysWhereTheDataIsKeptWhenTheDiskFills)
{
    addBulk(5000);
    const QString archive = out.filePath(kName);
    BackupDatabase(conn(), archive);
    conn().exec(u"delete from memberadjust"_s);
    conn().exec(u"vacuum"_s);
    addBill(conn(), 1);
    const QString before = contents();
    // The database may grow by a few pages only, as on a disk that is nearly full.
    const int pages = conn().scalar(u"pragma page_count"_s).toInt();
    conn().exec(u"pragma max_page_count = %1"_s.arg(pages + 50));

    ScriptedChooser chooser;
    chooser.answer = archive;
    prompts.answer(Answer::Yes);
    TfrmRestore dlg;
    dlg.btnRestore->click();
    const QString kept = file(u"data/tarvex_old_20140305_140709.mdb"_s);
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[1].icon, MsgIcon::Error);
    EXPECT_EQ(prompts.last(), u"恢复失败(复制数据失败：磁盘空间已满)\r原来的数据已保存为：\r"_s +
                                  QDir::toNativeSeparators(kept));

    conn().exec(u"pragma max_page_count = 1073741823"_s);
    EXPECT_EQ(contents(), before);
    ASSERT_TRUE(QFileInfo::exists(kept));
    Connection old;
    old.open(kept);
    EXPECT_EQ(old.scalar(u"select count(*) from djm"_s).toInt(), 1);
    expectUsable();
}
