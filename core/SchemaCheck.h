#pragma once

// Whether a database file is of this program: its whole schema (every table,
// index, trigger and view) compared with the one the program's schema script
// makes, and a file made by an earlier release brought up to date. Works on a
// bare SQLite handle, so that a file from outside is looked at before anything
// of the program reads it.

#include <QString>
#include <QStringList>

struct sqlite3;

namespace SchemaCheck {

// A statement with blanks and comments left out and letter case ignored
// outside quoted texts: what two schemas are compared by.
QString normalisedSql(const QString& sql);

enum class Verdict {
    Same,     // the program's schema
    Earlier,  // an earlier release's: only objects added since are missing or older
              // (the schema additions of DbSetup among them)
    Foreign,  // anything else, a file whose texts are not in UTF-8 among them
};

struct Result {
    Verdict verdict = Verdict::Foreign;
    // Earlier: the objects bringUpToDate makes or makes again, "type name" each.
    QStringList upgrades;
    // Foreign: the first difference found, for the log of a test, and in the
    // user's words.
    QString difference;
    QString reason;
};

// Statistics of SQLite's (ANALYZE) are no part of a schema: they are set
// aside, as the content of the look-up index is, whose storage tables and
// settings must be those the program makes.
Result compare(sqlite3* db);

// The names of the indexes of the program's schema, those SQLite makes for
// its tables' keys among them.
QStringList programIndexes();

// Brings a database whose verdict is Earlier or Same up to date in one
// transaction: the objects added since are made as the schema script makes
// them, SQLite's statistics are dropped, and the goods look-up index is made
// afresh from the goods without reading what it held. Refuses (DbError) a
// database of any other verdict; nothing is changed then.
void bringUpToDate(sqlite3* db);

}  // namespace SchemaCheck
