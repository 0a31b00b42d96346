#pragma once

#include <QString>

class Connection;

// Fills a delivered database with realistic volumes for the benchmarks: goods as
// styles x colours x sizes, categories, brands, suppliers, operators, members,
// and documents with their payments spread over months.
struct GeneratorSizes {
    int styles = 2500;   // x 10 colours x 8 sizes = 200,000 goods
    int colours = 10;
    int sizes = 8;
    int members = 20000;
    int months = 12;
    int receiptsPerMonth = 60;   // purchase receipts, 20 lines each
    int salesPerDay = 80;        // retail bills, 3 lines each
};

namespace Generator {

// Creates (or reuses, when it exists and was made with the same sizes) a
// database file under the system's temporary folder and returns its path.
QString ensureDatabase(const GeneratorSizes& sizes = GeneratorSizes());

void fill(Connection& conn, const GeneratorSizes& sizes);

// Gives the documents what a shop costing by first in first out or by batch
// has: receipt lines their inprice and a batch code ("101" + number + "-" +
// line), bala rows their opening batch ("000" + code), and each sale line the
// batch of its goods' first receipt line. In one transaction.
void addBatchCodes(Connection& conn);

// A writable copy of the default generated database at path (benchmarks that
// write must never change the generated file). False when it cannot be made.
bool copyDatabase(const QString& path);
// The name of a file beside a database, its name ending in suffix ("_dj"
// gives ..._dj.mdb).
QString besideDatabase(const QString& source, const QString& suffix);
// Removes a database file and its journal files.
void removeWithJournal(const QString& path);
// A new writable copy of a database beside it, named by besideDatabase; an
// earlier copy of that name and its journal files go first. Throws when the
// copy cannot be made.
QString freshCopy(const QString& source, const QString& suffix);
// The same of the default generated database.
QString freshCopy(const QString& suffix);

// Categories form a tree of 5 top codes ("01".."05") with 4 leaves each
// ("0101".."0504"); goods of style st are filed under leaf st % 20 and brand
// st % 10. Receipts come from 8 suppliers; bills are made by 4 operators, every
// fourth retail bill paid by card with its change as a negative cash row.
QString leafType(int leaf);
QString brandCode(int brand);
QString sellerCode(int seller);

// A style number, colour and size code as the generator makes them.
QString styleCode(int style);
QString goodsCode(int style, int colour, int size);
QString barcodeOf(int style, int colour, int size);

}  // namespace Generator
