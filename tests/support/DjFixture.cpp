/*
 * Seeds the stock-document tests with colors, sizes, three goods with purchase prices and three
 * suppliers, then builds receipt or count documents on the connection and turns query results into
 * text for comparison. snapshot uses rows for the four tables the documents write.
 */
#include "DjFixture.h"

#include "core/MainDM.h"

#include <QSqlRecord>

void DjFixture::SetUp()
{
    LoggedInTest::SetUp();
    addColorsAndSizes();
    conn().exec(QStringLiteral(
        "insert into goods (spno, barcode, spname, spmodal, spdw, colorno, sizeno, inprice) values "
        "('A01', '6900000000011', '衬衫', 'K1', '件', '01', 'M', 12.5), "
        "('A02', '6900000000028', '衬衫', 'K1', '件', '01', 'L', 20), "
        "('B01', '6900000000035', '长裤', 'K2', '条', '02', 'L', 0.333)"));
    conn().exec(
        QStringLiteral("insert into seller (sellerno, sellername, hlpcode) values ('S01', '华联服饰', 'HL'), "
                       "('S02', '华美制衣', 'HM'), ('T01', '天虹', 'TH')"));
}

std::unique_ptr<DjDocument> DjFixture::makeReceipt()
{
    // Each call builds a new document on the shared connection.
    return std::make_unique<DjDocument>(conn(), receiptConfig());
}

std::unique_ptr<DjDocument> DjFixture::makeCount()
{
    return std::make_unique<DjDocument>(conn(), countConfig());
}

QStringList DjFixture::rows(const QString& sql)
{
    QStringList out;
    Query q(conn());
    q.exec(sql);
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i) {
            cols << q.value(i).toString();
        }
        // Null values become empty strings through toString.
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

QString DjFixture::scalarText(const QString& sql)
{
    return conn().scalar(sql).toString();
}

QStringList DjFixture::snapshot()
{
    QStringList out;
    for (const char* t : {"djm", "djd", "bala", "djparams"}) {
        const QString table = QString::fromLatin1(t);
        for (const QString& r :
             rows(QStringLiteral("select * from ") + table + QStringLiteral(" order by 1, 2"))) {
            out << table + QLatin1Char(':') + r;
        }
    }
    return out;
}
