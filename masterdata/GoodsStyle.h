#pragma once

// Goods codes and styles: how a goods code or barcode rule makes a code, how it
// is labelled, the automatic numbering of one save, and a style (one header of
// descriptive columns over the rows of its colours and sizes) loaded and saved.

#include "core/Db.h"
#include "core/DbProc.h"
#include "core/RecordSet.h"

#include <QString>

// One rule of the codes2 table: "SPNO" for goods codes, "BARCODE" for barcodes.
struct GoodsCodeRule {
    enum Type { Composed = 0, Typed = 1, Automatic = 2 };

    int codetype = Typed;
    int codewidth = 0;
    CodeParts parts;

    bool composed() const { return codetype == Composed; }
    bool automatic() const { return codetype == Automatic; }

    // The non-empty parts joined, then every MODAL, COLOR and SIZE (in that order,
    // any letter case, over the whole text so far) replaced by the style number,
    // the colour code and the size code. Literal parts are copied.
    QString compose(const QString& spmodal, const QString& colorno, const QString& sizeno) const;
};

// The two rules of goods, read together.
struct GoodsCodeRules {
    GoodsCodeRule spno;
    GoodsCodeRule barcode;

    // A missing codes2 row reads as a code typed by hand.
    static GoodsCodeRules read(Connection& conn);

    QString ComposeSpno(const QString& spmodal, const QString& colorno, const QString& sizeno) const
    {
        return spno.compose(spmodal, colorno, sizeno);
    }
    QString ComposeBarcode(const QString& spmodal, const QString& colorno, const QString& sizeno) const
    {
        return barcode.compose(spmodal, colorno, sizeno);
    }
};

inline const QString kSpnoRuleTitle = QStringLiteral("商品编码：");
inline const QString kBarcodeRuleTitle = QStringLiteral("商品条码：");

// The label of a rule: title + "手动输入", "自动编号，宽度" + width, or the
// non-empty parts joined by "+" with the words shown as 款号, 颜色, 尺码; the
// title alone for a rule of an unknown kind.
QString CodeRuleCaption(const QString& title, const GoodsCodeRule& rule);

// The automatic numbers of one save. Each counter is asked once, when the save
// starts; it then goes up by one for every record, whether or not the record
// took its number, so a typed code leaves a gap.
class AutoCodeNumbers {
public:
    AutoCodeNumbers(Connection& conn, const GoodsCodeRules& rules);

    // Whether either rule numbers automatically.
    bool any() const { return m_rules.spno.automatic() || m_rules.barcode.automatic(); }
    // An empty code under an automatic rule takes the current number, written
    // with zeros in front to the rule's width.
    void FillAutoCodes(QString& spno, QString& barcode) const;
    // On to the next record.
    void next();

private:
    const GoodsCodeRules& m_rules;
    qint64 m_spno = 0;
    qint64 m_barcode = 0;
};

// The descriptive columns that a style writes to every one of its rows.
struct GoodsStyleHeader {
    QString spmodal;
    QString spname;
    QString spdw;
    QString hlpcode;
    QString typeno;
    QString brandno;
    QString season;
    double inprice = 0;
    double markprice = 0;
    double lsprice = 0;
    double vipprice = 0;
    double score = 0;
};

namespace StyleText {
inline const QString kNoModal = QStringLiteral("款号不能为空");
inline const QString kNoName = QStringLiteral("商品名称不能为空");
inline const QString kNoType = QStringLiteral("商品类别不能为空");
}  // namespace StyleText

// The header as it may be written: its texts without control characters, each
// within its column's length, the style number, name and category not empty,
// the purchase price a unit price, the other prices money and the points
// points within their limits. Throws Refused
// with the first failure. Every writer of a style
// (the style dialog, the receipt's quick entry) writes only what this returns.
GoodsStyleHeader checkedStyleHeader(const GoodsStyleHeader& header);

// The rows of one style in the memory record set tmp: spno, barcode, colorno,
// sizeno, colorname, sizename, and spno2 / barcode2, the codes as stored (empty
// for a row not stored yet).
class GoodsStyle {
public:
    explicit GoodsStyle(Connection& conn);

    Connection& connection() const { return m_conn; }

    GoodsCodeRules rules;
    RecordSet tmp;

    // Reads the two rules (each time the style is shown).
    void readRules() { rules = GoodsCodeRules::read(m_conn); }
    // Replaces tmp by the stored rows of the style, in goods code order.
    void LoadStyleRows(const QString& oldModal);

    // The current record gets the colour (or size) and, under a composed rule,
    // codes composed again from the style number as it stands now. The record
    // is left in edit. A composed code longer than a code may be is refused
    // (Refused) before the record changes: cut, two rows could share a code.
    void setColor(const QString& spmodal, const QString& colorno, const QString& colorname);
    void setSize(const QString& spmodal, const QString& sizeno, const QString& sizename);

    // Whether the current record may be posted: a goods code is needed unless
    // the save numbers it.
    bool spnoMissing() const;

    // Writes every record in one transaction: automatic codes, the checks, then
    // the row by its stored code. The header and the codes of the records are
    // checked as checkedStyleHeader does, before anything is written. Throws
    // Refused (or DbError) with the text of the first failure; nothing is then
    // written and the records keep the codes they were given.
    void SaveStyle(const GoodsStyleHeader& header);

private:
    struct Statements;
    void FillAutoCodes(const AutoCodeNumbers& numbers);
    void CheckStyleRow(Statements& st);
    void WriteStyleRow(Statements& st, const GoodsStyleHeader& header);
    void recompose(const QString& spmodal, const QString& colorno, const QString& sizeno);

    Connection& m_conn;
};
