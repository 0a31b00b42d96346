/*
 * Builds and reads zip archives for backup and restore tests, rewrites a database file's stored
 * schema text so statements can write what the real schema would refuse, collects SQLite's
 * integrity check, and gives the ArchiveTest fixture readers of the current data. Archives go
 * through libzip: entries are read whole into memory, and written as stored or deflated.
 */
#include "ArchiveFixture.h"

#include "core/MainDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include <zip.h>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

// A file that is not a zip adds a test failure and returns no entries.
ArchiveEntries readArchive(const QString& path)
{
    ArchiveEntries out;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (za == nullptr) {
        ADD_FAILURE() << "not a zip archive: " << path.toStdString();
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        // Sized from the uncompressed size and zero filled, so a short read fails the check below.
        QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(f, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
        zip_fclose(f);
        out.append({QString::fromUtf8(st.name), bytes});
        if (i == 0) {
            // Only the first entry's method is checked, and it must be deflate.
            EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        }
    }
    // Closes the archive without writing anything back.
    zip_discard(za);
    return out;
}

void writeArchive(const QString& path, const ArchiveEntries& entries, bool deflated)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, bytes] : entries) {
        // libzip frees the copy itself (the last argument 1), and it reads the buffer only when
        // zip_close writes the archive, so the QByteArray is not handed over.
        void* copy = std::malloc(static_cast<size_t>(bytes.size()));
        std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
        zip_source_t* src = zip_source_buffer(za, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
        const zip_int64_t idx = zip_file_add(za, name.toUtf8().constData(), src, 0);
        ASSERT_GE(idx, 0);
        // Stored entries keep their bytes as they are, so a test can damage them at known offsets.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), deflated ? ZIP_CM_DEFAULT : ZIP_CM_STORE, 0);
    }
    // The archive is written here; ZIP_TRUNCATE replaced any file already at the path.
    ASSERT_EQ(zip_close(za), 0);
}

namespace {
// Every schema row as "type name sql", in rowid order, one per line, so two reads of one schema
// compare equal.
QString schemaText(Connection& c)
{
    return c
        .scalar(
            u"select group_concat(type || ' ' || name || ' ' || coalesce(sql, ''), char(10)) "
            "from (select * from sqlite_master order by rowid)"_s)
        .toString();
}

// Each edit, or its undoing, on a connection of its own: the next one reads
// the schema as the file has it then.
void editSchema(const QString& path, const QList<SchemaEdit>& edits, bool undo)
{
    // writable_schema lets the update touch SQLite's own table; undo swaps from and to.
    Connection c;
    c.open(path);
    c.exec(u"pragma writable_schema = 1"_s);
    for (const SchemaEdit& e : edits) {
        const int changed = c.exec(
            u"update sqlite_master set sql = replace(sql, :from, :to) where name = :name"_s,
            {{u":from"_s, undo ? e.to : e.from}, {u":to"_s, undo ? e.from : e.to}, {u":name"_s, e.object}});
        // Each edit must change exactly one object, the one named.
        EXPECT_EQ(changed, 1) << e.object.toStdString();
    }
    // Closed so the next connection loads the schema as this one left it.
    c.close();
}
}  // namespace

void writeUnderEditedSchema(const QString& path, const QList<SchemaEdit>& edits,
                            const QStringList& statements)
{
    QString before;
    {
        Connection c;
        c.open(path);
        before = schemaText(c);
    }
    editSchema(path, edits, false);
    {
        Connection c;
        c.open(path);
        // A new connection reads the edited schema, and the check proves the edits took effect
        // before the statements run.
        EXPECT_NE(schemaText(c), before);
        for (const QString& sql : statements) {
            c.exec(sql);
        }
    }
    editSchema(path, edits, true);
    Connection c;
    c.open(path);
    // After undoing, the schema text must equal the one read at the start.
    EXPECT_EQ(schemaText(c), before);
}

QStringList integrityFaults(Connection& c)
{
    QStringList out;
    Query q(c);
    q.exec(u"pragma integrity_check"_s);
    while (q.next()) {
        out << q.value(0).toString();
    }
    return out;
}

void ArchiveTest::SetUp()
{
    LoggedInTest::SetUp();
    // The folder for archives must exist.
    ASSERT_TRUE(out.isValid());
}

void ArchiveTest::addGoods(const QString& spno, const QString& name)
{
    // The model is set to the code as well.
    conn().exec(u"insert into goods (spno, spname, spmodal) values (:s, :n, :s)"_s, {{u":s"_s, spno}, {u":n"_s, name}});
}

void ArchiveTest::addBulk(int n)
{
    // A recursive CTE makes rows 1..n; hex of 500 random bytes is 1000 characters, so each row
    // adds about a kilobyte.
    conn().exec(u"with recursive r(i) as (select 1 union all select i+1 from r where i<:n) "
                "insert into memberadjust (membercode, admm) select 'M'||i, hex(randomblob(500)) from r"_s,
                {{u":n"_s, n}});
}

int ArchiveTest::count(const QString& sql)
{
    return conn().scalar(sql).toInt();
}

QString ArchiveTest::contents()
{
    QString all;
    Query t(conn());
    // SQLite's own tables and the goods_fts tables are left out; ordering by name makes two reads
    // comparable.
    t.exec(u"select name from sqlite_master where type='table' and name not like 'sqlite%' "
           "and name not like 'goods_fts%' order by name"_s);
    while (t.next()) {
        const QString table = t.str(u"name"_s);
        Query q(conn());
        q.exec(u"select * from "_s + table);  // names come from the schema itself
        all += table + u'\n';
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i) {
                all += q.value(i).toString() + u'|';
            }
            all += u'\n';
        }
    }
    return all;
}

void ArchiveTest::expectUsable()
{
    EXPECT_TRUE(conn().isOpen());
    // The operator row exists, the scratch query runs, and a no-op update shows the database still
    // takes writes.
    EXPECT_EQ(conn().scalar(u"select count(*) from operator where operno='001'"_s).toInt(), 1);
    dm->qryExec->exec(u"select count(*) from goods"_s);
    EXPECT_TRUE(dm->qryExec->next());
    dm->qryExec->close();
    conn().exec(u"update params set pvalue=pvalue where pcode='DW'"_s);
}

QByteArray ArchiveTest::databaseBytes(const QStringList& tweaks)
{
    // Each call writes a new numbered copy, so earlier copies stay on disk.
    const QString path = out.filePath(u"copy_%1.mdb"_s.arg(++m_copies));
    conn().exec(u"vacuum into :f"_s, {{u":f"_s, path}});
    if (!tweaks.isEmpty()) {
        Connection c;
        c.open(path);
        for (const QString& sql : tweaks) {
            c.exec(sql);
        }
        c.exec(u"pragma journal_mode=delete"_s);
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QString ArchiveTest::unpack(const QString& archive)
{
    const auto entries = readArchive(archive);
    EXPECT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.value(0).first, u"tarvex.mdb"_s);
    // The entry is written beside the archives under the archive's name with ".mdb", e.g. "b.zip"
    // becomes "b.mdb".
    const QString path = out.filePath(QFileInfo(archive).completeBaseName() + u".mdb"_s);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(entries.value(0).second);
    return path;
}

QStringList ArchiveTest::dataFiles() const
{
    // Only names, sorted, of the program folder's data directory.
    return QDir(file(u"data"_s)).entryList(QDir::Files, QDir::Name);
}

QStringList ArchiveTest::dataFolders() const
{
    return QDir(file(u"data"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}
