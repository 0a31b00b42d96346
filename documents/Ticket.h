#pragma once

// The retail receipt: a block of plain text lines laid out for the width of the
// receipt printer, counted in GBK bytes (an ASCII character 1, a Chinese one 2).
// This unit only lays the text out; printing and the preview live in
// documents/ui/TicketPrint.h.

#include "core/GbkLines.h"
#include "core/TicketSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class RecordSet;

// The bill's master row (djm). Only psn_dj, djdate, skje and zlje are printed;
// the rest rides along so a caller can hand over the whole row as it stands.
struct TicketMaster {
    QString djno;        // bill number
    QDateTime djdate;    // when the bill was started
    QString psn_dj;      // operator name
    QString membercode;  // member card, empty without a member
    double hjje = 0;     // total of the lines
    double skje = 0;     // all that was tendered
    double zlje = 0;     // change
};

// One bill line (djd). Printed: the goods name, price, quantity and amount.
struct TicketLine {
    QString spno;
    QString spname;     // the goods name (_spname of the sale screen)
    double sl = 0;      // quantity
    double price1 = 0;  // list price
    double zkd = 1;     // discount rate
    double price = 0;   // unit price
    double je = 0;      // amount
    QString opertype;   // "销售", "赠送", "退货"
};

// One payment (djsk, or a row of the checkout's paid list). Printed: name and amount.
struct TicketPayment {
    QString skno;
    QString skname;
    double skje = 0;
    QString mm;  // "找零" on a change row
};

// Everything one receipt is made from. qtyText and amtText are the bill's total
// quantity and amount exactly as the caller's grid footer shows them.
struct TicketBill {
    TicketMaster master;
    QList<TicketLine> lines;
    QList<TicketPayment> payments;
    QString qtyText;
    QString amtText;
};

// Column widths in bytes; the goods name takes what is left of the width.
inline constexpr int kTicketAmountWidth = 8;
inline constexpr int kTicketQtyWidth = 4;
inline constexpr int kTicketPriceWidth = 7;
inline constexpr int kTicketFixedColumns = kTicketAmountWidth + kTicketQtyWidth + kTicketPriceWidth;

// Lays the receipt out for a width of W characters (bytes). Pure: reads nothing
// but its arguments.
QStringList BuildTicket(int W, const TicketBill& bill, const TicketTexts& texts,
                        const TicketSettings& settings);

// The lines joined with "\n", as the preview and the printer take them.
QString TicketText(const QStringList& lines);

// A quantity as its field's plain text: whole numbers without decimals, others
// without trailing zeros (1, -2, 1.5).
QString TicketQtyText(double sl);

// Pieces of a bill from record sets (the sale screen's qryM/qryD, the receipt
// look-up's bill, lines and djsk rows). None of them moves a record set.
// The master's current row: djno, djdate, psn_dj, membercode, hjje, skje, zlje
// (each where the record set has it).
TicketMaster TicketMasterFromRecord(const RecordSet& master);
// Every row in order; the name from _spname, or spname where there is no _spname.
QList<TicketLine> TicketLinesFromRecordSet(const RecordSet& lines);
// Every row in order: skno, skname, skje, mm.
QList<TicketPayment> TicketPaymentsFromRecordSet(const RecordSet& payments);
// The three above together with the footer texts.
TicketBill TicketBillFromRecordSets(const RecordSet& master, const RecordSet& lines,
                                    const RecordSet& payments, const QString& qtyText,
                                    const QString& amtText);
