#pragma once

#include <QString>
#include <QStringList>

class Connection;

namespace DbSetup {

// The schema and configuration scripts the delivered database is made from.
QString schemaScript();
QString configScript();

// The statements of a script: comment lines dropped, split at ";" that ends a
// line, each trimmed.
QStringList statementsOf(const QString& script);

// Runs a script of statements separated by ";" at line ends.
void runScript(Connection& conn, const QString& script);

// The objects of the schema that databases delivered before lack: the kept
// positions of the month-end (tables kjqyem and kjqyed) and the triggers
// kjqye_djm_bi/bu/bd and kjqye_djd_bi/bu/bp/bd that keep them current.
QStringList schemaAdditions();

// Whether every addition is in the database exactly as the schema makes it.
bool hasSchemaAdditions(Connection& conn);

// Drops every addition there is (in the caller's transaction, when one is
// open): for deleting all documents at once, which the triggers would turn
// into a row-by-row delete. ensureSchemaAdditions makes them again, empty.
void dropSchemaAdditions(Connection& conn);

// When any addition is missing or differs from the schema, drops every one
// there is and makes them all again, empty, from the statements of the schema
// script, in one transaction (the caller's, when one is open): positions kept
// while part of them was missing may be stale. Does nothing, and writes
// nothing, when all are present.
void ensureSchemaAdditions(Connection& conn);

// Makes a new delivered database at `path` (its folder is created). Refuses to
// touch an existing file. The file appears only once it is complete.
void createDatabase(const QString& path);

}  // namespace DbSetup
