#pragma once

#include <QString>

class Connection;

namespace DbSetup {

// The schema and configuration scripts the delivered database is made from.
QString schemaScript();
QString configScript();

// Runs a script of statements separated by ";" at line ends.
void runScript(Connection& conn, const QString& script);

// Makes a new delivered database at `path` (its folder is created). Refuses to
// touch an existing file. The file appears only once it is complete.
void createDatabase(const QString& path);

}  // namespace DbSetup
