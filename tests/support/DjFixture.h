#pragma once

#include "documents/DjDocument.h"

#include "support/Fixtures.h"

#include <QStringList>

#include <memory>

// A logged-in database with goods A01 (12.5), A02 (20), B01 (0.333), supplier
// S01 and the rows the stock documents read, and readers that show tables as
// text for comparisons.
class DjFixture : public LoggedInTest {
protected:
    void SetUp() override;

    std::unique_ptr<DjDocument> makeReceipt();
    std::unique_ptr<DjDocument> makeCount();

    // Every row of the statement, its columns joined by "|" (Null as "").
    QStringList rows(const QString& sql);
    QString scalarText(const QString& sql);
    // djm, djd, bala and djparams, every row, prefixed by the table name.
    QStringList snapshot();
};
