#pragma once

#include "core/RecordSet.h"
#include "documents/LineGoods.h"

#include <QObject>
#include <QString>

class Connection;

// The member chosen for a bill, as the screen shows it.
struct BillMember {
    QString code;
    QString name;
    QString typeName;
    double score = 0;
};

// A line's values given as they are (a recalled held bill, a whole-bill return)
// rather than priced from the goods item.
struct BillLineValues {
    QString spno;
    double sl = 0;
    double price1 = 0;
    double zkd = 1;
    double price = 0;
    double je = 0;
    QString opertype;
};

// The open retail bill of the sale screen: the master row (qryM, a new djm row
// held in insert state), the cached lines (qryD) and the member's price and
// points rules. Nothing reaches the database until the bill is saved.
class RetailBill : public QObject {
    Q_OBJECT
public:
    static inline const QString kSale = QStringLiteral("销售");
    static inline const QString kGift = QStringLiteral("赠送");
    static inline const QString kReturn = QStringLiteral("退货");

    explicit RetailBill(Connection& conn, QObject* parent = nullptr);

    Connection& connection() const { return *m_conn; }

    RecordSet qryM;
    RecordSet qryD;

    int FNextXh = 1;
    bool FBusy = false;
    QString FZkType;
    double FZkd = 1.0;
    QString FJfType;
    double FJfRate = 0;
    BillMember member;

    // ---- the bill
    void NewDj();
    bool hasLines() const { return qryD.recordCount() > 0; }
    bool hasMember() const { return !member.code.isEmpty(); }
    // A new line of quantity 1 for the goods item, priced by the member rule.
    void AddGoods(const QString& spno);
    // Deletes the current line; false when the bill has no lines.
    bool DeleteLine();
    // A new line with the given values; it is numbered, shown and totalled like
    // an entered line, but keeps its prices and amount.
    void AddLine(const BillLineValues& v);

    // ---- member and prices
    void SetItemPrice();  // current line, in edit or insert state
    void LoadMemberType(const QString& typeno);
    void ClearMember();
    // Takes the member (after a picker), loads its type's rules and reprices every
    // line sold; a line of negative quantity or of kind 退货 keeps its price.
    void SetMember(const BillMember& m, const QString& typeno);
    // Takes the member and its type's rules but leaves the lines' prices as they
    // are (a recalled bill keeps its held prices; later lines follow the rule).
    void TakeMember(const BillMember& m, const QString& typeno);
    // Every line sold back to the retail price, discount 1; a line of negative
    // quantity or of kind 退货 keeps its price.
    void ResetLinesToRetail();
    void RepriceAll();

    // ---- line functions
    void SetDiscount(int kind, double v);
    void SetQuantity(int kind, double v);
    void SetAllowance(int kind, double v);
    void SetPrice(double v);
    void SetGift();
    void SetReturn();

    // ---- totals (as the grid's footers show them)
    void UpdateTotals();
    double totalQty() const;       // footer "数量": the plain sum
    double totalAmount() const;    // footer "金额": the sum shown with two decimals
    double totalListAmount() const;  // hidden footer "原价金额"
    double totalPoints() const;    // hidden footer "商品积分"
    QString tipText() const;
    // Whether the bill may be stored, as a sale or held: a finite total, and
    // every line's quantity, price and amount within their limits (the list
    // price and discount finite). Lines that offset each other can total what is
    // paid while one of them is more than any bill holds.
    bool linesWithinLimits() const;

    // Sets a field of the master row (kept editable until the save).
    void setMaster(const QString& field, const QVariant& value);

    // What the lines show of a goods item (the stock on hand is not reduced by
    // the open bill): kept per goods code, and read again whenever a line takes
    // the code or is repriced (see LineGoodsReader::readInto).
    const LineGoods& goodsOf(const QString& spno) const;
    // Setting a line's quantity or unit price recomputes its amount.
    void setLineQty(double sl);
    void setLinePrice(double price);

Q_SIGNALS:
    void totalsChanged();
    void memberChanged();
    void billStarted();

private:
    void defineLines();
    // Whether the current line keeps its price when the member changes.
    bool keepsItsPrice() const;
    // Runs fn on every line (from the first), then returns to the line that was current.
    void forAllLines(const std::function<void()>& fn);

    Connection* m_conn;
    ShownGoods m_goods;
    LineGoodsReader m_reader;
};
