#pragma once

// Quick goods entry on the purchase receipt: goods that may not exist yet are
// written to the goods table at once and appended to the open receipt as
// ordinary lines. Two ways in: a style with a matrix of quantities per colour
// and size (codes made by the goods code rules), and one goods item typed with
// its own code and barcode.

#include "core/Db.h"
#include "core/RecordSet.h"
#include "masterdata/GoodsStyle.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DjDocument;

// Which input a refused check sends the user back to.
enum class QuickField { None, Modal, Name, Type, Matrix, Spno, Sl, Inprice };

// The outcome of the checks before goods are added: a refusal (text and the
// input to focus), or passed, possibly with the question about a purchase
// price of 0 still to ask.
struct QuickCheck {
    QString text;
    QuickField field = QuickField::None;
    bool askZeroPrice = false;

    bool refused() const { return !text.isEmpty(); }
};

namespace QuickText {
inline const QString kNotEditing = QStringLiteral("单据未处于编辑状态，不允许操作");
inline const QString kNoModal = StyleText::kNoModal;
inline const QString kNoName = StyleText::kNoName;
inline const QString kNoType = StyleText::kNoType;
inline const QString kNoGoods = QStringLiteral("未录入商品");
inline const QString kNoSpno = QStringLiteral("商品编码不能为空");
inline const QString kNoSl = QStringLiteral("请输入进货数量");
inline const QString kZeroPrice = QStringLiteral("进货单价为0，继续吗？");
inline const QString kNew = QStringLiteral("新");
inline const QString kLoaded = QStringLiteral("补");
}  // namespace QuickText

// One goods item of the single-goods entry, as typed or as loaded.
struct SingleGoods {
    QString spno;
    QString barcode;
    QString colorno;
    QString sizeno;
    double sl = 0;
    GoodsStyleHeader header;  // spmodal and the descriptive columns

    // Filled when loaded, for showing.
    QString colorname;
    QString sizename;
    QString typename_;
    QString brandname;
};

// A style as the first of its goods rows describes it.
struct QuickStyle {
    GoodsStyleHeader header;
    QString typename_;
    QString brandname;
};

class QuickGoods {
public:
    // Reads the goods code and barcode rules and the sizes once: they stay as
    // read while the page is open.
    explicit QuickGoods(Connection& conn);

    Connection& connection() const { return m_conn; }

    GoodsCodeRules rules;
    // Every size in code order: the titles of the matrix columns.
    RecordSet qrySize;

    // "商品编码：" + rule + four blanks + "商品条码：" + rule.
    QString ShowCodeRuleTip() const;
    // The matrix needs goods codes the rules can make: composed or numbered.
    bool MatrixOffered() const;

    // ---- the matrix: one row per colour, one whole-number field per size
    RecordSet& tmp() { return *m_tmp; }
    const RecordSet& tmp() const { return *m_tmp; }

    // Rebuilds the matrix empty with the sizes of the category's size group, or
    // every size when the category is empty or has no group.
    void BuildMatrix(const QString& typeno);
    int sizeCount() const { return static_cast<int>(m_sizes.size()); }
    QString sizeNo(int i) const { return m_sizes.at(i); }
    // The field of a size's quantities (apart from the fixed fields, whatever
    // the size code is) and its column title.
    static QString sizeField(int i);
    QString sizeTitle(int i) const;
    // Throws away the matrix's rows.
    void EmptyMatrix();
    // Sum of every quantity of the matrix.
    qint64 matrixTotal() const;
    // The current row's colour (the row is left in editing).
    void setColor(const QString& colorno, const QString& colorname);

    // The style's header as its first goods row holds it; nothing for an unknown style.
    std::optional<QuickStyle> LoadModal(const QString& spmodal);
    // Empties the matrix and adds one row for each colour the style has.
    void LoadModalColors(const QString& spmodal);

    QuickCheck ValidateMatrix(const DjDocument& dj, const GoodsStyleHeader& h) const;
    // Writes the header to every goods row of the style and creates the rows of
    // the colours and sizes that do not exist yet, in one transaction, then
    // appends a receipt line for every quantity that is not 0 and returns how
    // many. New codes and barcodes are checked against the goods rows and each
    // other first; a clash, a number outside its limits or a database error
    // throws and leaves the goods and the receipt as they were.
    int AddFromMatrix(DjDocument& dj, const GoodsStyleHeader& h);

    // ---- one goods item
    std::optional<SingleGoods> LoadGoods2(const QString& spno);
    QuickCheck ValidateNormal(const DjDocument& dj, const SingleGoods& g) const;
    // The quantity as a whole number: to the nearest, a half to the even one.
    static qint64 WholeQuantity(double sl);
    // Overwrites the goods row of the code or inserts it, in one transaction,
    // then appends its receipt line. A barcode another goods row has is refused
    // before anything is written.
    void SaveGoods2(DjDocument& dj, const SingleGoods& g);

private:
    void defineMatrix();
    void requireEditing(const DjDocument& dj) const;

    Connection& m_conn;
    QStringList m_sizes;
    std::unique_ptr<RecordSet> m_tmp;
};

// Whether the receipt takes lines now: a document being created or modified.
bool QuickEditing(const DjDocument& dj);
