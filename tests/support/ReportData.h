#pragma once

#include "Fixtures.h"
#include "widgets/Seams.h"

#include <QDate>
#include <QString>

class ReportPage;

// Answers every save dialog with one file name.
class SaveAsChooser : public FileChooser {
public:
    explicit SaveAsChooser(QString path) : m_path(std::move(path)) {}
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return m_path; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }

private:
    QString m_path;
};

// A shop with a small history for the query and report tests. The day `kDay`
// (2026-03-15) holds retail bills at 00:00:05 and 23:59:58 (operator "admin"),
// the day before one at 23:59:59; categories 01 > 0101, 0102, 02 and the
// look-alike codes A_ > A_01 and AB > AB01; purchase receipts from suppliers
// S1 and S2 in the ten days up to kDay, with a red reversal, a voided receipt
// and one on the day after.
class ReportDataTest : public LoggedInTest {
protected:
    static QDate day() { return QDate(2026, 3, 15); }
    static QString at(int dayOffset, const QString& time);

    void addGoods(const QString& spno, const QString& name, const QString& typeno, const QString& brandno);
    void addBill(qint64 pid, const QString& djtype, const QString& djno, const QString& djdate,
                 const QString& psn = QStringLiteral("admin"), const QString& member = QString(),
                 const QString& seller = QString(), double hjje = 0);
    void addLine(qint64 pid, int xh, const QString& spno, double sl, double price, double je,
                 const QString& opertype = QStringLiteral("销售"), const QVariant& cbje = QVariant());
    void addPayment(qint64 pid, int xh, const QString& skno, const QString& skname, double skje,
                    const QString& mm = QString());
    void addBala(const QString& spno, const QVariant& qcsl, const QVariant& grsl, const QVariant& pdsl,
                 const QVariant& lssl, const QVariant& xssl = QVariant());

    // The categories, brands, suppliers and goods G1 (0101, B1), G2 (0102, B2),
    // G3 (02, B1), G4 (AB01) and G5 (A_01).
    void addMasterData();
    // Bills 1 to 5 with their lines and payments (see the .cpp).
    void addRetailBills();
    // Receipts 20 to 25.
    void addReceipts();

    // What the page's "打印" puts on paper, as text (printed to a PDF).
    QString printText(ReportPage& page);
};
