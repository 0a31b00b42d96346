/*
 * Edits and saves a style: all goods rows that share one spmodal and differ by colour and size.
 * tmp holds the style's rows in memory. LoadStyleRows fills it from goods and copies each row's
 * stored codes into spno2 and barcode2, so a save can tell new rows (empty spno2) from stored ones
 * and notice a changed code. setColor and setSize recompose the codes when their rule is composed.
 * SaveStyle cleans the header and every row's codes, then walks tmp inside one transaction: it
 * fills automatic numbers, checks each row, and inserts or updates it through statements prepared
 * once. The commit is reached only after every row has passed its checks and been written.
 */
#include "GoodsStyle.h"

#include "core/MyFun.h"
#include "core/NumberLimits.h"
#include "core/TextLimits.h"

namespace {

// The three words a composed rule may contain; they match in any letter case.
const QString kModal = QStringLiteral("MODAL");
const QString kColor = QStringLiteral("COLOR");
const QString kSize = QStringLiteral("SIZE");

// A rule's three words replaced in their fixed order, each over the whole text as
// the previous replacement left it.
QString replaceWords(QString text, const QString& modal, const QString& color, const QString& size)
{
    // Parts "MODAL", "-" and "COLOR" with spmodal "K1" and colorno "02" give "K1-02".
    text.replace(kModal, modal, Qt::CaseInsensitive);
    text.replace(kColor, color, Qt::CaseInsensitive);
    text.replace(kSize, size, Qt::CaseInsensitive);
    return text;
}

GoodsCodeRule readRule(Connection& conn, const QString& codeno)
{
    GoodsCodeRule rule;
    // GetCodeRule fills the rule's kind, width and parts for the named code.
    GetCodeRule(conn, codeno, rule.codetype, rule.codewidth, rule.parts);
    return rule;
}

// Texts are never written as NULL: '' is what every reader compares with.
QVariant text(const QString& s)
{
    // An empty string, not NULL, is bound for a null text.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

}  // namespace

// Each code column of a style row paired with the caption requireText uses in its messages;
// SaveStyle cleans these four for every row.
const std::pair<const char16_t*, const char16_t*> kCodeFields[] = {
    {u"spno", u"商品编码"}, {u"barcode", u"商品条码"}, {u"colorno", u"颜色编码"}, {u"sizeno", u"尺码编码"}};

// Works on a copy. Each text is cleaned to its width, the required texts must then be non-empty,
// and every price and the points must be within their kind's limits. The cleaned copy is returned
// and is what gets written.
GoodsStyleHeader checkedStyleHeader(const GoodsStyleHeader& header)
{
    GoodsStyleHeader h = header;
    const struct {
        QString* text;
        int width;
        const char16_t* what;
    } texts[] = {
        {&h.spmodal, TextLimit::kStyleNo, u"款号"}, {&h.spname, TextLimit::kGoodsName, u"商品名称"},
        {&h.spdw, TextLimit::kUnit, u"单位"},       {&h.hlpcode, TextLimit::kHelpCode, u"助记码"},
        {&h.typeno, TextLimit::kCode, u"类别"},     {&h.brandno, TextLimit::kCode, u"品牌"},
        {&h.season, TextLimit::kSeason, u"季节"},
    };
    for (const auto& t : texts) {
        *t.text = requireText(*t.text, t.width, QString::fromUtf16(t.what));
    }
    // Style number, name and category must remain after cleaning; the first one that is empty is
    // refused with its own message.
    for (const auto& [text, refusal] : {std::pair{&h.spmodal, &StyleText::kNoModal},
                                        std::pair{&h.spname, &StyleText::kNoName},
                                        std::pair{&h.typeno, &StyleText::kNoType}}) {
        if (text->isEmpty()) {
            throw Refused(*refusal);
        }
    }
    const struct {
        NumberKind kind;
        double value;
        const char16_t* what;
    } numbers[] = {
        {NumberKind::Money, h.markprice, u"吊牌价"},   {NumberKind::UnitPrice, h.inprice, u"进货单价"},
        {NumberKind::Money, h.lsprice, u"零售单价"},   {NumberKind::Money, h.vipprice, u"会员单价"},
        {NumberKind::Points, h.score, u"单品积分"},
    };
    for (const auto& n : numbers) {
        requireNumberLimits(n.kind, n.value, QString::fromUtf16(n.what));
    }
    return h;
}

// The parts are joined before replacing, so the words are matched across the whole joined text,
// not within each part.
QString GoodsCodeRule::compose(const QString& spmodal, const QString& colorno, const QString& sizeno) const
{
    QString joined;
    for (const QString& part : parts) {
        joined += part;
    }
    return replaceWords(joined, spmodal, colorno, sizeno);
}

GoodsCodeRules GoodsCodeRules::read(Connection& conn)
{
    // Reads the rules stored under SPNO and BARCODE.
    return {readRule(conn, QStringLiteral("SPNO")), readRule(conn, QStringLiteral("BARCODE"))};
}

QString CodeRuleCaption(const QString& title, const GoodsCodeRule& rule)
{
    // Typed and automatic rules get a fixed caption; automatic ones also show the width.
    if (rule.codetype == GoodsCodeRule::Typed) {
        return title + QStringLiteral("手动输入");
    }
    if (rule.codetype == GoodsCodeRule::Automatic) {
        return title + QStringLiteral("自动编号，宽度") + QString::number(rule.codewidth);
    }
    if (!rule.composed()) {
        return title;  // a kind of rule this program does not know
    }
    // Empty parts are left out, so parts "MODAL", "" and "SIZE" are shown as the title plus
    // "款号+尺码".
    QStringList shown;
    for (const QString& part : rule.parts) {
        if (!part.isEmpty()) {
            shown << part;
        }
    }
    return title + replaceWords(shown.join(QLatin1Char('+')), QStringLiteral("款号"), QStringLiteral("颜色"),
                                QStringLiteral("尺码"));
}

// ---------------------------------------------------------------- automatic numbers

AutoCodeNumbers::AutoCodeNumbers(Connection& conn, const GoodsCodeRules& rules) : m_rules(rules)
{
    // Next numbers are read only for automatic rules; the other counter is left as initialised.
    if (rules.spno.automatic()) {
        m_spno = NextSpNo(conn);
    }
    if (rules.barcode.automatic()) {
        m_barcode = NextBarcode(conn);
    }
}

void AutoCodeNumbers::FillAutoCodes(QString& spno, QString& barcode) const
{
    // Only an empty code is filled, so a row that already has a code keeps it.
    if (m_rules.spno.automatic() && spno.isEmpty()) {
        spno = IntToStrZero(m_spno, m_rules.spno.codewidth);
    }
    if (m_rules.barcode.automatic() && barcode.isEmpty()) {
        barcode = IntToStrZero(m_barcode, m_rules.barcode.codewidth);
    }
}

void AutoCodeNumbers::next()
{
    // Each counter advances once per call; SaveStyle calls this for every row, including rows
    // whose code was already set.
    if (m_rules.spno.automatic()) {
        ++m_spno;
    }
    if (m_rules.barcode.automatic()) {
        ++m_barcode;
    }
}

// ---------------------------------------------------------------- style

GoodsStyle::GoodsStyle(Connection& conn) : m_conn(conn)
{
    // spno2 and barcode2 keep the codes as loaded; the other six columns are the editable values.
    for (const char* f : {"spno", "spno2", "barcode", "barcode2", "colorno", "sizeno", "colorname", "sizename"}) {
        tmp.addField(QString::fromLatin1(f));
    }
    tmp.openEmpty();
}

void GoodsStyle::LoadStyleRows(const QString& oldModal)
{
    // A pending edit is cancelled before the rows are emptied.
    if (tmp.state() != RecordSet::State::Browse) {
        tmp.cancel();
    }
    tmp.emptyRows();
    Query q(m_conn);
    // The left joins keep goods whose colour or size code has no named row; those rows get empty
    // names.
    q.exec(QStringLiteral("select spno,barcode,g.colorno as colorno,g.sizeno as sizeno,c.colorname as colorname,"
                          "s.sizename as sizename from (goods g left join colors c on g.colorno=c.colorno) "
                          "left join sizes s on g.sizeno=s.sizeno where spmodal=:spmodal order by spno"),
           {{QStringLiteral(":spmodal"), text(oldModal)}});
    while (q.next()) {
        tmp.append();
        const QString spno = q.str(QStringLiteral("spno"));
        const QString barcode = q.str(QStringLiteral("barcode"));
        tmp.setValue(QStringLiteral("spno"), spno);
        // spno2 is the code as stored. Rows added later leave it empty, which makes WriteStyleRow
        // insert rather than update.
        tmp.setValue(QStringLiteral("spno2"), spno);
        tmp.setValue(QStringLiteral("barcode"), barcode);
        tmp.setValue(QStringLiteral("barcode2"), barcode);
        for (const char* f : {"colorno", "sizeno", "colorname", "sizename"}) {
            const QString field = QString::fromLatin1(f);
            tmp.setValue(field, q.str(field));
        }
        tmp.post();
    }
    q.close();
    // Leaves the first row of the style current.
    tmp.first();
}

void GoodsStyle::setColor(const QString& spmodal, const QString& colorno, const QString& colorname)
{
    // Codes are recomposed first with the new colour and the row's current size. If composing is
    // refused, colorno and colorname are left as they were.
    recompose(spmodal, colorno, tmp.asString(QStringLiteral("sizeno")));
    tmp.setValue(QStringLiteral("colorname"), colorname);
    tmp.setValue(QStringLiteral("colorno"), colorno);
}

void GoodsStyle::setSize(const QString& spmodal, const QString& sizeno, const QString& sizename)
{
    // Same as setColor, with the row's current colour and the new size.
    recompose(spmodal, tmp.asString(QStringLiteral("colorno")), sizeno);
    tmp.setValue(QStringLiteral("sizename"), sizename);
    tmp.setValue(QStringLiteral("sizeno"), sizeno);
}

namespace {

// A code composed by its rule, refused when longer than a code may be: cut, two
// rows of the style could share it.
QString composedCode(const GoodsCodeRule& rule, const QString& spmodal, const QString& colorno,
                     const QString& sizeno, const QString& what)
{
    // Example: spmodal "K1" with colour "02" under a rule "MODALCOLOR" gives "K102". Any result
    // longer than TextLimit::kCode is refused rather than cut.
    const QString code = rule.compose(spmodal, colorno, sizeno);
    if (code.size() > TextLimit::kCode) {
        throw Refused(QStringLiteral("组成的") + what + QStringLiteral("太长（") + code +
                      QStringLiteral("），最多 %1 个字符").arg(TextLimit::kCode));
    }
    return code;
}

}  // namespace

void GoodsStyle::recompose(const QString& spmodal, const QString& colorno, const QString& sizeno)
{
    // Both codes are composed before the record changes: a refusal leaves it as it was.
    const bool spno = rules.spno.composed();
    const bool barcode = rules.barcode.composed();
    const QString newSpno =
        spno ? composedCode(rules.spno, spmodal, colorno, sizeno, QStringLiteral("商品编码")) : QString();
    const QString newBarcode =
        barcode ? composedCode(rules.barcode, spmodal, colorno, sizeno, QStringLiteral("商品条码")) : QString();
    // edit is reached only after both compositions succeeded; a code whose rule is not composed is
    // left untouched.
    tmp.edit();
    if (spno) {
        tmp.setValue(QStringLiteral("spno"), newSpno);
    }
    if (barcode) {
        tmp.setValue(QStringLiteral("barcode"), newBarcode);
    }
}

bool GoodsStyle::spnoMissing() const
{
    // An automatic code counts as present because SaveStyle fills it.
    return !rules.spno.automatic() && tmp.asString(QStringLiteral("spno")).isEmpty();
}

// The statements of one save, each prepared once and run for every record.
struct GoodsStyle::Statements {
    // The four statements are prepared once per save and reused for every row inside the save's
    // transaction.
    explicit Statements(Connection& conn)
        : spnoExists(conn), barcodeExists(conn), insert(conn), update(conn)
    {
        spnoExists.prepare(QStringLiteral("select 1 from goods where spno=:no limit 1"));
        barcodeExists.prepare(QStringLiteral("select 1 from goods where barcode=:no limit 1"));
        insert.prepare(QStringLiteral(
            "insert into goods (spno, barcode, colorno, sizeno, spname, spmodal, spdw, hlpcode, typeno, brandno, "
            "season, inprice, markprice, lsprice, vipprice, score) values (:spno, :barcode, :colorno, :sizeno, "
            ":spname, :spmodal, :spdw, :hlpcode, :typeno, :brandno, :season, :inprice, :markprice, :lsprice, "
            ":vipprice, :score)"));
        update.prepare(QStringLiteral(
            "update goods set spno=:spno, barcode=:barcode, colorno=:colorno, sizeno=:sizeno, spname=:spname, "
            "spmodal=:spmodal, spdw=:spdw, hlpcode=:hlpcode, typeno=:typeno, brandno=:brandno, season=:season, "
            "inprice=:inprice, markprice=:markprice, lsprice=:lsprice, vipprice=:vipprice, score=:score "
            "where spno=:spno2"));
    }

    // Binds the code to :no, runs the lookup and closes the query so the same prepared statement
    // can run again for the next row.
    static bool found(Query& q, const QString& value)
    {
        q.bind(QStringLiteral(":no"), text(value));
        q.exec();
        const bool any = q.next();
        q.close();
        return any;
    }

    Query spnoExists;
    Query barcodeExists;
    Query insert;
    Query update;
};

void GoodsStyle::SaveStyle(const GoodsStyleHeader& typed)
{
    // The header is checked before tmp or the database is touched; a refusal here writes nothing.
    const GoodsStyleHeader header = checkedStyleHeader(typed);
    // The codes of the records, as they will be written.
    if (tmp.state() != RecordSet::State::Browse) {
        // A pending edit is posted so valueAt below sees the typed values.
        tmp.post();
    }
    for (int row = 0; row < tmp.recordCount(); ++row) {
        for (const auto& [f, what] : kCodeFields) {
            const QString field = QString::fromUtf16(f);
            const QString code = tmp.valueAt(row, field).toString();
            // Each code is cleaned by requireText; the row is rewritten only when cleaning changed
            // it. This pass runs before the transaction starts.
            const QString clean = requireText(code, TextLimit::kCode, QString::fromUtf16(what));
            if (clean != code) {
                tmp.moveTo(row);
                tmp.edit();
                tmp.setValue(field, clean);
                tmp.post();
            }
        }
    }
    // One transaction covers reading the next automatic numbers and every row's write.
    Transaction tx(m_conn);
    // The automatic numbers are read inside the transaction, after all codes have been cleaned.
    AutoCodeNumbers numbers(m_conn, rules);
    Statements statements(m_conn);
    // Walks every row from the first; per row the order is fill, check, write, advance.
    tmp.first();
    while (!tmp.eof()) {
        // Codes are filled before the checks, so automatic codes are checked for duplicates like
        // typed ones.
        FillAutoCodes(numbers);
        CheckStyleRow(statements);
        WriteStyleRow(statements, header);
        numbers.next();
        tmp.next();
    }
    tx.commit();
}

void GoodsStyle::FillAutoCodes(const AutoCodeNumbers& numbers)
{
    if (!numbers.any()) {
        return;
    }
    QString spno = tmp.asString(QStringLiteral("spno"));
    QString barcode = tmp.asString(QStringLiteral("barcode"));
    // Only empty codes are changed; the row is rewritten with both values either way.
    numbers.FillAutoCodes(spno, barcode);
    tmp.edit();
    tmp.setValue(QStringLiteral("spno"), spno);
    tmp.setValue(QStringLiteral("barcode"), barcode);
    tmp.post();
}

void GoodsStyle::CheckStyleRow(Statements& st)
{
    const QString spno = tmp.asString(QStringLiteral("spno"));
    const QString spno2 = tmp.asString(QStringLiteral("spno2"));
    const QString barcode = tmp.asString(QStringLiteral("barcode"));
    const QString barcode2 = tmp.asString(QStringLiteral("barcode2"));
    // A row keeping its stored code is not looked up, so it is not refused for finding itself. A
    // new row with an empty code is not looked up either, since both texts are empty.
    if (spno != spno2 && Statements::found(st.spnoExists, spno)) {
        throw Refused(QStringLiteral("商品编码：") + spno + QStringLiteral("已存在,保存失败"));
    }
    // An empty barcode is never checked, so any number of rows may lack one.
    if (!barcode.isEmpty() && barcode != barcode2 && Statements::found(st.barcodeExists, barcode)) {
        throw Refused(QStringLiteral("商品条码：") + barcode + QStringLiteral("已存在,保存失败"));
    }
    // A code that documents (or a held bill) refer to is never changed: they
    // would point at no goods item.
    if (!spno2.isEmpty() && spno != spno2 && (GoodsInUse(m_conn, spno2) || GoodsOnHeldBill(m_conn, spno2))) {
        throw Refused(QStringLiteral("商品编码：") + spno2 + QStringLiteral("已发生业务，保存失败"));
    }
}

void GoodsStyle::WriteStyleRow(Statements& st, const GoodsStyleHeader& h)
{
    const QString spno2 = tmp.asString(QStringLiteral("spno2"));
    // A row without a stored code is inserted; any other row is updated by its stored code.
    Query& q = spno2.isEmpty() ? st.insert : st.update;
    for (const char* f : {"spno", "barcode", "colorno", "sizeno"}) {
        const QString field = QString::fromLatin1(f);
        // Binds :spno, :barcode, :colorno and :sizeno from the row.
        q.bind(QLatin1Char(':') + field, text(tmp.asString(field)));
    }
    // Header fields are the same for every row of the style.
    q.bindAll({
        {QStringLiteral(":spname"), text(h.spname)},
        {QStringLiteral(":spmodal"), text(h.spmodal)},
        {QStringLiteral(":spdw"), text(h.spdw)},
        {QStringLiteral(":hlpcode"), text(h.hlpcode)},
        {QStringLiteral(":typeno"), text(h.typeno)},
        {QStringLiteral(":brandno"), text(h.brandno)},
        {QStringLiteral(":season"), text(h.season)},
        {QStringLiteral(":inprice"), h.inprice},
        {QStringLiteral(":markprice"), h.markprice},
        {QStringLiteral(":lsprice"), h.lsprice},
        {QStringLiteral(":vipprice"), h.vipprice},
        {QStringLiteral(":score"), h.score},
    });
    if (spno2.isEmpty()) {
        q.exec();
        return;
    }
    // The row is found by its stored code, so a changed spno is written over the old one in place.
    q.bind(QStringLiteral(":spno2"), spno2);
    q.exec();
    // Deleted meanwhile (another workstation): saving the rest would report a
    // style as saved that is not.
    if (q.rowsAffected() == 0) {
        throw Refused(QStringLiteral("商品编码：") + spno2 + QStringLiteral("不存在,保存失败"));
    }
}
