#pragma once

#include <QString>

// Where the program finds its files: the folder of the executable holds jxct.ini,
// the receipt texts, the help document and data/tarvex.mdb. Tests point it at a
// temporary folder.
namespace AppPaths {

QString programDir();              // without a trailing separator
void setProgramDir(const QString& dir);  // empty restores the executable's folder
QString filePath(const QString& name);   // programDir() + "/" + name
QString databasePath();            // programDir()/data/tarvex.mdb
QString iniPath();                 // programDir()/jxct.ini

}  // namespace AppPaths
