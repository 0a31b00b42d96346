// Archives from outside handed to the restore: databases that are not the
// program's (a planted trigger, a table rebuilt without its keys, an extra
// table or view), archives that lie about their size, hold two entries of one
// name, are cut short or hold no database. Each is refused in Chinese before
// anything live is touched. An archive of an earlier release is brought up to
// date instead. A busy database is refused within the usual wait, and what a
// killed backup or restore leaves is removed by the next one, and only that.
#include "core/DbProc.h"
#include "core/DbSetup.h"
#include "core/SchemaCheck.h"
#include "system/BackupRestore.h"

#include "support/ArchiveFixture.h"
#include "support/WorkerProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2014, 3, 5), QTime(14, 7, 9));

// Objects the schema gained since the first release, as statements that take
// them away again (or give the older form back).
const QString kDropBarcodeIndex = u"drop index ix_goods_barcode"_s;
const QStringList kDropLookupIndex{u"drop trigger goods_fts_ai"_s, u"drop trigger goods_fts_ad"_s,
                                   u"drop trigger goods_fts_au"_s, u"drop table goods_fts"_s};
const QString kDropHeldLinesIndex = u"drop index ix_djd3_spno"_s;
const QString kDropMemberIndex = u"drop index ix_djm_member_type"_s;
const QStringList kDropKeptPositions{u"drop trigger kjqye_djm_bi"_s, u"drop trigger kjqye_djm_bu"_s,
                                     u"drop trigger kjqye_djm_bd"_s, u"drop trigger kjqye_djd_bi"_s,
                                     u"drop trigger kjqye_djd_bu"_s, u"drop trigger kjqye_djd_bd"_s,
                                     u"drop table kjqyed"_s,          u"drop table kjqyem"_s};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Sets the uncompressed size an archive of one entry declares, in its local
// header and its central directory alike.
QByteArray declaringSize(QByteArray zip, quint32 size)
{
    auto put = [&zip](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i) {
            zip[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
        }
    };
    EXPECT_TRUE(zip.startsWith("PK\x03\x04"));
    put(22, size);
    const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    EXPECT_GT(central, 0);
    put(central + 24, size);
    return zip;
}

class HostileArchives : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        addGoods(u"A001"_s, u"衬衫"_s);
    }

    // The reason the restore of the archive gives, or "restored".
    QString restoreReason(const QString& archive)
    {
        try {
            RestoreDatabase(conn(), archive, kNow);
        } catch (const ArchiveError& e) {
            return e.reason();
        }
        return u"restored"_s;
    }

    // The archive is refused with the reason, and nothing live changed.
    void expectRefused(const QString& archive, const QString& reason)
    {
        const QString before = contents();
        const QStringList files = dataFiles();
        EXPECT_EQ(restoreReason(archive), reason);
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(dataFiles(), files);
        EXPECT_EQ(dataFolders(), QStringList());
        expectUsable();
    }

    QString archiveOf(const QString& name, const QByteArray& database)
    {
        const QString path = out.filePath(name + u".bak"_s);
        writeArchive(path, {{kArchiveEntry, database}});
        return path;
    }
};

}  // namespace

TEST_F(HostileArchives, DatabasesOfAnotherSchemaAreRefused)
{
    const struct {
        const char* name;
        QStringList statements;
    } cases[] = {
        {"planted trigger", {u"create trigger evil after insert on djm begin delete from goods; end"_s}},
        {"keys dropped",
         {u"alter table djm rename to djm_old"_s,
          u"create table djm (pid, djtype, djno, djdate, sellerno, psn_dj, membercode, hjje, skje, zlje, score, mm)"_s,
          u"insert into djm select * from djm_old"_s, u"drop table djm_old"_s}},
        {"extra table", {u"create table evil (a)"_s}},
        {"extra view", {u"create view evil as select * from operator"_s}},
        {"index on another column", {u"drop index ix_goods_typeno"_s, u"create index ix_goods_typeno on goods (spname)"_s}},
        {"a check dropped",
         {u"pragma writable_schema = 1"_s,
          u"update sqlite_master set sql = replace(sql, 'check (length(spname) <= 60)', '') where name = 'goods'"_s}},
        {"an index missing that every release had", {u"drop index ix_goods_typeno"_s}},
        {"the look-up index over other columns",
         kDropLookupIndex + QStringList{u"create virtual table goods_fts using fts5 (spno, content = 'goods')"_s}},
        // SQLite takes any character outside ASCII for part of a name: "not" and
        // "null" joined by a no-break space are one more word of the type.
        {"not null made part of the type by a no-break space",
         {u"pragma writable_schema = 1"_s,
          u"update sqlite_master set sql = replace(sql, 'spno      text not null', "
          "'spno      text not' || char(160) || 'null') where name = 'goods'"_s}},
        {"collate made part of the type by an ideographic space",
         {u"pragma writable_schema = 1"_s,
          u"update sqlite_master set sql = replace(sql, 'djno       text collate nocase', "
          "'djno       text collate' || char(12288) || 'nocase') where name = 'djm'"_s}},
        {"pages of another size",
         {u"pragma journal_mode = delete"_s, u"pragma page_size = 65536"_s, u"vacuum"_s}},
        {"a table under the name SQLite keeps for itself",
         {u"create table evil (a)"_s, u"pragma writable_schema = 1"_s,
          u"update sqlite_master set name = 'sqlite_evil', tbl_name = 'sqlite_evil', "
          "sql = 'CREATE TABLE sqlite_evil (a)' where name = 'evil'"_s}},
    };
    conn().exec(u"insert into djm (pid, djtype, djno, psn_dj) values (1, '101', 'JH000001', 'admin')"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(archiveOf(QString::fromLatin1(c.name), databaseBytes(c.statements)), ArchiveText::kNotOurs);
    }
    {
        // The program's schema with its texts in UTF-16: every connection open
        // on the live file would fail once its pages were copied in.
        SCOPED_TRACE("texts in UTF-16");
        const QString path = out.filePath(u"utf16.mdb"_s);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "pragma encoding = 'UTF-16le'", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, DbSetup::schemaScript().toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "insert into operator (operno, opername) values ('001', 'x')", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        expectRefused(archiveOf(u"utf16"_s, readFile(path)), ArchiveText::kNotOurs);
    }
    EXPECT_EQ(count(u"select count(*) from goods"_s), 1);
}

TEST_F(HostileArchives, BrokenArchivesAreRefusedInChinese)
{
    addBulk(3000);
    const QByteArray good = databaseBytes();
    const QString deflated = out.filePath(u"deflated.bak"_s);
    writeArchive(deflated, {{kArchiveEntry, good}}, true);
    const QByteArray zip = readFile(deflated);

    // Two entries, then the second renamed to the first one's name.
    const QString twoNames = out.filePath(u"two names.bak"_s);
    writeArchive(twoNames, {{kArchiveEntry, good}, {u"tarvex.mdX"_s, good}});
    writeBytes(twoNames, readFile(twoNames).replace("tarvex.mdX", "tarvex.mdb"));

    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"a zip bomb: 3 GB declared", declaringSize(zip, 3000u * 1024 * 1024),
         u"备份文件中的数据库过大（3000 MB），不是本系统的备份文件"_s},
        {"more inside than declared", declaringSize(zip, 100000), u"备份文件已损坏：其中的数据比记录的大小多"_s},
        {"less inside than declared", declaringSize(zip, static_cast<quint32>(good.size() + 4096)),
         u"备份文件已损坏：文件不完整"_s},
        {"two entries of one name", readFile(twoNames), u"不是有效的备份文件：压缩文件中有两个同名的文件"_s},
        {"archive cut short", zip.left(zip.size() / 2), u"不是有效的备份文件：不是zip压缩文件"_s},
        {"not an archive", "hello", u"不是有效的备份文件：不是zip压缩文件"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = out.filePath(QString::fromLatin1(c.name) + u".bak"_s);
        writeBytes(path, c.bytes);
        expectRefused(path, c.reason);
    }

    const struct {
        const char* name;
        QByteArray database;
        QString reason;
    } entries[] = {
        {"no database", QByteArray("PK not a database at all").repeated(100), ArchiveText::kNotOurs},
        {"database cut short", good.left(good.size() / 2), u"备份文件中的数据库已损坏"_s},
    };
    for (const auto& c : entries) {
        SCOPED_TRACE(c.name);
        expectRefused(archiveOf(QString::fromLatin1(c.name), c.database), c.reason);
    }
}

// An archive of an earlier release differs only in what was added since: it is
// brought up to date, and the goods look-up works on what it holds.
TEST_F(HostileArchives, ArchivesOfEarlierReleasesAreBroughtUpToDate)
{
    const struct {
        const char* name;
        QStringList statements;
        QStringList upgrades;
    } cases[] = {
        {"the first release",
         QStringList{kDropBarcodeIndex} + kDropLookupIndex + QStringList{kDropHeldLinesIndex, kDropMemberIndex},
         {u"index ix_goods_barcode"_s, u"index ix_djm_member_type"_s, u"index ix_djd3_spno"_s, u"table goods_fts"_s,
          u"trigger goods_fts_ai"_s, u"trigger goods_fts_ad"_s, u"trigger goods_fts_au"_s}},
        {"with the barcode index",
         kDropLookupIndex + QStringList{kDropHeldLinesIndex, kDropMemberIndex},
         {u"index ix_djm_member_type"_s, u"index ix_djd3_spno"_s, u"table goods_fts"_s, u"trigger goods_fts_ai"_s,
          u"trigger goods_fts_ad"_s, u"trigger goods_fts_au"_s}},
        {"with the look-up index",
         {kDropHeldLinesIndex, kDropMemberIndex},
         {u"index ix_djm_member_type"_s, u"index ix_djd3_spno"_s}},
        {"with the held lines' index", {kDropMemberIndex}, {u"index ix_djm_member_type"_s}},
        {"with the member index on two columns",
         {kDropMemberIndex, u"create index ix_djm_member_type on djm (membercode, djtype)"_s},
         {u"index ix_djm_member_type"_s}},
        {"before the month-end kept its positions",
         kDropKeptPositions,
         {u"table kjqyem"_s, u"index sqlite_autoindex_kjqyem_1"_s, u"table kjqyed"_s,
          u"trigger kjqye_djm_bi"_s, u"trigger kjqye_djm_bu"_s, u"trigger kjqye_djm_bd"_s,
          u"trigger kjqye_djd_bi"_s, u"trigger kjqye_djd_bu"_s, u"trigger kjqye_djd_bd"_s}},
        {"with kept positions that recorded nothing of their rows",
         {u"drop table kjqyem"_s,
          u"create table kjqyem (kid integer primary key, keepdate text not null unique)"_s,
          u"insert into kjqyem (kid, keepdate) values (1, '2099-01-01 00:00:00')"_s,
          u"insert into kjqyed (kid, n, spno, djtype) values (1, 1, 'A001', '101')"_s},
         {u"table kjqyem"_s}},
        {"this release, its look-up index emptied",
         {u"insert into goods_fts (goods_fts) values ('delete-all')"_s},
         {}},
        {"this release, with statistics a database tool gathered", {u"analyze"_s}, {}},
        {"this release, with kept positions of its own",
         {u"insert into kjqyem (kid, keepdate) values (1, '2099-01-01 00:00:00')"_s,
          u"insert into kjqyed (kid, n, spno, djtype) values (1, 1, 'A001', '101')"_s},
         {}},
    };
    int second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray database = databaseBytes(c.statements);
        const QString archive = archiveOf(QString::fromLatin1(c.name), database);
        {
            // What the check finds in the archive's database.
            const QString path = out.filePath(u"earlier.mdb"_s);
            writeBytes(path, database);
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            const SchemaCheck::Result r = SchemaCheck::compare(db);
            sqlite3_close(db);
            EXPECT_EQ(r.verdict, c.upgrades.isEmpty() ? SchemaCheck::Verdict::Same : SchemaCheck::Verdict::Earlier)
                << r.difference.toStdString();
            EXPECT_EQ(QSet<QString>(r.upgrades.cbegin(), r.upgrades.cend()),
                      QSet<QString>(c.upgrades.cbegin(), c.upgrades.cend()));
        }
        conn().exec(u"delete from goods"_s);
        EXPECT_NO_THROW(RestoreDatabase(conn(), archive, kNow.addSecs(++second)));
        EXPECT_EQ(SchemaCheck::compare(nativeHandle(conn())).verdict, SchemaCheck::Verdict::Same);
        EXPECT_EQ(conn().scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
        QString found;
        EXPECT_EQ(FindGoods(conn(), u"A001"_s, found), 1);
        EXPECT_EQ(found, u"A001"_s);
        // Kept positions are the program's own sums: none come from outside;
        // nor do statistics.
        EXPECT_EQ(count(u"select count(*) from kjqyem"_s) + count(u"select count(*) from kjqyed"_s), 0);
        EXPECT_EQ(count(u"select count(*) from sqlite_master where name like 'sqlite_stat%'"_s), 0);
        EXPECT_EQ(dataFolders(), QStringList());
        expectUsable();
    }
}

// The goods look-up index of an archive: its settings and storage tables are
// its definition, and one not as the program makes it is refused as foreign
// before anything changes. What it holds is made afresh from the goods whatever
// it is, unread: a damaged index is no reason to refuse the shop's data.
TEST_F(HostileArchives, LookupIndexIsCheckedByItsDefinitionAndMadeAfresh)
{
    addGoods(u"B002"_s, u"长裤"_s);
    const struct {
        const char* name;
        QStringList statements;
        bool refused;
    } cases[] = {
        {"its format changed", {u"update goods_fts_config set v = 5 where k = 'version'"_s}, true},
        {"a setting added", {u"insert into goods_fts (goods_fts, rank) values ('automerge', 2)"_s}, true},
        {"its settings gone", {u"delete from goods_fts_config"_s}, true},
        {"a storage table dropped", {u"drop table goods_fts_idx"_s}, true},
        {"a storage table of a content it does not have",
         {u"create table goods_fts_content (id, c0)"_s},
         true},
        {"its structure garbled", {u"update goods_fts_data set block = x'ffffffff' where id = 10"_s}, false},
        {"its data gone", {u"delete from goods_fts_data"_s}, false},
        {"its terms and sizes garbled",
         {u"update goods_fts_idx set pgno = 99"_s, u"update goods_fts_docsize set sz = x'ff'"_s},
         false},
    };
    int second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = archiveOf(QString::fromLatin1(c.name), databaseBytes(c.statements));
        if (c.refused) {
            expectRefused(archive, ArchiveText::kNotOurs);
            continue;
        }
        conn().exec(u"delete from goods"_s);
        try {
            RestoreDatabase(conn(), archive, kNow.addSecs(++second));
        } catch (const ArchiveError& e) {
            ADD_FAILURE() << e.reason().toStdString();
            continue;
        }
        EXPECT_EQ(SchemaCheck::compare(nativeHandle(conn())).verdict, SchemaCheck::Verdict::Same);
        EXPECT_EQ(conn().scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
        conn().exec(u"insert into goods_fts (goods_fts) values ('integrity-check')"_s);
        for (const QString& spno : {u"A001"_s, u"B002"_s}) {
            QString found;
            EXPECT_EQ(FindGoods(conn(), spno, found), 1);
            EXPECT_EQ(found, spno);
        }
        expectUsable();
    }
}

// An archive's database whose only damage is in its indexes is taken: indexes
// are derived from their tables and are made again from them. Rows that break
// the table's own rules, a damaged page (of an index too), and a unique index
// that cannot be made again because its table holds a key twice, are refused
// as damaged, alone or beside an index's damage, and nothing live changes.
TEST_F(HostileArchives, DamagedIndexesAreMadeAgainButDamagedRowsAreRefused)
{
    conn().exec(u"update goods set barcode = '6901' where spno = 'A001'"_s);
    const SchemaEdit typeIndexHoldsNothing{u"ix_goods_typeno"_s, u"(typeno)"_s, u"(typeno) where 0"_s};
    const SchemaEdit barcodesHoldNothing{u"ux_goods_barcode"_s,
                                         u"where barcode is not null and barcode <> ''"_s, u"where 0"_s};
    const SchemaEdit codeMayBeNull{u"goods"_s, u"spno      text not null"_s, u"spno      text"_s};
    const SchemaEdit longerNames{u"goods"_s, u"length(spname) <= 60)"_s, u"length(spname) <= 600)"_s};
    const QString addB002 =
        u"insert into goods (spno, spname, spmodal, typeno, barcode) "
        "values ('B002', '长裤', 'B002', 'T1', '6902')"_s;
    const struct {
        const char* name;
        QList<SchemaEdit> edits;
        QStringList statements;
        QStringList faults;  // what the engine's check of the file finds
        bool taken;
    } cases[] = {
        {"an index missing an entry",
         {typeIndexHoldsNothing},
         {addB002},
         {u"row 2 missing from index ix_goods_typeno"_s, u"wrong # of entries in index ix_goods_typeno"_s},
         true},
        {"an index holding an entry its table lost",
         {typeIndexHoldsNothing},
         {u"delete from goods where spno = 'A001'"_s},
         {u"wrong # of entries in index ix_goods_typeno"_s},
         true},
        {"a unique index missing an entry",
         {barcodesHoldNothing},
         {addB002},
         {u"row 2 missing from index ux_goods_barcode"_s, u"wrong # of entries in index ux_goods_barcode"_s},
         true},
        {"a unique index's key twice in its table",
         {barcodesHoldNothing},
         {u"insert into goods (spno, spname, barcode) values ('B002', '长裤', '6901')"_s},
         {u"row 2 missing from index ux_goods_barcode"_s, u"wrong # of entries in index ux_goods_barcode"_s},
         false},
        {"a code null where the table does not take one",
         {codeMayBeNull},
         {u"insert into goods (spname) values ('长裤')"_s},
         {u"NULL value in goods.spno"_s},
         false},
        {"a name longer than the table takes",
         {longerNames},
         {u"insert into goods (spno, spname) values ('B002', '长裤' || hex(zeroblob(40)))"_s},
         {u"CHECK constraint failed in goods"_s},
         false},
        {"a row the table refuses beside an index missing an entry",
         {typeIndexHoldsNothing, codeMayBeNull},
         {addB002, u"insert into goods (spname) values ('长裤')"_s},
         {u"row 2 missing from index ix_goods_typeno"_s, u"NULL value in goods.spno"_s,
          u"row 3 missing from index ix_goods_typeno"_s, u"wrong # of entries in index ix_goods_typeno"_s},
         false},
    };
    // The goods as the table holds them, read without an index.
    const QString goodsRows =
        u"select group_concat(coalesce(spno, '-') || ' ' || coalesce(typeno, '-'), ',') "
        "from (select * from goods not indexed order by rowid)"_s;
    int taken = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = out.filePath(u"damaged.mdb"_s);
        writeBytes(path, databaseBytes());
        writeUnderEditedSchema(path, c.edits, c.statements);
        QString written;
        {
            Connection damaged;
            damaged.open(path);
            EXPECT_EQ(integrityFaults(damaged), c.faults);
            written = damaged.scalar(goodsRows).toString();
        }
        const QString archive = archiveOf(QString::fromLatin1(c.name), readFile(path));
        if (!c.taken) {
            expectRefused(archive, u"备份文件中的数据库已损坏"_s);
            continue;
        }
        EXPECT_EQ(restoreReason(archive), u"restored"_s);
        ++taken;
        EXPECT_EQ(conn().scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
        EXPECT_EQ(conn().scalar(goodsRows).toString(), written);
        EXPECT_EQ(count(u"select count(*) from goods indexed by ix_goods_typeno where typeno = 'T1'"_s),
                  count(u"select count(*) from goods not indexed where typeno = 'T1'"_s));
        expectUsable();
        // The next case starts from the shop's data as it was.
        conn().exec(u"delete from goods"_s);
        addGoods(u"A001"_s, u"衬衫"_s);
        conn().exec(u"update goods set barcode = '6901' where spno = 'A001'"_s);
        QFile::remove(file(u"data/tarvex_old_20140305_140709.mdb"_s));
    }
    EXPECT_EQ(taken, 3);

    // A page of an index damaged: it says it holds more entries than it has.
    const QString path = out.filePath(u"damaged page.mdb"_s);
    writeBytes(path, databaseBytes());
    qint64 root = 0;
    qint64 pageSize = 0;
    {
        Connection c;
        c.open(path);
        c.exec(u"pragma journal_mode = delete"_s);
        root = c.scalar(u"select rootpage from sqlite_master where name = 'ix_goods_typeno'"_s).toLongLong();
        pageSize = c.scalar(u"pragma page_size"_s).toLongLong();
    }
    QByteArray bytes = readFile(path);
    // A leaf, the whole index on its root page; its count of entries is the
    // page header's fourth and fifth bytes.
    const qsizetype page = (root - 1) * pageSize;
    ASSERT_EQ(bytes[page], '\x0a');
    bytes[page + 4] = static_cast<char>(bytes[page + 4] + 5);
    writeBytes(path, bytes);
    {
        Connection c;
        c.open(path);
        const QStringList found = integrityFaults(c);
        ASSERT_FALSE(found.isEmpty());
        EXPECT_TRUE(found[0].contains(u"On tree page %1 cell"_s.arg(root)))
            << found.join(u'\n').toStdString();
    }
    expectRefused(archiveOf(u"damaged page"_s, readFile(path)), u"备份文件中的数据库已损坏"_s);
}

// Another workstation holds the write lock: the restore says so, in Chinese,
// once the connection's usual wait is over, and changes nothing.
TEST_F(HostileArchives, BusyDatabaseIsRefusedWithinTheUsualWait)
{
    const QString archive = archiveOf(u"good"_s, databaseBytes());
    addGoods(u"B002"_s, u"长裤"_s);
    conn().exec(u"pragma busy_timeout = 300"_s);
    Connection other;
    other.open(conn().path());
    other.exec(u"begin immediate"_s);
    const QString before = contents();
    EXPECT_EQ(restoreReason(archive), u"数据库正忙（其他电脑正在保存），请稍后再试"_s);
    EXPECT_EQ(dataFolders(), QStringList());
    other.exec(u"rollback"_s);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(restoreReason(archive), u"restored"_s);
    EXPECT_EQ(count(u"select count(*) from goods where spno = 'B002'"_s), 0);
}

// A backup and a restore killed on the way leave their work folders; the next
// backup or restore removes them, but neither the work of one still running
// nor anything else in the folders.
TEST_F(HostileArchives, WhatAKilledBackupOrRestoreLeftIsRemovedByTheNext)
{
    addBulk(6000);
    const QString archive = out.filePath(u"good.bak"_s);
    BackupDatabase(conn(), archive);
    const QString backups = out.filePath(u"backups"_s);
    ASSERT_TRUE(QDir().mkpath(backups));
    // Files of the user's beside them, named alike.
    writeFile(u"data/tarvex_restore_notes.txt"_s, "x");
    ASSERT_TRUE(QDir().mkpath(file(u"data/tarvex_restore_mydata"_s)));
    writeFile(u"data/tarvex_restore_mydata/lock"_s, "");

    const struct {
        const char* what;
        QString folder;  // where its work folder is
        QString stem;
    } runs[] = {
        {"restore", file(u"data"_s), u"tarvex_restore_"_s},
        {"backup", backups, u"tarvex_backup_"_s},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        const QString target = QString::fromLatin1(r.what) == u"backup"_s
                                   ? QDir(backups).filePath(u"jxc_ls_20140305_140709.bak"_s)
                                   : archive;
        const auto workFolders = [&r] {
            QStringList found = QDir(r.folder).entryList({r.stem + u"??????"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
            found.removeAll(u"tarvex_restore_mydata"_s);
            return found;
        };
        // One still running, and one killed on the way.
        auto running = Worker::startStalling(conn().path(), QString::fromLatin1(r.what), target);
        ASSERT_TRUE(Worker::waitReady(*running));
        ASSERT_TRUE(Worker::waitWorking(*running));
        const QStringList runningFolder = workFolders();
        ASSERT_EQ(runningFolder.size(), 1);
        auto killed = Worker::startStalling(conn().path(), QString::fromLatin1(r.what), target);
        ASSERT_TRUE(Worker::waitReady(*killed));
        ASSERT_TRUE(Worker::waitWorking(*killed));
        killed->kill();
        killed->waitForFinished();
        QStringList left = workFolders();
        ASSERT_EQ(left.size(), 2);
        left.removeAll(runningFolder[0]);
        // Its lock and the part of the archive or database it had written.
        EXPECT_EQ(QDir(QDir(r.folder).filePath(left[0])).entryList(QDir::Files).size(), 2);

        if (QString::fromLatin1(r.what) == u"backup"_s) {
            BackupDatabase(conn(), QDir(backups).filePath(u"next.bak"_s));
        } else {
            EXPECT_EQ(restoreReason(archive), u"restored"_s);
        }
        EXPECT_EQ(workFolders(), runningFolder);
        running->kill();
        running->waitForFinished();
    }
    EXPECT_TRUE(QFileInfo::exists(file(u"data/tarvex_restore_notes.txt"_s)));
    EXPECT_TRUE(QFileInfo::exists(file(u"data/tarvex_restore_mydata/lock"_s)));
    EXPECT_FALSE(QFileInfo::exists(QDir(backups).filePath(u"jxc_ls_20140305_140709.bak"_s)));

    // Start-up removes what the running ones left once they were killed too.
    RemoveAbandonedArchiveWork(file(u"data"_s));
    RemoveAbandonedArchiveWork(backups);
    EXPECT_EQ(QDir(file(u"data"_s)).entryList({u"tarvex_restore_??????"_s}, QDir::Dirs),
              QStringList{u"tarvex_restore_mydata"_s});
    EXPECT_EQ(QDir(backups).entryList({u"tarvex_backup_??????"_s}, QDir::Dirs), QStringList());
    expectUsable();
}

TEST_F(HostileArchives, LooseFilesOfEarlierReleasesGoOnceNothingWritesThem)
{
    const QString backups = out.filePath(u"backups"_s);
    ASSERT_TRUE(QDir().mkpath(backups));
    const QDateTime hoursAgo = QDateTime::currentDateTime().addSecs(-3 * 60 * 60);
    const struct {
        QString path;
        bool old;       // untouched for hours
        bool removed;
    } files[] = {
        {file(u"data/tarvex_restore_a1B2c3.tmp"_s), true, true},
        {file(u"data/tarvex_restore_a1B2c3.tmp-wal"_s), true, true},
        {file(u"data/tarvex_restore_a1B2c3.tmp-shm"_s), true, true},
        {file(u"data/tarvex_snapshot_Zz9yY8.tmp"_s), true, true},
        {QDir(backups).filePath(u"jxc_ls_20261101_093000.bak.Qw3Er4"_s), true, true},
        // Still being written by an earlier release at another workstation.
        {file(u"data/tarvex_restore_d4E5f6.tmp"_s), false, false},
        {QDir(backups).filePath(u"jxc_ls_20261101_093000.bak.Ty5Ui6"_s), false, false},
        // The user's own files, named alike.
        {file(u"data/tarvex_restore_notes.tmp"_s), true, false},
        {file(u"data/tarvex_restore_a1B2c3.tmp.txt"_s), true, false},
        {QDir(backups).filePath(u"jxc_ls_20261101_093000.bak"_s), true, false},
        {QDir(backups).filePath(u"jxc_ls_20261101_093000.bak.old"_s), true, false},
        {QDir(backups).filePath(u"my_jxc_ls_20261101_093000.bak.Qw3Er4"_s), true, false},
    };
    for (const auto& f : files) {
        writeBytes(f.path, "x");
        if (f.old) {
            QFile touched(f.path);
            ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
            ASSERT_TRUE(touched.setFileTime(hoursAgo, QFileDevice::FileModificationTime));
        }
    }
    // Start-up looks in the data folder, a backup in its own folder too.
    RemoveAbandonedArchiveWork(file(u"data"_s));
    BackupDatabase(conn(), QDir(backups).filePath(u"next.bak"_s));
    for (const auto& f : files) {
        EXPECT_EQ(QFileInfo::exists(f.path), !f.removed) << qPrintable(f.path);
    }
    expectUsable();
}
