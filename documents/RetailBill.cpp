#include "RetailBill.h"

#include "DjFields.h"
#include "core/Clock.h"
#include "core/DjStore.h"
#include "core/MainDM.h"
#include "core/MyFun.h"
#include "core/NumberLimits.h"

#include <cmath>

namespace {
double r2(double v)
{
    return RoundFloat(v, 2);
}

// Amounts and quantities count as zero within 0.00001: a sum of rounded amounts
// that cancel out (10.10 + 20.20 - 30.30) is not exactly 0 in binary.
bool isZero(double v)
{
    return std::abs(v) <= 0.00001;
}

// A discount rate typed for the bill: a number from 0 to 1 (NaN is none).
void requireRate(double v)
{
    if (!(v >= 0 && v <= 1)) {
        throw Refused(QStringLiteral("折扣值必须在0-1之间"));
    }
}

// A line at that quantity and price: its price and amount must be money the
// bill can hold. Every line function asks before it changes a line, so that a
// refusal leaves the bill as it was.
void requireLineAt(double sl, double price)
{
    requireNumberLimits(NumberKind::Money, price, QStringLiteral("单价"));
    requireNumberLimits(NumberKind::Money, r2(sl * price));
}

// What a line comes to at a rate: a line repriced above its list price has a
// rate above 1, legitimately, so the rate itself is not held to 0-1; it must be
// a number, and the price and amount it gives must be money the bill can hold.
void requireLineAtRate(const RecordSet& d, double zkd, bool priced)
{
    if (!std::isfinite(zkd)) {
        throw Refused(QStringLiteral("折扣值不是有效的数值"));
    }
    if (priced) {
        requireLineAt(d.asFloat(F_SL), r2(d.asFloat(F_PRICE1) * zkd));
    }
}

// The quantity of a return line: never positive, and a plain 0 rather than -0
// (which would show as "-0").
double returnQty(double sl)
{
    return sl == 0 ? 0.0 : -std::abs(sl);
}
}  // namespace

RetailBill::RetailBill(Connection& conn, QObject* parent)
    : QObject(parent), qryM(&conn), qryD(&conn), m_conn(&conn), m_reader(conn)
{
    qryM.setSql(QStringLiteral("select * from djm where 1=0"));
    qryM.setUpdateTable(QStringLiteral("djm"), {QStringLiteral("pid")});
    qryD.setSql(QStringLiteral("select * from djd where 1=0"));
    qryD.setUpdateTable(QStringLiteral("djd"), {QStringLiteral("pid"), QStringLiteral("xh")});
    defineLines();
}

void RetailBill::defineLines()
{
    auto goodsText = [this](const char* which) {
        const QString field = QString::fromLatin1(which);
        return [this, field](const RecordSet& rs, int row) -> QVariant {
            const QString spno = rs.valueAt(row, F_SPNO).toString();
            if (spno.isEmpty()) {
                return QVariant();
            }
            const LineGoods& g = goodsOf(spno);
            if (field == QLatin1String("spname")) {
                return g.spname;
            }
            if (field == QLatin1String("spmodal")) {
                return g.spmodal;
            }
            if (field == QLatin1String("spdw")) {
                return g.spdw;
            }
            if (field == QLatin1String("colorname")) {
                return g.colorname;
            }
            if (field == QLatin1String("sizename")) {
                return g.sizename;
            }
            if (field == QLatin1String("kc")) {
                return g.kc;
            }
            return g.score;
        };
    };
    qryD.addCalcField(QStringLiteral("_spname"), goodsText("spname"));
    qryD.addCalcField(QStringLiteral("_spmodal"), goodsText("spmodal"));
    qryD.addCalcField(QStringLiteral("_spdw"), goodsText("spdw"));
    qryD.addCalcField(QStringLiteral("_colorname"), goodsText("colorname"));
    qryD.addCalcField(QStringLiteral("_sizename"), goodsText("sizename"));
    qryD.addCalcField(QStringLiteral("_kc"), goodsText("kc"), QMetaType::Double);
    qryD.addCalcField(QStringLiteral("_score"), goodsText("score"), QMetaType::Double);
    qryD.addCalcField(QStringLiteral("_je1"), [](const RecordSet& rs, int row) -> QVariant {
        if (rs.valueAt(row, F_SPNO).toString().isEmpty()) {
            return QVariant();
        }
        return r2(rs.valueAt(row, F_SL).toDouble() * rs.valueAt(row, F_PRICE1).toDouble());
    }, QMetaType::Double);
    qryD.addCalcField(QStringLiteral("_zscore"), [this](const RecordSet& rs, int row) -> QVariant {
        const QString spno = rs.valueAt(row, F_SPNO).toString();
        if (spno.isEmpty()) {
            return QVariant();
        }
        return r2(rs.valueAt(row, F_SL).toDouble() * goodsOf(spno).score);
    }, QMetaType::Double);

    qryD.onNewRecord = [this](RecordSet& rs) {
        rs.setValue(F_XH, FNextXh);
        rs.setValue(F_OPERTYPE, kSale);
    };
    qryD.beforePost = [this](RecordSet& rs) {
        if (rs.state() == RecordSet::State::Insert && !FBusy) {
            ++FNextXh;
        }
    };
    qryD.afterPost = [this](RecordSet&) {
        if (!FBusy) {
            UpdateTotals();
        }
    };
}

const LineGoods& RetailBill::goodsOf(const QString& spno) const
{
    return shownGoodsOf(m_goods, spno);
}

// ---------------------------------------------------------------- the bill

bool RetailBill::linesWithinLimits() const
{
    const RecordSet& d = qryD;
    bool valid = std::isfinite(qryM.asFloat(QStringLiteral("hjje")));
    // A number, or a text that reads whole as one; nothing is 0.
    const auto number = [&](int row, const QString& field, double& out) {
        const QVariant v = d.valueAt(row, field);
        bool ok = true;
        out = v.isNull() ? 0.0 : v.toDouble(&ok);
        return ok && std::isfinite(out);
    };
    const auto within = [&](int row, const QString& field, NumberKind kind, int digits) {
        double v = 0;
        return number(row, field, v) && withinNumberLimits(kind, RoundFloat(v, digits));
    };
    d.forEachRow([&](int row) {
        double v = 0;
        valid = valid && number(row, F_PRICE1, v) && number(row, F_ZKD, v) &&
                within(row, F_SL, NumberKind::Quantity, 4) && within(row, F_PRICE, NumberKind::Money, 2) &&
                within(row, F_JE, NumberKind::Money, 2);
    });
    return valid;
}

void RetailBill::setMaster(const QString& field, const QVariant& value)
{
    // The master stays in an editing state until the bill is saved; a failed save
    // leaves it posted in memory, so editing resumes from there.
    if (qryM.state() == RecordSet::State::Browse) {
        qryM.edit();
    }
    qryM.setValue(field, value);
}

void RetailBill::NewDj()
{
    qryM.close();
    qryM.open();
    qryM.append();
    qryM.setValue(QStringLiteral("djtype"), QStringLiteral("203"));
    qryM.setValue(QStringLiteral("djno"), GetNextBillNo(*m_conn, QStringLiteral("203")));
    qryM.setValue(QStringLiteral("djdate"), Clock::now());
    qryM.setValue(QStringLiteral("psn_dj"), OperName);
    qryM.setValue(QStringLiteral("hjje"), 0.0);

    qryD.close();
    m_goods.clear();
    qryD.open();
    FNextXh = 1;
    UpdateTotals();
    ClearMember();
    Q_EMIT billStarted();
}

void RetailBill::AddGoods(const QString& spno)
{
    // The bill is dated by its first line, not by the moment the empty bill was
    // prepared (which may have been the evening before).
    if (qryD.isEmpty()) {
        setMaster(QStringLiteral("djdate"), Clock::now());
    }
    qryD.append();
    qryD.setValue(F_SPNO, spno);
    setLineQty(1);
    SetItemPrice();
    qryD.post();
}

void RetailBill::AddLine(const BillLineValues& v)
{
    // Dated by its first line, as an entered line dates it.
    if (qryD.isEmpty()) {
        setMaster(QStringLiteral("djdate"), Clock::now());
    }
    m_reader.readInto(m_goods, v.spno);
    qryD.append();
    qryD.setValue(F_SPNO, v.spno);
    qryD.setValue(F_SL, v.sl);
    qryD.setValue(F_PRICE1, v.price1);
    qryD.setValue(F_ZKD, v.zkd);
    qryD.setValue(F_PRICE, v.price);
    qryD.setValue(F_JE, v.je);
    qryD.setValue(F_OPERTYPE, v.opertype);
    qryD.post();
}

bool RetailBill::DeleteLine()
{
    if (qryD.isEmpty()) {
        return false;
    }
    qryD.remove();
    UpdateTotals();
    qryD.last();
    FNextXh = qryD.isEmpty() ? 1 : static_cast<int>(qryD.asInteger(F_XH)) + 1;
    return true;
}

void RetailBill::setLineQty(double sl)
{
    qryD.setValue(F_SL, sl);
    qryD.setValue(F_JE, r2(sl * qryD.asFloat(F_PRICE)));
}

void RetailBill::setLinePrice(double price)
{
    qryD.setValue(F_PRICE, price);
    qryD.setValue(F_JE, r2(qryD.asFloat(F_SL) * price));
}

// ---------------------------------------------------------------- member and prices

void RetailBill::SetItemPrice()
{
    const QString spno = qryD.asString(F_SPNO);
    // Another workstation may have changed the prices since the item's first
    // line: each new line and each repricing reads them afresh by the key (a
    // goods item gone meanwhile keeps what its lines were entered with).
    const LineGoods& g = m_reader.readInto(m_goods, spno);
    double price1 = g.lsprice;
    double zkd = 1;
    double price = g.lsprice;
    if (hasMember()) {
        if (FZkType == QLatin1String("ZK")) {
            zkd = FZkd;
            price = g.lsprice * FZkd;
        } else if (FZkType == QLatin1String("VIP")) {
            price1 = price = g.vipprice;
        } else if (FZkType == QLatin1String("XS")) {
            price1 = price = g.xsprice;
        }
        // "LS", a missing type or an unknown rule: the retail price, never 0.
    }
    qryD.setValue(F_PRICE1, price1);
    qryD.setValue(F_ZKD, zkd);
    // A gift stays free whatever the member's rule.
    setLinePrice(qryD.asString(F_OPERTYPE) == kGift ? 0.0 : r2(price));
}

void RetailBill::LoadMemberType(const QString& typeno)
{
    Query q(*m_conn);
    q.exec(QStringLiteral("select zktype, zkd, jftype, jfrate from membertype where typeno = :t"),
           {{QStringLiteral(":t"), typeno}});
    if (q.next()) {
        FZkType = q.str(QStringLiteral("zktype"));
        // A type stored without a rate gives no discount: its lines are never sold at 0.
        const QVariant zkd = q.value(QStringLiteral("zkd"));
        FZkd = zkd.isNull() || zkd.toString().trimmed().isEmpty() ? 1.0 : zkd.toDouble();
        FJfType = q.str(QStringLiteral("jftype"));
        FJfRate = q.num(QStringLiteral("jfrate"));
    }
}

void RetailBill::ClearMember()
{
    member = BillMember();
    if (qryM.isActive() && !qryM.isEmpty()) {
        // The empty text, not Null: readers look for "membercode = ''".
        setMaster(QStringLiteral("membercode"), QStringLiteral(""));
    }
    FZkType.clear();
    FZkd = 1.0;
    FJfType.clear();
    FJfRate = 0;
    Q_EMIT memberChanged();
}

void RetailBill::SetMember(const BillMember& m, const QString& typeno)
{
    member = m;
    setMaster(QStringLiteral("membercode"), m.code);
    LoadMemberType(typeno);
    RepriceAll();
    Q_EMIT memberChanged();
}

void RetailBill::TakeMember(const BillMember& m, const QString& typeno)
{
    member = m;
    setMaster(QStringLiteral("membercode"), m.code);
    LoadMemberType(typeno);
    Q_EMIT memberChanged();
}

void RetailBill::forAllLines(const std::function<void()>& fn)
{
    if (qryD.isEmpty()) {
        return;
    }
    const int keep = qryD.recNo();
    // A refusal on some line leaves the current line where it was.
    struct BackToCurrent {
        RecordSet& d;
        int row;
        ~BackToCurrent()
        {
            if (d.state() == RecordSet::State::Browse) {
                d.moveTo(row);
            }
        }
    } back{qryD, keep};
    qryD.first();
    for (int row = 0; row < qryD.recordCount(); ++row) {
        qryD.moveTo(row);
        fn();
    }
}

bool RetailBill::keepsItsPrice() const
{
    // A line taken back (a whole-bill return, a return line) refunds what it was
    // sold at: the member's rule prices what is sold now, never what comes back.
    // A return line keeps its price whatever its sign: a bill that took a line
    // back, returned whole, gives that line back with a positive quantity at
    // the price it was taken back at.
    return qryD.asFloat(F_SL) < 0 || qryD.asString(F_OPERTYPE) == kReturn;
}

void RetailBill::RepriceAll()
{
    forAllLines([this] {
        if (keepsItsPrice()) {
            return;
        }
        qryD.edit();
        SetItemPrice();
        qryD.post();
    });
}

void RetailBill::ResetLinesToRetail()
{
    forAllLines([this] {
        if (keepsItsPrice()) {
            return;
        }
        const QString spno = qryD.asString(F_SPNO);
        const LineGoods& g = m_reader.readInto(m_goods, spno);
        qryD.edit();
        qryD.setValue(F_PRICE1, g.lsprice);
        qryD.setValue(F_ZKD, 1.0);
        setLinePrice(qryD.asString(F_OPERTYPE) == kGift ? 0.0 : g.lsprice);
        qryD.post();
    });
}

// ---------------------------------------------------------------- line functions

void RetailBill::SetDiscount(int kind, double v)
{
    if (qryD.isEmpty()) {
        return;
    }
    // Only the typed value is held to 0-1. What every line comes to is checked
    // before any line changes, so a refused value leaves the bill as it was.
    requireRate(v);
    if (kind == 1) {
        requireLineAtRate(qryD, v, true);
    } else if (kind == 3) {
        requireLineAtRate(qryD, r2(qryD.asFloat(F_ZKD) * v), true);
    } else if (kind == 2 || kind == 4) {
        // A gift keeps its price of 0 whatever its rate.
        forAllLines([&] {
            requireLineAtRate(qryD, kind == 2 ? v : r2(qryD.asFloat(F_ZKD) * v),
                              qryD.asString(F_OPERTYPE) != kGift);
        });
    }
    auto apply = [this](double zkd, bool keepGiftFree) {
        qryD.edit();
        qryD.setValue(F_ZKD, zkd);
        if (!(keepGiftFree && qryD.asString(F_OPERTYPE) == kGift)) {
            setLinePrice(r2(qryD.asFloat(F_PRICE1) * zkd));
        }
        qryD.post();
    };
    switch (kind) {
    case 1:
        apply(v, false);
        break;
    case 3:
        apply(r2(qryD.asFloat(F_ZKD) * v), false);
        break;
    case 2:
        forAllLines([&] { apply(v, true); });
        break;
    case 4:
        forAllLines([&] { apply(r2(qryD.asFloat(F_ZKD) * v), true); });
        break;
    default:
        break;
    }
}

void RetailBill::SetQuantity(int kind, double v)
{
    if (qryD.isEmpty()) {
        return;
    }
    // The new quantities are checked before any line changes, so a refused value
    // leaves the bill as it was.
    if (kind == 1 || kind == 2) {
        requireNumberLimits(NumberKind::Quantity, v, QStringLiteral("数量值"));
    }
    auto check = [&](double sl) {
        requireNumberLimits(NumberKind::Quantity, sl);
        requireLineAt(sl, qryD.asFloat(F_PRICE));
    };
    if (kind == 1) {
        check(v);
    } else if (kind == 3) {
        check(r2(qryD.asFloat(F_SL) * v));
    } else if (kind == 2 || kind == 4) {
        forAllLines([&] { check(kind == 2 ? v : r2(qryD.asFloat(F_SL) * v)); });
    }
    auto apply = [this](double sl) {
        // A return line stays a return: its quantity keeps the minus sign.
        if (qryD.asString(F_OPERTYPE) == kReturn) {
            sl = returnQty(sl);
        }
        qryD.edit();
        setLineQty(sl);
        qryD.post();
    };
    switch (kind) {
    case 1:
        apply(v);
        break;
    case 3:
        apply(r2(qryD.asFloat(F_SL) * v));
        break;
    case 2:
        forAllLines([&] { apply(v); });
        break;
    case 4:
        forAllLines([&] { apply(r2(qryD.asFloat(F_SL) * v)); });
        break;
    default:
        break;
    }
}

void RetailBill::SetAllowance(int kind, double v)
{
    if (qryD.isEmpty()) {
        return;
    }
    requireNumberLimits(NumberKind::Money, v, QStringLiteral("优惠金额"));
    if (v < 0) {
        throw Refused(QStringLiteral("优惠金额不能小于0"));
    }
    if (kind == 1) {
        const double sl = qryD.asFloat(F_SL);
        const double je = qryD.asFloat(F_JE);
        if (!isZero(sl)) {
            requireLineAt(sl, r2((je - v) / sl));
        }
        qryD.edit();
        if (!isZero(sl)) {
            setLinePrice(r2((je - v) / sl));
        }
        const double price1 = qryD.asFloat(F_PRICE1);
        if (!isZero(price1)) {
            qryD.setValue(F_ZKD, r2(qryD.asFloat(F_PRICE) / price1));
        }
        qryD.post();
    } else if (kind == 2) {
        const double total = qryM.asFloat(QStringLiteral("hjje"));
        const double list = totalListAmount();
        const double rate = isZero(list) ? 0 : r2((total - v) / list);
        forAllLines([&] { requireLineAtRate(qryD, rate, qryD.asString(F_OPERTYPE) != kGift); });
        forAllLines([&] {
            if (qryD.asString(F_OPERTYPE) == kGift) {
                return;  // a gift stays free and outside the list amount
            }
            qryD.edit();
            qryD.setValue(F_ZKD, rate);
            setLinePrice(r2(qryD.asFloat(F_PRICE1) * rate));
            qryD.post();
        });
    }
}

void RetailBill::SetPrice(double v)
{
    if (qryD.isEmpty()) {
        return;
    }
    requireNumberLimits(NumberKind::Money, v, QStringLiteral("价格"));
    requireLineAt(qryD.asFloat(F_SL), v);
    qryD.edit();
    setLinePrice(v);
    const double price1 = qryD.asFloat(F_PRICE1);
    if (!isZero(price1)) {
        qryD.setValue(F_ZKD, r2(v / price1));
    }
    qryD.post();
}

void RetailBill::SetGift()
{
    if (qryD.isEmpty()) {
        return;
    }
    qryD.edit();
    qryD.setValue(F_OPERTYPE, kGift);
    setLinePrice(0);
    setLineQty(std::abs(qryD.asFloat(F_SL)));
    qryD.post();
}

void RetailBill::SetReturn()
{
    if (qryD.isEmpty()) {
        return;
    }
    const bool wasGift = qryD.asString(F_OPERTYPE) == kGift;
    qryD.edit();
    qryD.setValue(F_OPERTYPE, kReturn);
    // A sold line keeps the price it was sold at, so the refund equals the sale;
    // a gift gets its discounted list price back.
    if (wasGift) {
        setLinePrice(r2(qryD.asFloat(F_PRICE1) * qryD.asFloat(F_ZKD)));
    }
    setLineQty(returnQty(qryD.asFloat(F_SL)));
    qryD.post();
}

// ---------------------------------------------------------------- totals

double RetailBill::totalQty() const
{
    double sum = 0;
    qryD.forEachRow([&](int row) { sum += qryD.valueAt(row, F_SL).toDouble(); });
    return sum;
}

double RetailBill::totalAmount() const
{
    double sum = 0;
    qryD.forEachRow([&](int row) { sum += qryD.valueAt(row, F_JE).toDouble(); });
    return SafeStrToFloat(FloatToFixed(sum, 2));
}

double RetailBill::totalListAmount() const
{
    double sum = 0;
    qryD.forEachRow([&](int row) {
        if (qryD.valueAt(row, F_OPERTYPE).toString() != kGift) {
            sum += qryD.valueAt(row, QStringLiteral("_je1")).toDouble();
        }
    });
    return sum;
}

double RetailBill::totalPoints() const
{
    double sum = 0;
    qryD.forEachRow([&](int row) { sum += qryD.valueAt(row, QStringLiteral("_zscore")).toDouble(); });
    return sum;
}

void RetailBill::UpdateTotals()
{
    if (qryM.isActive() && !qryM.isEmpty()) {
        setMaster(QStringLiteral("hjje"), totalAmount());
    }
    Q_EMIT totalsChanged();
}

QString RetailBill::tipText() const
{
    return QString::asprintf("    总数量：%.2f  总金额：%.2f", totalQty(), totalAmount());
}
