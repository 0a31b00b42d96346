#pragma once

#include <QString>
#include <QStringList>

// Reads a shop database with its own statements (none of the program's classes)
// and lists every rule that does not hold, whatever happened to the writers:
// the file is sound; every document is whole (lines, and for a retail bill
// payments that net to the due); nothing hangs without its master; ids and
// numbers are unique and the numbering rows are past the highest number used;
// the stock balance is the sum of the postings of the documents present; and
// every document and opening balance a worker logged as committed is there
// as logged.
struct StoreReport {
    QStringList faults;   // empty when every rule holds
    int documents = 0;    // masters in djm
    int held = 0;         // masters in djm3
    int logged = 0;       // committed documents named by the logs
    int recalls = 0;      // held bills the logs say were recalled as listed
    int refusedRecalls = 0;  // recalls refused because the bill was gone
    int openings = 0;     // opening balance rows the logs name
};

StoreReport CheckStore(const QString& dbPath, const QStringList& logFiles = {});

// Every row of every table (the search index's own tables left out), in key
// order, as text: two digests are equal when the stored data is.
QString StoreDigest(const QString& dbPath);
