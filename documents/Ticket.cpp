/*
 * Lays out the retail receipt as a list of text lines and builds that layout's input from record
 * sets. The *FromRecord* functions copy master, line and payment fields into plain structs through
 * field(), so an absent column gives an empty text or a default number rather than an error.
 * TicketBillFromRecordSets puts them together with the caller's total texts. BuildTicket then
 * reads only its arguments and pads the header, columns and totals to the width W; TicketText
 * joins the result with newlines.
 */
#include "Ticket.h"

#include "core/DateTimeText.h"
#include "core/DbError.h"
#include "core/MyFun.h"
#include "core/RecordSet.h"


#include <cmath>
#include <optional>

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kCentre = 2;

const QChar kBlank = QLatin1Char(' ');
const QChar kRule = QLatin1Char('=');

// Header and footer: empty lines stay empty, the others are centred.
void addCentredBlock(QStringList& out, const QStringList& block, int W)
{
    for (const QString& line : block) {
        out << (line.isEmpty() ? QString() : PadText(line, kBlank, W, kCentre));
    }
}

// Two texts side by side when they fit the width together, else one per line.
void addPair(QStringList& out, const QString& a, const QString& b, int W)
{
    const QString joined = a + kBlank + b;
    // GbkLength counts bytes: with W=32, "数量:3" (6) plus one blank plus "金额:12.50" (10) makes 17,
    // so both stay on one line.
    if (GbkLength(joined) > W) {
        out << a << b;
    } else {
        out << joined;
    }
}

// The three right-aligned figure columns take 7+4+8 = 19 bytes together, which is exactly what
// kTicketFixedColumns subtracts from W for the name.
QString priceQtyAmount(const TicketLine& line)
{
    return PadText(FloatToFixed(line.price, 2), kBlank, kTicketPriceWidth, kRight) +
           PadText(TicketQtyText(line.sl), kBlank, kTicketQtyWidth, kRight) +
           PadText(FloatToFixed(line.je, 2), kBlank, kTicketAmountWidth, kRight);
}

// A field of the record set, calculated ones included; nullopt when the record
// set has no such field (a payments list without a note, lines without zkd).
std::optional<QVariant> field(const RecordSet& rs, int row, const char* name)
{
    try {
        // A DbError from the read counts as the field being absent.
        return rs.valueAt(row, QString::fromLatin1(name));
    } catch (const DbError&) {
        return std::nullopt;
    }
}

QString textAt(const RecordSet& rs, int row, const char* name)
{
    const auto v = field(rs, row, name);
    // An absent field reads as the empty text.
    return v ? VarToStrDef(*v) : QString();
}

double floatAt(const RecordSet& rs, int row, const char* name, double missing = 0.0)
{
    const auto v = field(rs, row, name);
    // `missing` is returned only when the field is absent; a present field always goes through
    // VarToFloatDef.
    return v ? VarToFloatDef(*v) : missing;
}

}  // namespace

QStringList BuildTicket(int W, const TicketBill& bill, const TicketTexts& texts,
                        const TicketSettings& settings)
{
    QStringList out;
    // With W=32 the name column is 32-19 = 13 bytes. The title row and every goods line use this
    // same split, so the figures line up under their titles.
    const int nameWidth = W - kTicketFixedColumns;

    addCentredBlock(out, texts.header, W);

    out << PadText(QStringLiteral("操作员:") + bill.master.psn_dj, kBlank, W, kLeft);
    out << PadText(QStringLiteral("日期:") + DateTimeText::fromDateTime(bill.master.djdate), kBlank, W,
                   kLeft);
    out << QString();

    // When Temp is "1", each goods name gets a full-width line of its own. Its figures follow on
    // the next line, indented by nameWidth blanks so they keep under their titles.
    const bool twoLines = settings.Temp == QStringLiteral("1");

    out << PadText(QStringLiteral("商品"), kBlank, nameWidth, kCentre) +
               PadText(QStringLiteral("单价"), kBlank, kTicketPriceWidth, kCentre) +
               PadText(QStringLiteral("数量"), kBlank, kTicketQtyWidth, kCentre) +
               PadText(QStringLiteral("金额"), kBlank, kTicketAmountWidth, kCentre);
    out << RepeatChar(kRule, W);

    for (const TicketLine& line : bill.lines) {
        if (twoLines) {
            out << PadText(line.spname, kBlank, W, kLeft);
            out << RepeatChar(kBlank, nameWidth) + priceQtyAmount(line);
        } else {
            out << PadText(line.spname, kBlank, nameWidth, kLeft) + priceQtyAmount(line);
        }
    }

    // Section titles are centred with '=' as the fill, so each reads as a rule with the title
    // inside it.
    out << PadText(QStringLiteral("合计"), kRule, W, kCentre);
    addPair(out, QStringLiteral("数量:") + bill.qtyText, QStringLiteral("金额:") + bill.amtText, W);

    out << PadText(QStringLiteral("收款列表"), kRule, W, kCentre);
    for (const TicketPayment& pay : bill.payments) {
        // Payment rows are neither padded nor wrapped to W.
        out << pay.skname + QLatin1Char(':') + FloatToFixed(pay.skje, 2);
    }

    out << RepeatChar(kRule, W);
    addPair(out, QStringLiteral("收款:") + FloatToFixed(bill.master.skje, 2),
            QStringLiteral("找零:") + FloatToFixed(bill.master.zlje, 2), W);

    addCentredBlock(out, texts.footer, W);
    return out;
}

QString TicketText(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

QString TicketQtyText(double sl)
{
    // Whole values under 1e15 print through qint64, and the bound keeps the cast in range: 3.0
    // gives "3". A value like 1.5 falls to the 'g' form with up to 15 significant digits, and so
    // do infinities and NaN.
    if (std::floor(sl) == sl && std::abs(sl) < 1e15) {
        return QString::number(static_cast<qint64>(sl));
    }
    return QString::number(sl, 'g', 15);
}

TicketMaster TicketMasterFromRecord(const RecordSet& master)
{
    TicketMaster t;
    // Only the record set's current row is read.
    const int m = master.recNo();
    t.djno = textAt(master, m, "djno");
    // djdate is converted only when the field exists; otherwise the default QDateTime stays.
    if (const auto d = field(master, m, "djdate")) {
        t.djdate = DateTimeText::toDateTime(*d);
    }
    t.psn_dj = textAt(master, m, "psn_dj");
    t.membercode = textAt(master, m, "membercode");
    t.hjje = floatAt(master, m, "hjje");
    t.skje = floatAt(master, m, "skje");
    t.zlje = floatAt(master, m, "zlje");
    return t;
}

QList<TicketLine> TicketLinesFromRecordSet(const RecordSet& lines)
{
    QList<TicketLine> out;
    // Decided once for all rows by probing row -1. When reading _spname throws DbError, the plain
    // spname column is used instead.
    const char* nameField = field(lines, -1, "_spname") ? "_spname" : "spname";
    lines.forEachRow([&](int row) {
        TicketLine l;
        l.spno = textAt(lines, row, "spno");
        l.spname = textAt(lines, row, nameField);
        l.sl = floatAt(lines, row, "sl");
        l.price1 = floatAt(lines, row, "price1");
        // An absent zkd means no discount, so its default is 1.0 rather than 0.
        l.zkd = floatAt(lines, row, "zkd", 1.0);
        l.price = floatAt(lines, row, "price");
        l.je = floatAt(lines, row, "je");
        l.opertype = textAt(lines, row, "opertype");
        out << l;
    });
    return out;
}

QList<TicketPayment> TicketPaymentsFromRecordSet(const RecordSet& payments)
{
    QList<TicketPayment> out;
    payments.forEachRow([&](int row) {
        TicketPayment p;
        p.skno = textAt(payments, row, "skno");
        p.skname = textAt(payments, row, "skname");
        p.skje = floatAt(payments, row, "skje");
        p.mm = textAt(payments, row, "mm");
        out << p;
    });
    return out;
}

TicketBill TicketBillFromRecordSets(const RecordSet& master, const RecordSet& lines,
                                    const RecordSet& payments, const QString& qtyText, const QString& amtText)
{
    TicketBill bill;
    bill.master = TicketMasterFromRecord(master);
    bill.lines = TicketLinesFromRecordSet(lines);
    bill.payments = TicketPaymentsFromRecordSet(payments);
    bill.qtyText = qtyText;
    bill.amtText = amtText;
    return bill;
}
