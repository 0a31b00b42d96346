/*
 * Quick entry of goods on a document screen: a style's colour-by-size quantity matrix or one goods
 * item becomes goods rows and then document lines. The constructor reads the code rules and the
 * size list and defines the in-memory matrix; BuildMatrix narrows its size columns to a type's
 * size group, and LoadModalColors fills its colour rows. The Validate functions report the first
 * missing field to the dialog. AddFromMatrix and SaveGoods2 check editing and limits again, write
 * the goods in one transaction, and then append lines through LineAppender. The lines go in only
 * after the commit, and a refused line removes the lines of its own action.
 */
#include "QuickGoods.h"

#include "DjDocument.h"
#include "core/DbError.h"
#include "core/DbProc.h"
#include "core/MyFun.h"
#include "core/NumberLimits.h"
#include "core/TextLimits.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

const QString F_COLORNO = QStringLiteral("colorno");
const QString F_COLORNAME = QStringLiteral("colorname");
const QString F_HJ = QStringLiteral("hj");

// Texts are never written as NULL: an empty colour or size is '' so that
// "colorno=:colorno" finds the row again.
QVariant text(const QString& s)
{
    // Only a null QString is changed; a non-null string is bound as it is.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

bool isZero(double v)
{
    // Any magnitude below 0.00001 counts as zero, so a purchase price of 0.000001 still makes the
    // dialog ask about a zero price.
    return std::fabs(v) < 0.00001;
}

// Colour and size as the database compares them (without regard to case).
QString comboKey(const QString& colorno, const QString& sizeno)
{
    // The 0x1f separator keeps ("a", "bc") and ("ab", "c") apart; ("Red", "XL") gives "red", 0x1f,
    // "xl".
    return colorno.toLower() + QChar(0x1f) + sizeno.toLower();
}

QString spnoTaken(const QString& code)
{
    return QStringLiteral("商品编码：") + code + QStringLiteral("已存在,保存失败");
}

QString barcodeTaken(const QString& code)
{
    return QStringLiteral("商品条码：") + code + QStringLiteral("已存在,保存失败");
}

// A line of qty at the header's purchase price must be a line the receipt takes.
void requireLineLimits(double qty, double inprice)
{
    // Quantity 3 at a purchase price of 12.5 checks 3 as a quantity and 37.5 as money, before
    // anything is written.
    requireNumberLimits(NumberKind::Quantity, qty);
    requireNumberLimits(NumberKind::Money, RoundFloat(qty * inprice, 2));
}

void bindHeader(Query& q, const GoodsStyleHeader& h)
{
    // kInsertGoods and both update statements name all of these placeholders, so a field added
    // here must be added to each of them.
    q.bindAll({
        {QStringLiteral(":spname"), text(h.spname)},
        {QStringLiteral(":spdw"), text(h.spdw)},
        {QStringLiteral(":hlpcode"), text(h.hlpcode)},
        {QStringLiteral(":typeno"), text(h.typeno)},
        {QStringLiteral(":brandno"), text(h.brandno)},
        {QStringLiteral(":season"), text(h.season)},
        {QStringLiteral(":markprice"), h.markprice},
        {QStringLiteral(":inprice"), h.inprice},
        {QStringLiteral(":lsprice"), h.lsprice},
        {QStringLiteral(":vipprice"), h.vipprice},
        {QStringLiteral(":score"), h.score},
    });
}

const QString kInsertGoods = QStringLiteral(
    "insert into goods (spno, barcode, spmodal, colorno, sizeno, spname, spdw, hlpcode, typeno, brandno, "
    "season, markprice, inprice, lsprice, vipprice, score) values (:spno, :barcode, :spmodal, :colorno, "
    ":sizeno, :spname, :spdw, :hlpcode, :typeno, :brandno, :season, :markprice, :inprice, :lsprice, "
    ":vipprice, :score)");

GoodsStyleHeader readHeader(const Query& q)
{
    GoodsStyleHeader h;
    h.spmodal = q.str(QStringLiteral("spmodal"));
    h.spname = q.str(QStringLiteral("spname"));
    h.spdw = q.str(QStringLiteral("spdw"));
    h.hlpcode = q.str(QStringLiteral("hlpcode"));
    h.typeno = q.str(QStringLiteral("typeno"));
    h.brandno = q.str(QStringLiteral("brandno"));
    h.season = q.str(QStringLiteral("season"));
    h.markprice = q.num(QStringLiteral("markprice"));
    h.inprice = q.num(QStringLiteral("inprice"));
    h.lsprice = q.num(QStringLiteral("lsprice"));
    h.vipprice = q.num(QStringLiteral("vipprice"));
    h.score = q.num(QStringLiteral("score"));
    return h;
}

QString nameOf(Connection& conn, const char* table, const char* key, const char* field, const QString& code)
{
    // An empty code returns a null string without a query.
    if (code.isEmpty()) {
        return QString();
    }
    return GetFieldValue(conn, QString::fromLatin1(table), QString::fromLatin1(key),
                         QString::fromLatin1(field), code);
}

// Appends the lines of one action; a line the receipt refuses takes the lines
// appended before it away again.
class LineAppender {
public:
    // The line count at construction marks where this action's lines begin.
    explicit LineAppender(DjDocument& dj) : m_dj(dj), m_before(dj.qryD.recordCount()) {}

    void add(const QString& spno, double sl)
    {
        try {
            m_dj.AddGoodsLine(spno, sl);
        } catch (...) {
            // Deletes from the last line back until only the earlier lines are left, then rethrows
            // the original exception.
            while (m_dj.qryD.recordCount() > m_before) {
                m_dj.qryD.last();
                m_dj.DeleteLine();
            }
            throw;
        }
    }

private:
    DjDocument& m_dj;
    int m_before;
};

}  // namespace

bool QuickEditing(const DjDocument& dj)
{
    // Quick entry needs an open document whose line set is active and whose FDjMode is 1 or 2.
    return dj.hasDj() && dj.qryD.isActive() && (dj.FDjMode == 1 || dj.FDjMode == 2);
}

// qrySize stays open so that sizeTitle can look names up without a query.
QuickGoods::QuickGoods(Connection& conn) : qrySize(&conn), m_conn(conn)
{
    rules = GoodsCodeRules::read(conn);
    qrySize.setSql(QStringLiteral("select * from sizes order by sizeno"));
    qrySize.open();
    defineMatrix();
}

QString QuickGoods::ShowCodeRuleTip() const
{
    return CodeRuleCaption(kSpnoRuleTitle, rules.spno) + QStringLiteral("    ") +
           CodeRuleCaption(kBarcodeRuleTitle, rules.barcode);
}

bool QuickGoods::MatrixOffered() const
{
    return rules.spno.composed() || rules.spno.automatic();
}

// ---------------------------------------------------------------- the matrix

QString QuickGoods::sizeField(int i)
{
    // Column i of the matrix holds the quantity of size m_sizes[i], so m_sizes and the matrix
    // columns must change together.
    return QStringLiteral("size#%1").arg(i);
}

QString QuickGoods::sizeTitle(int i) const
{
    // Takes the first row whose sizeno matches the code without regard to case; with no match, or
    // an empty name, the code itself is the title.
    const QString code = m_sizes.at(i);
    QString name;
    qrySize.forEachRow([&](int row) {
        if (name.isNull() &&
            qrySize.valueAt(row, QStringLiteral("sizeno")).toString().compare(code, Qt::CaseInsensitive) ==
                0) {
            name = qrySize.valueAt(row, QStringLiteral("sizename")).toString();
        }
    });
    return name.isEmpty() ? code : name;
}

// Replaces the whole matrix, so any rows already typed are dropped. The sum column hj captures the
// column count by value, so it adds exactly the size columns of this definition.
void QuickGoods::defineMatrix()
{
    auto rs = std::make_unique<RecordSet>();
    rs->addField(F_COLORNO);
    rs->addField(F_COLORNAME);
    for (int i = 0; i < m_sizes.size(); ++i) {
        rs->addField(sizeField(i), QMetaType::LongLong);
    }
    const int sizes = static_cast<int>(m_sizes.size());
    rs->addCalcField(F_HJ, [sizes](const RecordSet& r, int row) -> QVariant {
        qint64 sum = 0;
        for (int i = 0; i < sizes; ++i) {
            sum += r.valueAt(row, sizeField(i)).toLongLong();
        }
        return QVariant(static_cast<qlonglong>(sum));
    });
    rs->openEmpty();
    m_tmp = std::move(rs);
}

void QuickGoods::BuildMatrix(const QString& typeno)
{
    // With no type, a type without a group, or a group with no sizes, every size is offered; a
    // group with S and M gives "where sizeno in (:s0, :s1)".
    const int group = typeno.isEmpty() ? 0 : GetTypeGroupId(m_conn, typeno);
    const QStringList groupSizes = group > 0 ? sizeGroupCodes(m_conn, group) : QStringList();
    QString sql = QStringLiteral("select sizeno from sizes");
    Params params;
    if (!groupSizes.isEmpty()) {
        QStringList holders;
        for (int i = 0; i < groupSizes.size(); ++i) {
            holders << QStringLiteral(":s%1").arg(i);
            params.push_back({holders.last(), groupSizes[i]});
        }
        sql += QStringLiteral(" where sizeno in (") + holders.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    sql += QStringLiteral(" order by sizeno");
    QStringList sizes;
    Query q(m_conn);
    q.exec(sql, params);
    while (q.next()) {
        sizes << q.str(QStringLiteral("sizeno"));
    }
    q.close();
    m_sizes = sizes;
    defineMatrix();
}

void QuickGoods::EmptyMatrix()
{
    RecordSet& t = tmp();
    // A pending append or edit is cancelled first, so emptying never posts it.
    if (t.state() != RecordSet::State::Browse) {
        t.cancel();
    }
    t.emptyRows();
}

qint64 QuickGoods::matrixTotal() const
{
    qint64 total = 0;
    // Adds up each row's hj, giving the quantity of the whole matrix.
    tmp().forEachRow([&](int row) { total += tmp().valueAt(row, F_HJ).toLongLong(); });
    return total;
}

void QuickGoods::setColor(const QString& colorno, const QString& colorname)
{
    RecordSet& t = tmp();
    // Starts an edit of the current row only while browsing; a row being appended or edited keeps
    // that state and takes the colour.
    if (t.state() == RecordSet::State::Browse) {
        t.edit();
    }
    t.setValue(F_COLORNAME, colorname);
    t.setValue(F_COLORNO, colorno);
}

std::optional<QuickStyle> QuickGoods::LoadModal(const QString& spmodal)
{
    Query q(m_conn);
    // Without an order, which of the style's rows gives the header is not fixed when its rows
    // differ.
    q.exec(QStringLiteral("select * from goods where spmodal=:spmodal limit 1"),
           {{QStringLiteral(":spmodal"), text(spmodal)}});
    if (!q.next()) {
        return std::nullopt;
    }
    QuickStyle s;
    s.header = readHeader(q);
    q.close();
    s.typename_ = nameOf(m_conn, "goodstype", "typeno", "typename", s.header.typeno);
    s.brandname = nameOf(m_conn, "brand", "brandno", "brandname", s.header.brandno);
    return s;
}

void QuickGoods::LoadModalColors(const QString& spmodal)
{
    EmptyMatrix();
    QStringList colors;
    Query q(m_conn);
    q.exec(QStringLiteral("select distinct colorno from goods where spmodal=:spmodal order by colorno"),
           {{QStringLiteral(":spmodal"), text(spmodal)}});
    while (q.next()) {
        colors << q.str(F_COLORNO);
    }
    q.close();
    RecordSet& t = tmp();
    // One matrix row per distinct colour of the style, each with empty size cells and its colour
    // name read separately.
    for (const QString& c : colors) {
        t.append();
        t.setValue(F_COLORNO, c);
        t.setValue(F_COLORNAME, nameOf(m_conn, "colors", "colorno", "colorname", c));
        t.post();
    }
    t.first();
}

// The checks run in a fixed order, and only the first failure is returned together with the field
// to focus. Quantity and money limits are checked only when adding.
QuickCheck QuickGoods::ValidateMatrix(const DjDocument& dj, const GoodsStyleHeader& h) const
{
    if (!QuickEditing(dj)) {
        return {QuickText::kNotEditing, QuickField::None};
    }
    if (h.spmodal.isEmpty()) {
        return {QuickText::kNoModal, QuickField::Modal};
    }
    if (h.spname.isEmpty()) {
        return {QuickText::kNoName, QuickField::Name};
    }
    if (h.typeno.isEmpty()) {
        return {QuickText::kNoType, QuickField::Type};
    }
    // A matrix whose quantities add up to 0, for example 2 and -2, counts as having no goods.
    if (tmp().isEmpty() || matrixTotal() == 0) {
        return {QuickText::kNoGoods, QuickField::Matrix};
    }
    QuickCheck passed;
    passed.askZeroPrice = isZero(h.inprice);
    return passed;
}

void QuickGoods::requireEditing(const DjDocument& dj) const
{
    if (!QuickEditing(dj)) {
        throw Refused(QuickText::kNotEditing);
    }
}

int QuickGoods::AddFromMatrix(DjDocument& dj, const GoodsStyleHeader& typed)
{
    requireEditing(dj);
    const GoodsStyleHeader h = checkedStyleHeader(typed);
    RecordSet& t = tmp();
    // Posts the cell being typed, so its quantity is counted.
    if (t.state() != RecordSet::State::Browse) {
        t.post();
    }

    // Every quantity that is not 0, row by row and size by size.
    struct Cell {
        QString colorno;
        QString sizeno;
        qint64 qty;
    };
    QList<Cell> cells;
    t.forEachRow([&](int row) {
        const QString colorno = t.valueAt(row, F_COLORNO).toString();
        for (int i = 0; i < m_sizes.size(); ++i) {
            const qint64 qty = t.valueAt(row, sizeField(i)).toLongLong();
            // Negative quantities become lines as well; only 0 is skipped.
            if (qty != 0) {
                cells.push_back({colorno, m_sizes[i], qty});
            }
        }
    });
    for (const Cell& c : cells) {
        // Checked before the transaction, so one cell out of range writes nothing at all.
        requireLineLimits(static_cast<double>(c.qty), h.inprice);
    }

    QHash<QString, QString> codeOf;  // colour and size -> goods code
    QStringList styleCodes;
    {
        Transaction tx(m_conn);
        Query existing(m_conn);
        existing.exec(QStringLiteral("select spno, colorno, sizeno from goods where spmodal=:spmodal"),
                      {{QStringLiteral(":spmodal"), text(h.spmodal)}});
        while (existing.next()) {
            const QString key = comboKey(existing.str(F_COLORNO), existing.str(QStringLiteral("sizeno")));
            const QString spno = existing.str(QStringLiteral("spno"));
            styleCodes << spno;
            // When a style has two rows for one colour and size, the first code read is used for
            // the lines; styleCodes still lists every code.
            if (!codeOf.contains(key)) {
                codeOf.insert(key, spno);
            }
        }
        existing.close();

        // The new rows, each colour and size once, with their codes made now.
        struct NewRow {
            QString colorno;
            QString sizeno;
            QString spno;
            QString barcode;
        };
        QList<NewRow> fresh;
        for (const Cell& c : cells) {
            const QString key = comboKey(c.colorno, c.sizeno);
            if (codeOf.contains(key)) {
                continue;
            }
            // Two matrix rows with the same colour give the same key; the empty placeholder keeps
            // that to one new goods row, and both cells get its code below.
            codeOf.insert(key, QString());
            fresh.push_back({c.colorno, c.sizeno, QString(), QString()});
        }
        if (!fresh.isEmpty()) {
            // Each automatic number is drawn once for the whole add and counted
            // up, inside the transaction, so no other workstation draws it too.
            AutoCodeNumbers numbers(m_conn, rules);
            Query spnoExists(m_conn);
            spnoExists.prepare(QStringLiteral("select 1 from goods where spno=:no limit 1"));
            Query barcodeExists(m_conn);
            barcodeExists.prepare(QStringLiteral("select 1 from goods where barcode=:no limit 1"));
            auto taken = [](Query& q, const QString& code) {
                q.bind(QStringLiteral(":no"), code);
                q.exec();
                const bool any = q.next();
                q.close();
                return any;
            };
            QSet<QString> newSpnos;
            QSet<QString> newBarcodes;
            for (NewRow& r : fresh) {
                // Composed codes are built first; numbers then fills in the codes the automatic
                // rules give, and next moves to the following number for the next row.
                if (rules.spno.composed()) {
                    r.spno = rules.ComposeSpno(h.spmodal, r.colorno, r.sizeno);
                }
                if (rules.barcode.composed()) {
                    r.barcode = rules.ComposeBarcode(h.spmodal, r.colorno, r.sizeno);
                }
                numbers.FillAutoCodes(r.spno, r.barcode);
                numbers.next();
                if (r.spno.isEmpty()) {
                    throw Refused(QuickText::kNoSpno);
                }
                // A code repeated within this add (compared lowercased) or already in goods
                // refuses the whole add; the throw leaves the block before commit.
                if (newSpnos.contains(r.spno.toLower()) || taken(spnoExists, r.spno)) {
                    throw Refused(spnoTaken(r.spno));
                }
                newSpnos.insert(r.spno.toLower());
                if (!r.barcode.isEmpty()) {
                    if (newBarcodes.contains(r.barcode.toLower()) || taken(barcodeExists, r.barcode)) {
                        throw Refused(barcodeTaken(r.barcode));
                    }
                    newBarcodes.insert(r.barcode.toLower());
                }
                codeOf.insert(comboKey(r.colorno, r.sizeno), r.spno);
            }
        }

        Query update(m_conn);
        // Every existing row of the style takes the header, including colours and sizes that have
        // no quantity in this add.
        update.prepare(QStringLiteral(
            "update goods set spname=:spname,spdw=:spdw,hlpcode=:hlpcode,typeno=:typeno,brandno=:brandno,"
            "season=:season,markprice=:markprice,inprice=:inprice,lsprice=:lsprice,vipprice=:vipprice,"
            "score=:score where spmodal=:spmodal"));
        bindHeader(update, h);
        update.bind(QStringLiteral(":spmodal"), text(h.spmodal));
        update.exec();

        if (!fresh.isEmpty()) {
            Query insert(m_conn);
            insert.prepare(kInsertGoods);
            for (const NewRow& r : fresh) {
                bindHeader(insert, h);
                insert.bindAll({
                    {QStringLiteral(":spno"), text(r.spno)},
                    {QStringLiteral(":barcode"), text(r.barcode)},
                    {QStringLiteral(":spmodal"), text(h.spmodal)},
                    {QStringLiteral(":colorno"), text(r.colorno)},
                    {QStringLiteral(":sizeno"), text(r.sizeno)},
                });
                insert.exec();
            }
        }
        tx.commit();
    }

    // The lines only once the goods are there; what the receipt shows of the
    // style's goods is read again, as the header changed them.
    dj.reloadGoods(styleCodes);
    LineAppender lines(dj);
    for (const Cell& c : cells) {
        // Every cell's key now maps to a code, either existing or new; each cell becomes one line,
        // so the count returned equals the number of cells.
        lines.add(codeOf.value(comboKey(c.colorno, c.sizeno)), static_cast<double>(c.qty));
    }
    return static_cast<int>(cells.size());
}

// ---------------------------------------------------------------- one goods item

std::optional<SingleGoods> QuickGoods::LoadGoods2(const QString& spno)
{
    Query q(m_conn);
    q.exec(QStringLiteral("select * from goods where spno=:spno limit 1"),
           {{QStringLiteral(":spno"), text(spno)}});
    if (!q.next()) {
        return std::nullopt;
    }
    SingleGoods g;
    g.spno = q.str(QStringLiteral("spno"));
    g.barcode = q.str(QStringLiteral("barcode"));
    g.colorno = q.str(F_COLORNO);
    g.sizeno = q.str(QStringLiteral("sizeno"));
    g.header = readHeader(q);
    q.close();
    g.colorname = nameOf(m_conn, "colors", "colorno", "colorname", g.colorno);
    g.sizename = nameOf(m_conn, "sizes", "sizeno", "sizename", g.sizeno);
    g.typename_ = nameOf(m_conn, "goodstype", "typeno", "typename", g.header.typeno);
    g.brandname = nameOf(m_conn, "brand", "brandno", "brandname", g.header.brandno);
    return g;
}

qint64 QuickGoods::WholeQuantity(double sl)
{
    // NaN and infinities give 0. With the default rounding mode 2.5 gives 2, 3.5 gives 4 and 0.4
    // gives 0.
    if (!std::isfinite(sl)) {
        return 0;
    }
    // The default rounding mode takes a half to the even number.
    return static_cast<qint64>(std::nearbyint(sl));
}

QuickCheck QuickGoods::ValidateNormal(const DjDocument& dj, const SingleGoods& g) const
{
    if (!QuickEditing(dj)) {
        return {QuickText::kNotEditing, QuickField::None};
    }
    if (g.spno.isEmpty()) {
        return {QuickText::kNoSpno, QuickField::Spno};
    }
    if (g.header.spmodal.isEmpty()) {
        return {QuickText::kNoModal, QuickField::Modal};
    }
    if (g.header.spname.isEmpty()) {
        return {QuickText::kNoName, QuickField::Name};
    }
    if (g.header.typeno.isEmpty()) {
        return {QuickText::kNoType, QuickField::Type};
    }
    // A quantity such as 0.4 rounds to 0 and is reported as missing.
    if (WholeQuantity(g.sl) == 0) {
        return {QuickText::kNoSl, QuickField::Sl};
    }
    QuickCheck passed;
    passed.askZeroPrice = isZero(g.header.inprice);
    return passed;
}

void QuickGoods::SaveGoods2(DjDocument& dj, const SingleGoods& typed)
{
    requireEditing(dj);
    SingleGoods g = typed;
    g.header = checkedStyleHeader(typed.header);
    const std::pair<QString*, const char16_t*> codes[] = {
        {&g.spno, u"商品编码"}, {&g.barcode, u"商品条码"}, {&g.colorno, u"颜色编码"}, {&g.sizeno, u"尺码编码"}};
    // Each code takes the value requireText returns under the code limit, so spno is checked for
    // being empty only after that.
    for (const auto& [code, what] : codes) {
        *code = requireText(*code, TextLimit::kCode, QString::fromUtf16(what));
    }
    if (g.spno.isEmpty()) {
        throw Refused(QuickText::kNoSpno);
    }
    const qint64 qty = WholeQuantity(g.sl);
    // The rounded quantity is what gets checked and later added, so 2.6 is checked and added as 3.
    requireLineLimits(static_cast<double>(qty), g.header.inprice);

    QString spno = g.spno;
    {
        Transaction tx(m_conn);
        // A stored code keeps its spelling: documents refer to it.
        const QVariant stored =
            m_conn.scalar(QStringLiteral("select spno from goods where spno=:spno limit 1"),
                          {{QStringLiteral(":spno"), g.spno}});
        if (!stored.isNull()) {
            spno = stored.toString();
        }
        // The barcode may stay on this code's own row; it is refused only when another code has
        // it.
        if (!g.barcode.isEmpty() &&
            !m_conn
                 .scalar(QStringLiteral("select 1 from goods where barcode=:barcode and spno<>:spno limit 1"),
                         {{QStringLiteral(":barcode"), g.barcode}, {QStringLiteral(":spno"), spno}})
                 .isNull()) {
            throw Refused(barcodeTaken(g.barcode));
        }
        Query q(m_conn);
        // The update keeps spno as stored and overwrites every other column with the typed values.
        q.prepare(
            stored.isNull()
                ? kInsertGoods
                : QStringLiteral("update goods set barcode=:barcode,spmodal=:spmodal,colorno=:colorno,"
                                 "sizeno=:sizeno,spname=:spname,spdw=:spdw,hlpcode=:hlpcode,typeno=:typeno,"
                                 "brandno=:brandno,season=:season,markprice=:markprice,inprice=:inprice,"
                                 "lsprice=:lsprice,vipprice=:vipprice,score=:score where spno=:spno"));
        bindHeader(q, g.header);
        q.bindAll({
            {QStringLiteral(":spno"), text(spno)},
            {QStringLiteral(":barcode"), text(g.barcode)},
            {QStringLiteral(":spmodal"), text(g.header.spmodal)},
            {QStringLiteral(":colorno"), text(g.colorno)},
            {QStringLiteral(":sizeno"), text(g.sizeno)},
        });
        q.exec();
        tx.commit();
    }
    // The goods row is already committed here, so when the line is refused the goods row stays
    // while LineAppender removes the line.
    dj.reloadGoods({spno});
    LineAppender(dj).add(spno, static_cast<double>(qty));
}
