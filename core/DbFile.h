#pragma once

// The database handled as one file, for backup and restore: a snapshot of the
// connection's database, in memory or in a file of its own; the check that
// tells whether the restore takes a database file, run alike on an archive's
// database and on the connection's own before it is backed up; and a database
// file from outside, made the program's and copied over the connection's in one
// write transaction. Failures throw DbError, in Chinese.

#include <QString>

#include <functional>

class Connection;
struct sqlite3;

namespace DbFile {

// The pages of the connection's database as its file holds them, taken in one
// read transaction, in memory.
class Image {
public:
    // Empty when there is not memory enough for it.
    explicit Image(Connection& conn);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool isEmpty() const { return m_data == nullptr; }
    const void* data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    unsigned char* m_data = nullptr;
    qint64 m_size = 0;
};

// Copies the connection's database into the new or empty file at `path` in one
// read transaction: a consistent snapshot, whatever other workstations commit
// meanwhile. A durable copy is synced to disk; a temporary one is not.
void copyTo(Connection& conn, const QString& path, bool durable);

// Waits as long as any save does for the other workstations to finish writing;
// a database that stays busy throws.
void requireWritable(Connection& conn);

// The size in bytes of the pages of the connection's database.
int pageSize(Connection& conn);

// What the restore makes of a database file.
struct Verdict {
    enum class Kind {
        Taken,    // intact and the program's, or an earlier release's
        Damaged,  // not an intact database
        Foreign,  // another schema, encoding or page size
    };
    Kind kind = Kind::Taken;
    QString reason;      // what is wrong, in the user's words
    QString difference;  // the same for the log of a test

    bool taken() const { return kind == Kind::Taken; }
};

// The restore's check run on the connection's own database, with the page
// size a new database of the program has: whether a backup of it can be
// restored, into this database or a new one. Its pages and records are
// checked for damage, not every index against its table, which the restore
// checks too but which would hold a large shop's backup up for a minute.
Verdict checkLive(Connection& conn);

// The bytes that copying a database of `sourceBytes` over the connection's
// takes on its disk beyond what its files take now: every page written into
// the WAL, each in a frame with a header of its own, after the WAL's header;
// the WAL's index (-shm) grown for all the frames the WAL then holds; and the
// database file grown to the new size once the WAL is copied into it.
qint64 copyOverSpace(Connection& live, qint64 sourceBytes);

// A database file from outside (the one an archive holds), opened so that
// nothing of it runs, no trigger, view or function of its own, before its
// schema was found to be the program's.
class Outside {
public:
    explicit Outside(const QString& path);
    ~Outside();
    Outside(const Outside&) = delete;
    Outside& operator=(const Outside&) = delete;

    // Whether the restore takes it into a database whose pages have `pageSize`
    // bytes (SQLite copies no pages of another size into a file in WAL mode).
    // Indexes are derived from their tables: a file whose only damage is in
    // its indexes has them made again, once its schema was found to be the
    // program's, and is taken when it is then whole. Damage to anything else,
    // or a unique index its table's rows cannot make again, is Damaged.
    // Writes nothing otherwise.
    Verdict check(int pageSize);

    // Brings one the check took up to date (SchemaCheck::bringUpToDate). What
    // the program derives from the documents is made afresh rather than taken
    // from outside: the kept positions of the month-end (dropped with what they
    // kept and made again, empty, as in any older database the program opens),
    // the goods look-up index, SQLite's statistics.
    void makeProgramOwn();

    // The size in bytes of its pages.
    qint64 size();

    // Copies its pages over the connection's database in one write
    // transaction: other connections read the copy next, and a failure, or an
    // exception from `progress` (pages done of all, after each step), rolls it
    // back.
    void copyOver(Connection& live, const std::function<void(int done, int total)>& progress);

    // Whether copyOver wrote into the connection's database before it failed;
    // not when another workstation held it.
    bool wroteLive() const { return m_wroteLive; }

private:
    void open();

    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_wroteLive = false;
};

}  // namespace DbFile
