#pragma once

#include "support/Fixtures.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Zip archives as tests build and read them.
using ArchiveEntries = QList<QPair<QString, QByteArray>>;

// The entries of a zip archive: name and bytes.
ArchiveEntries readArchive(const QString& path);
// Writes an archive of the given entries: stored, so a test can damage the
// data, or deflated as a backup writes them.
void writeArchive(const QString& path, const ArchiveEntries& entries, bool deflated = false);

// A change to the text of one object of a database's schema, as a database
// tool that writes SQLite's own table makes it: `from` replaced by `to`.
struct SchemaEdit {
    QString object;
    QString from;
    QString to;
};

// Runs the statements on the database file at `path` through a connection
// that reads its schema with the edits made, then gives the file its schema as
// it was: what they wrote, the schema's own rules would not have let through.
// Damage the program never writes, as another tool could leave it.
void writeUnderEditedSchema(const QString& path, const QList<SchemaEdit>& edits,
                            const QStringList& statements);

// What SQLite's whole check of the connection's database finds, a row each
// ("ok" alone when nothing).
QStringList integrityFaults(Connection& c);

// A logged-in database with a folder for archives, and the readers that tell
// whether a backup or restore changed anything.
class ArchiveTest : public LoggedInTest {
protected:
    void SetUp() override;

    void addGoods(const QString& spno, const QString& name);
    // Enough data (n kilobytes) for the archive and the copy to report progress on the way.
    void addBulk(int n);
    int count(const QString& sql);
    // Every row of every table, for "nothing changed".
    QString contents();
    // The connection and the scratch queries still work.
    void expectUsable();
    // A database file of the current data, after the statements (for building archives).
    QByteArray databaseBytes(const QStringList& tweaks = {});
    // The archive's one entry "tarvex.mdb" written to a file of its own.
    QString unpack(const QString& archive);
    // The files, and the folders, in data/.
    QStringList dataFiles() const;
    QStringList dataFolders() const;

    QTemporaryDir out;  // where archives go
    int m_copies = 0;
};
