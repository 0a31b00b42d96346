/*
 * Fills the report test database by inserting master data, retail bills and purchase receipts
 * straight into the tables, and prints a report page to a PDF to read its text back. Every djdate
 * is built by at() from an offset to day(), so each bill sits at a known distance from the
 * period's edges. addMasterData supplies the goods that the bills' lines name, all but GX.
 */
#include "ReportData.h"

#include "PdfPrinter.h"
#include "core/DateTimeText.h"
#include "widgets/PrintSeam.h"
#include "widgets/ReportPage.h"

using namespace Qt::StringLiterals;

QString ReportDataTest::at(int dayOffset, const QString& time)
{
    // Example: at(-1, "23:59:59") gives the day before day() as yyyy-MM-dd, then a space and
    // 23:59:59.
    return day().addDays(dayOffset).toString(u"yyyy-MM-dd"_s) + u' ' + time;
}

void ReportDataTest::addGoods(const QString& spno, const QString& name, const QString& typeno,
                              const QString& brandno)
{
    // Every goods row gets colour 01, size M and unit 件, and its model is K- plus the code, so G1
    // has model K-G1.
    conn().exec(u"insert into goods (spno, spname, spmodal, spdw, typeno, brandno, colorno, sizeno) "
                "values (:spno, :name, :modal, '件', :typeno, :brandno, '01', 'M')"_s,
                {{u":spno"_s, spno},
                 {u":name"_s, name},
                 {u":modal"_s, u"K-"_s + spno},
                 {u":typeno"_s, typeno},
                 {u":brandno"_s, brandno}});
}

void ReportDataTest::addBill(qint64 pid, const QString& djtype, const QString& djno, const QString& djdate,
                             const QString& psn, const QString& member, const QString& seller, double hjje)
{
    // skje is bound to the same value as hjje, and zlje and score are 0, so each bill holds hjje =
    // skje - zlje as written; an empty member or seller becomes NULL, not an empty string.
    conn().exec(u"insert into djm (pid, djtype, djno, djdate, psn_dj, membercode, sellerno, hjje, skje, zlje, "
                "score) values (:pid, :djtype, :djno, :djdate, :psn, :member, :seller, :hjje, :hjje, 0, 0)"_s,
                {{u":pid"_s, pid},
                 {u":djtype"_s, djtype},
                 {u":djno"_s, djno},
                 {u":djdate"_s, djdate},
                 {u":psn"_s, psn},
                 {u":member"_s, member.isEmpty() ? QVariant() : QVariant(member)},
                 {u":seller"_s, seller.isEmpty() ? QVariant() : QVariant(seller)},
                 {u":hjje"_s, hjje}});
}

void ReportDataTest::addLine(qint64 pid, int xh, const QString& spno, double sl, double price, double je,
                             const QString& opertype, const QVariant& cbje)
{
    // price1 repeats price and the discount zkd is 1; je is stored as given, not computed from sl
    // and price.
    conn().exec(u"insert into djd (pid, xh, spno, sl, price, price1, zkd, je, opertype, cbje) "
                "values (:pid, :xh, :spno, :sl, :price, :price, 1, :je, :op, :cbje)"_s,
                {{u":pid"_s, pid},
                 {u":xh"_s, xh},
                 {u":spno"_s, spno},
                 {u":sl"_s, sl},
                 {u":price"_s, price},
                 {u":je"_s, je},
                 {u":op"_s, opertype},
                 {u":cbje"_s, cbje}});
}

void ReportDataTest::addPayment(qint64 pid, int xh, const QString& skno, const QString& skname, double skje,
                                const QString& mm)
{
    // skcode is always an empty string; mm carries a note such as 找零 on a change line.
    conn().exec(u"insert into djsk (pid, xh, skno, skname, skje, skcode, mm) "
                "values (:pid, :xh, :skno, :skname, :skje, '', :mm)"_s,
                {{u":pid"_s, pid},
                 {u":xh"_s, xh},
                 {u":skno"_s, skno},
                 {u":skname"_s, skname},
                 {u":skje"_s, skje},
                 {u":mm"_s, mm}});
}

void ReportDataTest::addBala(const QString& spno, const QVariant& qcsl, const QVariant& grsl,
                             const QVariant& pdsl, const QVariant& lssl, const QVariant& xssl)
{
    conn().exec(u"insert into bala (spno, qcsl, grsl, pdsl, lssl, xssl) "
                "values (:spno, :qcsl, :grsl, :pdsl, :lssl, :xssl)"_s,
                {{u":spno"_s, spno},
                 {u":qcsl"_s, qcsl},
                 {u":grsl"_s, grsl},
                 {u":pdsl"_s, pdsl},
                 {u":lssl"_s, lssl},
                 {u":xssl"_s, xssl}});
}

void ReportDataTest::addMasterData()
{
    // The colours and sizes come from the fixture; each goods row added below names colour 01 and
    // size M.
    addColorsAndSizes();
    // A_ and AB sit beside 01 and 02 because '_' is a single-character wildcard in SQL LIKE: a
    // prefix match written as LIKE 'A_%' would also take AB and AB01.
    conn().exec(u"insert into goodstype (typeno, typename) values ('01', '男装'), ('0101', '衬衫'), "
                "('0102', '裤子'), ('02', '女装'), ('A_', '配件'), ('A_01', '帽子'), ('AB', '鞋类'), "
                "('AB01', '运动鞋')"_s);
    conn().exec(u"insert into brand (brandno, brandname) values ('B1', '山川'), ('B2', '河流')"_s);
    conn().exec(u"insert into seller (sellerno, sellername) values ('S1', '一厂'), ('S2', '二厂')"_s);
    addGoods(u"G1"_s, u"长袖衬衫"_s, u"0101"_s, u"B1"_s);
    addGoods(u"G2"_s, u"休闲裤"_s, u"0102"_s, u"B2"_s);
    addGoods(u"G3"_s, u"连衣裙"_s, u"02"_s, u"B1"_s);
    addGoods(u"G4"_s, u"跑鞋"_s, u"AB01"_s, u"B2"_s);
    addGoods(u"G5"_s, u"棒球帽"_s, u"A_01"_s, u"B2"_s);
}

void ReportDataTest::addRetailBills()
{
    // The day before, one second before the period starts.
    addBill(1, u"203"_s, u"LS0001"_s, at(-1, u"23:59:59"_s), u"admin"_s, {}, {}, 10);
    // As text, its djdate sorts just below 00:00:00 of day().
    addLine(1, 1, u"G3"_s, 1, 10, 10);
    addPayment(1, 1, u"CASH"_s, u"现金"_s, 10);
    // Bill A: paid by card with change in cash.
    addBill(2, u"203"_s, u"LS0002"_s, at(0, u"00:00:05"_s), u"admin"_s, {}, {}, 100);
    addLine(2, 1, u"G1"_s, 3, 100, 300);
    addLine(2, 2, u"G2"_s, 1, 50, 50);
    // The payments net to the due: 120 by card plus -20 of change in cash gives 100, the bill's
    // hjje.
    addPayment(2, 1, u"BANK"_s, u"银行卡"_s, 120);
    addPayment(2, 2, u"CASH"_s, u"现金"_s, -20, u"找零"_s);
    // Bill B, a member's: a return, a gift, goods of the look-alike categories
    // and of a goods row that no longer exists; lines stored out of order.
    addBill(3, u"203"_s, u"LS0003"_s, at(0, u"23:59:58"_s), u"admin"_s, u"M001"_s, {}, 50);
    addLine(3, 3, u"G4"_s, 1, 10, 10);
    addLine(3, 1, u"G1"_s, -1, 100, -100, u"退货"_s);
    addLine(3, 2, u"G1"_s, 1, 0, 0, u"赠送"_s);
    addLine(3, 4, u"G5"_s, 1, 20, 20);
    // GX has no goods row, so a join to goods finds nothing for this line.
    addLine(3, 5, u"GX"_s, 1, 30, 30);
    addPayment(3, 1, u"CASH"_s, u"现金"_s, 50);
    // Two bills of another operator at the same time, the later id stored first.
    addBill(5, u"203"_s, u"LS0005"_s, at(0, u"12:00:00"_s), u"张三"_s, {}, {}, 0);
    addBill(4, u"203"_s, u"LS0004"_s, at(0, u"12:00:00"_s), u"张三"_s, {}, {}, 0);
    // Not a retail bill.
    addBill(6, u"101"_s, u"JH0006"_s, at(0, u"10:00:00"_s), u"admin"_s);
}

void ReportDataTest::addReceipts()
{
    addBill(20, u"101"_s, u"JH0020"_s, at(-5, u"00:00:00"_s), u"admin"_s, {}, u"S1"_s);
    addLine(20, 1, u"G1"_s, 10, 10, 100);
    // 9 × 0.2972 = 2.6748, while je is stored as 2.675, so an amount derived from price and
    // quantity differs from the stored one in the fourth decimal.
    addLine(20, 2, u"G3"_s, 9, 0.2972, 2.675);
    // A receipt and its red reversal.
    addBill(21, u"101"_s, u"JH0021"_s, at(-4, u"00:00:00"_s), u"admin"_s, {}, u"S1"_s);
    addLine(21, 1, u"G2"_s, 5, 20, 100);
    addBill(22, u"101"_s, u"JH0022"_s, at(-3, u"00:00:00"_s), u"admin"_s, {}, u"S1"_s);
    // The reversal's line negates bill 21's: -5 × 20 = -100, so the two net to zero for G2.
    addLine(22, 1, u"G2"_s, -5, 20, -100);
    // Voided: moved to the second tables.
    conn().exec(u"insert into djm2 (pid, djtype, djno, djdate, sellerno, psn_dj) "
                "values (23, '101', 'JH0023', :d, 'S1', 'admin')"_s,
                {{u":d"_s, at(-2, u"00:00:00"_s)}});
    // Bill 23 exists only in djm2 and djd2, with no amount and no payments, so a query over djm
    // alone never sees it.
    conn().exec(u"insert into djd2 (pid, xh, spno, sl, price, je) values (23, 1, 'G1', 100, 10, 1000)"_s);
    // On the last day of the period, from the other supplier.
    addBill(24, u"101"_s, u"JH0024"_s, at(0, u"00:00:00"_s), u"admin"_s, {}, u"S2"_s);
    addLine(24, 1, u"G5"_s, 1, 20, 20);
    // The day after the period.
    addBill(25, u"101"_s, u"JH0025"_s, at(1, u"00:00:00"_s), u"admin"_s, {}, u"S1"_s);
    addLine(25, 1, u"G1"_s, 50, 10, 500);
}

QString ReportDataTest::printText(ReportPage& page)
{
    const QString pdf = file(u"page.pdf"_s);
    PdfPrintSeam seam(pdf);
    // The seam is set only around the click and removed before returning, because it lives on this
    // function's stack.
    setPrintSeam(&seam);
    page.btnPrintClick();
    setPrintSeam(nullptr);
    EXPECT_EQ(seam.previews(), 1);
    return pdfText(pdf);
}
