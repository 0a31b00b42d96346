#include "KeptPosition.h"

#include "core/CodeTable.h"
#include "core/DateTimeText.h"
#include "core/DbSetup.h"
#include "core/MyFun.h"
#include "core/RawStatement.h"
#include "core/RowValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The newest cutoffs kept: the month being costed, the next one, and one before
// them for a month calculated again after its record was deleted.
constexpr int kKeptCutoffs = 3;

}  // namespace

QString lineKeySql()
{
    // Document and line in one number that orders as (document, line) does
    // (lines of a document number below 2^20): the order the lines were
    // entered in, which is the order summing them per code through the code
    // index sees them.
    return u"(d.pid * 1048576 + d.xh)"_s;
}

QString linesBeforeSql(const KeptPosition& from, const QString& join, const QString& where,
                       LinesThrough through)
{
    // Without a filter on the goods every line before the cutoff is read. A
    // file without statistics would read them through the code index, to save
    // the grouping's sort, and look up each line's document out of order:
    // several times slower than the documents through their date and each
    // one's lines. A filter on the goods keeps the planner's choice, which
    // starts from the few goods it names, unless the caller asks for the dates.
    const QString documentsAndLines = where.isEmpty() || through == LinesThrough::Dates
                                          ? u"djm m cross join djd d"_s
                                          : u"djm m join djd d"_s;
    const QString lines = u"select d.spno as spno, m.djtype as djtype, "_s + lineKeySql() +
                          u" as fkey, d.sl as sl, null as ksl, d.je as je, "
                          "null as kje, d.cbje as cbje, null as kcbje from "_s +
                          documentsAndLines + u" on d.pid = m.pid"_s +
                          QString(join).replace(u"%1"_s, u"d.spno"_s) + u" where m.djdate < :cutoff"_s +
                          QString(where).replace(u"%1"_s, u"d.spno"_s);
    if (from.isEmpty()) {
        return lines;
    }
    return u"select k.spno as spno, k.djtype as djtype, k.fkey as fkey, null as sl, k.sl as ksl, null as je, "
           "k.je as kje, null as cbje, k.cbje as kcbje from kjqyed k"_s +
           QString(join).replace(u"%1"_s, u"k.spno"_s) + u" where k.kid = :kid"_s +
           QString(where).replace(u"%1"_s, u"k.spno"_s) + u" union all "_s +
           lines + u" and m.djdate >= :from"_s;
}

Params linesBeforeParams(const KeptPosition& from, const QString& cutoff)
{
    return {{u":kid"_s, from.kid}, {u":from"_s, from.keepdate}, {u":cutoff"_s, cutoff}};
}

namespace {

// A code or document type as SQL groups and orders it without letter case:
// null first, then texts by their bytes with ASCII letters in lower case,
// then blobs by their bytes. `bytes` is the spelling itself.
struct Spelling {
    int cls = 0;  // 0 null, 1 text, 2 blob
    std::string bytes;
    std::string folded;

    bool sameGroup(const Spelling& o) const { return cls == o.cls && folded == o.folded; }
    bool groupsBefore(const Spelling& o) const { return cls != o.cls ? cls < o.cls : folded < o.folded; }
};

// The class of a code or type column (0 null, 1 text, 2 blob), or -1 for a
// value only the grouping statement handles. The one place that decides which
// values the passes here take: every text, its key made as the schema's
// collation compares it (CodeTable.h), every blob and null; a number (the
// columns are texts, so only another program stores one) sends the work to
// the statement that handles all.
int spellingClass(RawStatement::Type t)
{
    switch (t) {
    case RawStatement::Type::Null:
        return 0;
    case RawStatement::Type::Text:
        return 1;
    case RawStatement::Type::Blob:
        return 2;
    default:
        return -1;
    }
}

// False for a value only the statement handles (spellingClass).
bool readSpelling(const RawStatement& st, int col, Spelling& out)
{
    out.cls = spellingClass(st.type(col));
    if (out.cls < 0) {
        return false;
    }
    out.bytes = st.bytes(col);
    if (out.cls == 1) {
        foldCodeInto(out.folded, out.bytes.data(), out.bytes.size());
    } else {
        out.folded = out.bytes;
    }
    return true;
}

// Bound without a copy: the spelling stays as it is until the statement has run.
void bindSpelling(RawStatement& st, int col, const Spelling& s)
{
    if (s.cls == 0) {
        st.bindNull(col);
    } else if (s.cls == 1) {
        st.bindTextInPlace(col, s.bytes);
    } else {
        st.bindBlobInPlace(col, s.bytes);
    }
}

struct MonthLine {
    Spelling spno;
    Spelling djtype;
    qint64 fkey = 0;  // the line's place (lineKeySql)
    qint64 rowid = 0;
    bool throughLast = false;  // dated no later than the moment asked for (readLines)
    SumInput sl;
    SumInput je;
    SumInput cbje;
    // As the program reads values elsewhere (RawStatement::number, text).
    double slNumber = 0;
    double jeNumber = 0;
    bool pccodeNull = true;
    std::string pccode;
};

struct KeptRow {
    Spelling spno;
    Spelling djtype;
    qint64 fkey = 0;  // the place of the group's first line
    // sl, je and cbje as kept, one after another in one buffer (a hundred
    // thousand rows are read at a time), each ending at its end.
    std::string sums;
    int ends[3] = {};

    std::string_view sum(int k) const
    {
        const int from = k == 0 ? 0 : ends[k - 1];
        return {sums.data() + from, static_cast<size_t>(ends[k] - from)};
    }
};

// A kept row's code, type and place, from the columns from `first` on; false
// when they hold what only the grouping statement handles.
bool readKeptRowKey(const RawStatement& st, KeptRow& r, int first)
{
    if (!readSpelling(st, first, r.spno) || !readSpelling(st, first + 1, r.djtype) ||
        st.type(first + 2) != RawStatement::Type::Integer) {
        return false;
    }
    r.fkey = st.int64(first + 2);
    return true;
}

bool groupsBefore(const Spelling& spnoA, const Spelling& typeA, const Spelling& spnoB, const Spelling& typeB)
{
    if (!spnoA.sameGroup(spnoB)) {
        return spnoA.groupsBefore(spnoB);
    }
    return typeA.groupsBefore(typeB);
}

// A cutoff as kjqyem holds it, with what it recorded of its rows when they
// were written: their number and the exact sums of their sl, je and cbje
// (blobs of exact_acc). Rows a database tool deleted, changed or lost with
// their table no longer give that record.
struct Cutoff {
    KeptPosition at;
    bool recorded = false;  // a record as this program writes one
    qint64 rows = 0;
    QByteArray sums[3];
};

// What rows give of a cutoff's record, added up as they are read or written.
struct RowsRecord {
    qint64 rows = 0;
    ExactSum sums[3];
    bool sumsRead = true;  // every sum a kept sum

    // Adds a row's three sums; false for one that is no kept sum.
    bool add(const std::string_view (&rowSums)[3])
    {
        ++rows;
        for (int c = 0; c < 3; ++c) {
            if (!sums[c].addBlob(rowSums[c].data(), static_cast<int>(rowSums[c].size()))) {
                sumsRead = false;
            }
        }
        return sumsRead;
    }

    bool matches(const Cutoff& c) const
    {
        if (!sumsRead || !c.recorded || rows != c.rows) {
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            if (sums[k].toBlob() != c.sums[k]) {
                return false;
            }
        }
        return true;
    }
};

// The newest cutoff at or before `at` and, when `before` is given, before it;
// an empty one when there is none.
Cutoff newestCutoff(Connection& conn, const QString& at, const QString& before = QString())
{
    RawStatement q(conn,
                   u"select kid, keepdate, nrows, sl, je, cbje from kjqyem "
                   "where keepdate <= ?1 and (?2 is null or keepdate < ?2) order by keepdate desc limit 1"_s);
    q.bind(1, at).bind(2, before);
    Cutoff c;
    if (!q.next()) {
        return c;
    }
    c.at = {q.int64(0), q.text(1)};
    c.recorded = q.type(2) == RawStatement::Type::Integer;
    c.rows = c.recorded ? q.int64(2) : 0;
    for (int k = 0; k < 3; ++k) {
        const std::string_view blob = q.bytes(3 + k);
        c.recorded = c.recorded && q.type(3 + k) == RawStatement::Type::Blob;
        c.sums[k] = QByteArray(blob.data(), static_cast<qsizetype>(blob.size()));
    }
    return c;
}

// Writes what the rows of a cutoff give as its record; the cutoff with it.
Cutoff writeRecord(Connection& conn, const KeptPosition& at, const RowsRecord& record)
{
    Cutoff c{at, record.sumsRead, record.rows, {}};
    Params params{{u":kid"_s, at.kid}, {u":n"_s, record.rows}};
    const char* const names[] = {":sl", ":je", ":cbje"};
    for (int k = 0; k < 3; ++k) {
        c.sums[k] = record.sumsRead ? record.sums[k].toBlob() : QByteArray();
        const QVariant sum =
            record.sumsRead ? QVariant(c.sums[k]) : QVariant(QMetaType(QMetaType::QByteArray));
        params.emplace_back(QString::fromLatin1(names[k]), sum);
    }
    conn.exec(u"update kjqyem set nrows = :n, sl = :sl, je = :je, cbje = :cbje where kid = :kid"_s, params);
    return c;
}

// What reading a cutoff's rows finds: they do not give its record; they give
// it (and were read, when asked for); they give it but hold what only the
// grouping statement handles, so they were not read.
enum class KeptRead { NotAsRecorded, Taken, StatementOnly };

// The rows kept at a cutoff, checked against its record and, when `rows` is
// given, read into it in their order, which is the order of their groups.
KeptRead readKeptRows(Connection& conn, const Cutoff& at, std::vector<KeptRow>* rows)
{
    if (!at.recorded) {
        return KeptRead::NotAsRecorded;
    }
    bool taken = rows != nullptr;
    if (taken) {
        rows->clear();
        // As many as recorded, unless the record is beyond any shop.
        rows->reserve(static_cast<size_t>(std::clamp<qint64>(at.rows, 0, qint64{1} << 20)));
    }
    RawStatement kept(
        conn, taken ? u"select sl, je, cbje, spno, djtype, fkey from kjqyed where kid = ?1 order by n"_s
                    : u"select sl, je, cbje from kjqyed where kid = ?1"_s);
    kept.bind(1, at.at.kid);
    RowsRecord seen;
    while (kept.next()) {
        std::string_view sums[3];
        for (int k = 0; k < 3; ++k) {
            if (kept.type(k) != RawStatement::Type::Blob) {
                return KeptRead::NotAsRecorded;
            }
            sums[k] = kept.bytes(k);
        }
        if (!seen.add(sums) || seen.rows > at.rows) {
            return KeptRead::NotAsRecorded;
        }
        if (!taken) {
            continue;
        }
        KeptRow row;
        // Each kept row is a group of its own, in group order.
        if (!readKeptRowKey(kept, row, 3) ||
            (!rows->empty() && !groupsBefore(rows->back().spno, rows->back().djtype, row.spno, row.djtype))) {
            taken = false;
            rows->clear();
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            row.sums.append(sums[k]);
            row.ends[k] = static_cast<int>(row.sums.size());
        }
        rows->push_back(std::move(row));
    }
    if (!seen.matches(at)) {
        return KeptRead::NotAsRecorded;
    }
    return taken || rows == nullptr ? KeptRead::Taken : KeptRead::StatementOnly;
}

// Drops the cutoff at `keepdate` and every later one, with their rows.
void dropCutoffsFrom(Connection& conn, const QString& keepdate)
{
    const Params from{{u":d"_s, keepdate}};
    conn.exec(u"delete from kjqyed where kid in (select kid from kjqyem where keepdate >= :d)"_s, from);
    conn.exec(u"delete from kjqyem where keepdate >= :d"_s, from);
}

// A code as SQL groups it, as one key of a code table: its class and its
// bytes without letter case.
void codeKey(std::string& out, const Spelling& spno)
{
    out.clear();
    out.push_back(static_cast<char>(spno.cls));
    out.append(spno.folded);
}

// A document type as one number, equal for two types exactly when SQL groups
// them together; 0 for a type too long for it (its spelling is compared).
quint64 typeKey(const Spelling& t)
{
    if (t.folded.size() > 6) {
        return 0;
    }
    quint64 k = (static_cast<quint64>(t.cls) + 1) << 56 | static_cast<quint64>(t.folded.size()) << 48;
    for (size_t i = 0; i < t.folded.size(); ++i) {
        k |= static_cast<quint64>(static_cast<unsigned char>(t.folded[i])) << (8 * i);
    }
    return k;
}

// A group (code and type as SQL groups them) as one key of a code table:
// each part's class, length and bytes without letter case.
void groupKey(std::string& out, const Spelling& spno, const Spelling& djtype)
{
    out.clear();
    for (const Spelling* s : {&spno, &djtype}) {
        const auto n = static_cast<quint32>(s->folded.size());
        out.push_back(static_cast<char>(s->cls));
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        out.append(s->folded);
    }
}

// Every current line dated from `fromDate` up to `cutoff` (not included), in
// the order of the documents' dates; throughLast tells those dated no later
// than `last` (a text, compared as the dates are). False when a line's code or
// type is neither text nor blob: only the statements handle those.
bool readLines(Connection& conn, const QString& fromDate, const QString& cutoff, const QByteArray& last,
               std::vector<MonthLine>& lines)
{
    lines.clear();
    RawStatement q(conn, u"select d.spno, m.djtype, "_s + lineKeySql() +
                             u", d.sl, d.je, d.cbje, d.rowid, m.djdate, d.pccode from djm m join djd d "
                             "on d.pid = m.pid where m.djdate >= ?1 and m.djdate < ?2"_s);
    q.bind(1, fromDate).bind(2, cutoff);
    while (q.next()) {
        MonthLine l;
        if (!readSpelling(q, 0, l.spno) || !readSpelling(q, 1, l.djtype) ||
            q.type(2) != RawStatement::Type::Integer) {
            return false;
        }
        l.fkey = q.int64(2);
        // Read as numbers before the sums read them, which may turn a text
        // into a number in place.
        l.slNumber = q.number(3);
        l.jeNumber = q.number(4);
        l.sl = q.sumInput(3);
        l.je = q.sumInput(4);
        l.cbje = q.sumInput(5);
        l.rowid = q.int64(6);
        l.pccodeNull = q.type(8) == RawStatement::Type::Null;
        if (!l.pccodeNull) {
            l.pccode = q.bytes(8);
        }
        // A text date (only a text lies between the two bounds), compared by
        // its bytes as the column compares.
        const std::string_view date = q.bytes(7);
        l.throughLast = date <= std::string_view(last.constData(), static_cast<size_t>(last.size()));
        lines.push_back(std::move(l));
    }
    return true;
}

// Rows of one position written into kjqyed in the order they are given, by
// statements of many rows each: running a statement for one row costs about as
// much as writing it. A row's spellings and sums must stay as they are until
// finish().
class KeptRowWriter {
public:
    struct Row {
        const Spelling* spno = nullptr;
        const Spelling* djtype = nullptr;
        qint64 fkey = 0;
        std::string_view sums[3];  // sl, je, cbje: a kept row's, or made[]
        QByteArray made[3];        // sums made here
    };

    KeptRowWriter(Connection& conn, qint64 kid)
        : m_conn(conn), m_kid(kid), m_rows(kRowsAtOnce), m_many(conn, insertSql(kRowsAtOnce))
    {
    }

    // The next row to fill; add() writes it.
    Row& next() { return m_rows[static_cast<size_t>(m_waiting)]; }
    // Sets sums to the blobs of made sums.
    static void setMade(Row& r, const ExactSum (&sums)[3])
    {
        for (int c = 0; c < 3; ++c) {
            r.made[c] = sums[c].toBlob();
            r.sums[c] = std::string_view(r.made[c].constData(), static_cast<size_t>(r.made[c].size()));
        }
    }
    void add()
    {
        if (++m_waiting == kRowsAtOnce) {
            flush(m_many, m_waiting);
            m_waiting = 0;
        }
    }
    void finish()
    {
        if (m_waiting > 0) {
            RawStatement rest(m_conn, insertSql(m_waiting));
            flush(rest, m_waiting);
            m_waiting = 0;
        }
    }
    // What the rows written give as their cutoff's record.
    const RowsRecord& record() const { return m_record; }

private:
    static constexpr int kRowsAtOnce = 64;

    static QString insertSql(int rows)
    {
        QString sql = u"insert into kjqyed (kid, n, spno, djtype, fkey, sl, je, cbje) values "_s;
        for (int r = 0; r < rows; ++r) {
            sql += r == 0 ? u"("_s : u", ("_s;
            sql += u"?1"_s;
            for (int c = 0; c < 7; ++c) {
                sql += u", ?"_s + QString::number(2 + 7 * r + c);
            }
            sql += u")"_s;
        }
        return sql;
    }

    void flush(RawStatement& ins, int rows)
    {
        ins.bind(1, m_kid);
        for (int r = 0; r < rows; ++r) {
            const Row& p = m_rows[static_cast<size_t>(r)];
            const int at = 2 + 7 * r;
            ins.bind(at, ++m_n);
            bindSpelling(ins, at + 1, *p.spno);
            bindSpelling(ins, at + 2, *p.djtype);
            ins.bind(at + 3, p.fkey);
            for (int c = 0; c < 3; ++c) {
                ins.bindBlobInPlace(at + 4 + c, p.sums[c]);
            }
            m_record.add(p.sums);
        }
        ins.run();
    }

    Connection& m_conn;
    qint64 m_kid;
    qint64 m_n = 0;
    std::vector<Row> m_rows;
    int m_waiting = 0;
    RawStatement m_many;
    RowsRecord m_record;
};

// The rows kept at one position plus `lines` (every line dated from its
// cutoff up to the next), written as the rows of `kid`: each line added to its
// group (a kept row's, or a group no row had yet), the groups written in the
// order SQL groups them, which is the kept rows' order. It gives the rows the
// grouping statement gives, and returns false when it meets what only that
// statement handles; the caller then clears what was written. `record` is
// what the rows written give as their cutoff's record.
bool mergeInto(Connection& conn, const std::vector<KeptRow>& base, const std::vector<MonthLine>& lines,
               qint64 kid, RowsRecord& record)
{
    // Groups numbered: the kept rows' first, then the new ones as met. A line
    // finds its code's kept rows by the code, then its type among them. The
    // passes below meet rows and lines in no order, so what they compare and
    // add is first copied into small arrays, in place of the rows and lines.
    struct CodeRows {
        quint32 first;
        quint32 end;
    };
    CodeTable<CodeRows> codes;
    std::vector<quint64> baseTypes(base.size());
    std::string key;
    size_t codeFrom = 0;  // the first kept row of the code being passed
    for (size_t k = 0; k < base.size(); ++k) {
        baseTypes[k] = typeKey(base[k].djtype);
        if (k > 0 && !base[k].spno.sameGroup(base[k - 1].spno)) {
            codeFrom = k;
        }
        if (k + 1 == base.size() || !base[k + 1].spno.sameGroup(base[k].spno)) {
            bool added = false;
            codeKey(key, base[k].spno);
            codes.find(key, added).value = {static_cast<quint32>(codeFrom), static_cast<quint32>(k + 1)};
        }
    }
    struct LineSums {
        qint64 fkey;
        SumInput sums[3];  // sl, je, cbje
    };
    std::vector<LineSums> lineSums;
    lineSums.reserve(lines.size());
    CodeTable<quint32> newGroupNumbers;
    std::vector<quint32> groupOf;
    groupOf.reserve(lines.size());
    std::vector<size_t> newGroups;  // a line of each new group, by its number
    for (size_t i = 0; i < lines.size(); ++i) {
        const MonthLine& l = lines[i];
        lineSums.push_back({l.fkey, {l.sl, l.je, l.cbje}});
        codeKey(key, l.spno);
        quint32 group = UINT32_MAX;
        if (const auto* c = codes.lookup(key)) {
            const quint64 type = typeKey(l.djtype);
            for (quint32 k = c->value.first; k < c->value.end; ++k) {
                if (type != 0 && baseTypes[k] != 0 ? type == baseTypes[k] : base[k].djtype.sameGroup(l.djtype)) {
                    group = k;
                    break;
                }
            }
        }
        if (group == UINT32_MAX) {
            bool added = false;
            groupKey(key, l.spno, l.djtype);
            auto& g = newGroupNumbers.find(key, added);
            if (added) {
                g.value = static_cast<quint32>(base.size() + newGroups.size());
                newGroups.push_back(i);
            }
            group = g.value;
        }
        groupOf.push_back(group);
    }
    // The lines of each group together, by a count of each group's lines.
    const size_t groupCount = base.size() + newGroups.size();
    std::vector<quint32> first(groupCount + 1, 0);
    for (const quint32 g : groupOf) {
        ++first[g + 1];
    }
    for (size_t g = 0; g < groupCount; ++g) {
        first[g + 1] += first[g];
    }
    std::vector<quint32> byGroup(lines.size());
    {
        std::vector<quint32> next(first.begin(), first.end() - 1);
        for (size_t i = 0; i < lines.size(); ++i) {
            byGroup[next[groupOf[i]]++] = static_cast<quint32>(i);
        }
    }
    // The new groups in the order SQL groups them, to go between the kept rows.
    std::vector<quint32> newOrder(newGroups.size());
    for (size_t j = 0; j < newOrder.size(); ++j) {
        newOrder[j] = static_cast<quint32>(j);
    }
    std::sort(newOrder.begin(), newOrder.end(), [&](quint32 a, quint32 b) {
        const MonthLine& x = lines[newGroups[a]];
        const MonthLine& y = lines[newGroups[b]];
        return groupsBefore(x.spno, x.djtype, y.spno, y.djtype);
    });

    KeptRowWriter out(conn, kid);
    size_t k = 0;
    size_t j = 0;
    while (k < base.size() || j < newOrder.size()) {
        const MonthLine* next = j < newOrder.size() ? &lines[newGroups[newOrder[j]]] : nullptr;
        const bool fromKept =
            k < base.size() &&
            (next == nullptr || groupsBefore(base[k].spno, base[k].djtype, next->spno, next->djtype));
        const size_t g = fromKept ? k : base.size() + newOrder[j++];
        const KeptRow* row = fromKept ? &base[k++] : nullptr;
        // Spelt as the group's first line.
        const MonthLine* firstLine = nullptr;
        qint64 fkey = row != nullptr ? row->fkey : 0;
        for (quint32 x = first[g]; x < first[g + 1]; ++x) {
            const LineSums& l = lineSums[byGroup[x]];
            if ((row == nullptr && firstLine == nullptr) || l.fkey < fkey) {
                firstLine = &lines[byGroup[x]];
                fkey = l.fkey;
            }
        }
        KeptRowWriter::Row& r = out.next();
        r.spno = firstLine != nullptr ? &firstLine->spno : &row->spno;
        r.djtype = firstLine != nullptr ? &firstLine->djtype : &row->djtype;
        r.fkey = fkey;
        if (first[g] == first[g + 1]) {
            // A kept sum nothing was added to is already in its one form.
            for (int c = 0; c < 3; ++c) {
                r.sums[c] = row->sum(c);
            }
        } else {
            ExactSum sums[3];
            if (row != nullptr) {
                for (int c = 0; c < 3; ++c) {
                    const std::string_view kept = row->sum(c);
                    if (!sums[c].addBlob(kept.data(), static_cast<int>(kept.size()))) {
                        return false;
                    }
                }
            }
            for (quint32 x = first[g]; x < first[g + 1]; ++x) {
                const LineSums& l = lineSums[byGroup[x]];
                for (int c = 0; c < 3; ++c) {
                    sums[c].add(l.sums[c]);
                }
            }
            KeptRowWriter::setMade(r, sums);
        }
        out.add();
    }
    out.finish();
    record = out.record();
    return true;
}

// A code's or a type's part of a group's key, as groupKey writes it, from the
// bytes of a column: its class, and its key's length and bytes.
void appendGroupPart(std::string& out, int cls, std::string_view bytes)
{
    out.push_back(static_cast<char>(cls));
    const size_t at = out.size();
    out.append(sizeof(quint32), '\0');
    if (cls == 1) {
        appendFoldedCode(out, bytes.data(), bytes.size());
    } else {
        out.append(bytes);
    }
    const auto n = static_cast<quint32>(out.size() - at - sizeof(quint32));
    std::memcpy(out.data() + at, &n, sizeof n);
}

// The rows kept at one position (`base`, none for the position before the
// first line) plus every line dated from its cutoff up to `cutoff`, as the
// grouping statement gives them, written as the rows of `kid`. The lines are
// read in one pass, in the order they lie when every line is read, each added
// to its group as it comes: years of lines are never held at once, nor sorted.
// False when a line holds what only the statement handles (a code or type
// that is a number, a place that is no whole number, a kept sum that cannot
// be read); the caller then clears what was written. `record` as mergeInto.
bool sumLinesInto(Connection& conn, const KeptPosition& from, const std::vector<KeptRow>& base,
                  const QString& cutoff, qint64 kid, RowsRecord& record)
{
    struct Group {
        Spelling spno;  // of its first line, or of the kept row
        Spelling djtype;
        qint64 fkey = 0;
        const KeptRow* kept = nullptr;
        bool lines = false;  // whether a line was added
        ExactSum sums[3];    // sl, je, cbje, once a line was added
    };
    std::vector<Group> groups;
    groups.reserve(base.size() + base.size() / 8 + 1024);
    CodeTable<quint32> byKey;
    std::string key;
    for (const KeptRow& r : base) {
        groupKey(key, r.spno, r.djtype);
        bool added = false;
        byKey.find(key, added).value = static_cast<quint32>(groups.size());
        Group& g = groups.emplace_back();
        g.spno = r.spno;
        g.djtype = r.djtype;
        g.fkey = r.fkey;
        g.kept = &r;
    }

    // Every line before the cutoff through the lines table in its order, each
    // finding its document by number; the lines after a kept position through
    // the documents' dates.
    const QString columns = u"select d.spno, m.djtype, "_s + lineKeySql() + u", d.sl, d.je, d.cbje "_s;
    RawStatement q(conn, from.isEmpty() ? columns + u"from djd d cross join djm m on m.pid = d.pid "
                                                    "where m.djdate < ?2"_s
                                        : columns + u"from djm m join djd d on d.pid = m.pid "
                                                    "where m.djdate >= ?1 and m.djdate < ?2"_s);
    if (!from.isEmpty()) {
        q.bind(1, from.keepdate);
    }
    q.bind(2, cutoff);
    while (q.next()) {
        const int spnoClass = spellingClass(q.type(0));
        const int typeClass = spellingClass(q.type(1));
        if (spnoClass < 0 || typeClass < 0 || q.type(2) != RawStatement::Type::Integer) {
            return false;
        }
        const std::string_view spno = q.bytes(0);
        const std::string_view djtype = q.bytes(1);
        const qint64 fkey = q.int64(2);
        key.clear();
        appendGroupPart(key, spnoClass, spno);
        appendGroupPart(key, typeClass, djtype);
        bool added = false;
        auto& e = byKey.find(key, added);
        if (added) {
            e.value = static_cast<quint32>(groups.size());
            groups.emplace_back();
        }
        Group& g = groups[e.value];
        // Spelt as the group's first line.
        if (added || fkey < g.fkey) {
            g.spno = {spnoClass, std::string(spno), {}};
            g.djtype = {typeClass, std::string(djtype), {}};
            for (Spelling* x : {&g.spno, &g.djtype}) {
                if (x->cls == 1) {
                    foldCodeInto(x->folded, x->bytes.data(), x->bytes.size());
                } else {
                    x->folded = x->bytes;
                }
            }
            g.fkey = fkey;
        }
        if (!g.lines) {
            g.lines = true;
            if (g.kept != nullptr) {
                for (int c = 0; c < 3; ++c) {
                    const std::string_view k = g.kept->sum(c);
                    if (!g.sums[c].addBlob(k.data(), static_cast<int>(k.size()))) {
                        return false;
                    }
                }
            }
        }
        for (int c = 0; c < 3; ++c) {
            g.sums[c].add(q.sumInput(3 + c));
        }
    }

    // The groups in the order SQL groups them.
    std::vector<quint32> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<quint32>(i);
    }
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        return groupsBefore(groups[a].spno, groups[a].djtype, groups[b].spno, groups[b].djtype);
    });
    KeptRowWriter out(conn, kid);
    for (const quint32 i : order) {
        const Group& g = groups[i];
        KeptRowWriter::Row& r = out.next();
        r.spno = &g.spno;
        r.djtype = &g.djtype;
        r.fkey = g.fkey;
        if (g.lines) {
            KeptRowWriter::setMade(r, g.sums);
        } else {
            // A kept sum nothing was added to is already in its one form.
            for (int c = 0; c < 3; ++c) {
                r.sums[c] = g.kept->sum(c);
            }
        }
        out.add();
    }
    out.finish();
    record = out.record();
    return true;
}

// What a position may be made from when already read: the rows kept at `at`
// when given, and, when given, every line dated from `linesFrom` up to
// `linesTo`, as they now are.
struct Loaded {
    KeptPosition at;
    const std::vector<KeptRow>* rows = nullptr;
    const std::vector<MonthLine>* lines = nullptr;
    QString linesFrom;
    QString linesTo;
};

// keepPositionAt, with what is already read. When the position at the cutoff
// was there already and its rows were read to check them against its record,
// the rows go into `rowsAt` and `readAt` tells how they were read.
Cutoff keep(Transaction& tx, const QString& cutoff, const Loaded& loaded,
            std::vector<KeptRow>* rowsAt = nullptr, std::optional<KeptRead>* readAt = nullptr)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);
    if (!DbSetup::hasSchemaAdditions(conn)) {
        return {};
    }
    // The newest cutoff at or before this one whose rows give its record. One
    // whose rows do not is dropped with every later one, and the next older
    // one looked at: rows already read in this transaction were checked when
    // they were read.
    Cutoff from;
    std::vector<KeptRow> rows;
    const std::vector<KeptRow>* base = nullptr;  // from's rows, when taken
    for (;;) {
        from = newestCutoff(conn, cutoff);
        if (from.at.isEmpty()) {
            break;
        }
        if (loaded.rows != nullptr && loaded.at.kid == from.at.kid &&
            loaded.at.keepdate == from.at.keepdate) {
            base = loaded.rows;
            break;
        }
        // The position asked for only needs its rows when the caller takes them.
        const bool onlyCheck = from.at.keepdate == cutoff && rowsAt == nullptr;
        const KeptRead read = readKeptRows(conn, from, onlyCheck ? nullptr : &rows);
        if (read != KeptRead::NotAsRecorded) {
            base = read == KeptRead::Taken && !onlyCheck ? &rows : nullptr;
            if (from.at.keepdate == cutoff && !onlyCheck) {
                *rowsAt = std::move(rows);
                *readAt = read;
            }
            break;
        }
        dropCutoffsFrom(conn, from.at.keepdate);
    }
    if (from.at.keepdate == cutoff) {
        return from;
    }
    conn.exec(u"insert into kjqyem (keepdate) values (:c)"_s, {{u":c"_s, cutoff}});
    const KeptPosition kept{conn.scalar(u"select kid from kjqyem where keepdate = :c"_s, {{u":c"_s, cutoff}})
                                .toLongLong(),
                            cutoff};
    // A number a cutoff deleted meanwhile had may come again: its rows go first.
    const Params byKid{{u":kid"_s, kept.kid}};
    conn.exec(u"delete from kjqyed where kid = :kid"_s, byKid);
    // The rows kept at the position before, when there is one, plus the
    // lines since: the month's lines as already read, else every line read
    // in one pass.
    const bool haveLines = base != nullptr && loaded.lines != nullptr &&
                           loaded.linesFrom == from.at.keepdate && loaded.linesTo == cutoff;
    if (from.at.isEmpty() || base != nullptr) {
        RowsRecord record;
        if (haveLines
                ? mergeInto(conn, *base, *loaded.lines, kept.kid, record)
                : sumLinesInto(conn, from.at, base != nullptr ? *base : rows, cutoff, kept.kid, record)) {
            return writeRecord(conn, kept, record);
        }
        conn.exec(u"delete from kjqyed where kid = :kid"_s, byKid);
    }
    Params params = linesBeforeParams(from.at, cutoff);
    params.emplace_back(u":newkid"_s, kept.kid);
    // One row per code and type as SQL groups them (without letter case), in
    // that order, spelt as its first line (the row with the least fkey).
    conn.exec(
        u"insert into kjqyed (kid, n, spno, djtype, fkey, sl, je, cbje) "
        "select :newkid, row_number() over (order by spno collate nocase, djtype collate nocase), "
        "spno, djtype, min(fkey), exact_acc(sl, ksl), exact_acc(je, kje), exact_acc(cbje, kcbje) from ("_s +
            linesBeforeSql(from.at) + u") group by spno collate nocase, djtype collate nocase"_s,
        params);
    // What the rows written give, read back.
    RowsRecord record;
    RawStatement written(conn, u"select sl, je, cbje from kjqyed where kid = ?1"_s);
    written.bind(1, kept.kid);
    while (written.next()) {
        const std::string_view sums[3] = {written.bytes(0), written.bytes(1), written.bytes(2)};
        record.add(sums);
    }
    return writeRecord(conn, kept, record);
}

}  // namespace

KeptPosition keepPositionAt(Transaction& tx, const QString& cutoff)
{
    return keep(tx, cutoff, {}).at;
}

KeptPosition keptPositionAtOrBefore(Connection& conn, const QString& at)
{
    if (!DbSetup::hasSchemaAdditions(conn)) {
        return {};
    }
    // The newest whose rows give its record: one whose rows do not, which
    // only the month-end drops, is passed over for the one before it.
    QString before;
    for (;;) {
        const Cutoff c = newestCutoff(conn, at, before);
        if (c.at.isEmpty() || readKeptRows(conn, c, nullptr) == KeptRead::Taken) {
            return c.at;
        }
        before = c.at.keepdate;
    }
}

void pruneKeptPositions(Transaction& tx)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);
    if (!DbSetup::hasSchemaAdditions(conn)) {
        return;
    }
    conn.exec(u"delete from kjqyem where kid not in (select kid from kjqyem order by keepdate desc limit :n)"_s,
              {{u":n"_s, kKeptCutoffs}});
    // The few numbers the rows have, found by seeking along their key rather
    // than reading every row; the rows of those no cutoff owns go.
    std::vector<qint64> orphans;
    QVariant kid = conn.scalar(u"select min(kid) from kjqyed"_s);
    while (!kid.isNull()) {
        const Params at{{u":kid"_s, kid}};
        if (conn.scalar(u"select count(*) from kjqyem where kid = :kid"_s, at).toInt() == 0) {
            orphans.push_back(kid.toLongLong());
        }
        kid = conn.scalar(u"select min(kid) from kjqyed where kid > :kid"_s, at);
    }
    for (const qint64 k : orphans) {
        conn.exec(u"delete from kjqyed where kid = :kid"_s, {{u":kid"_s, k}});
    }
}

// ---------------------------------------------------------------- one month

namespace {

// The goods rows' numbers and codes (by code without letter case), in their
// order in the table.
struct GoodsRows {
    std::vector<qint64> rowids;
    CodeTable<quint32> byCode;
};

}  // namespace

struct KeptMonth::Rows {
    // The position at the month's first moment and its rows, once read.
    bool haveRows = false;
    KeptPosition at;
    std::vector<KeptRow> rows;
    // Once the goods' opening is written from them: the goods rows and what
    // each one's cbsl and cbje now hold.
    bool opening = false;
    GoodsRows goods;
    std::vector<double> cbsl;
    std::vector<double> cbje;
    // Once read for the month's costs: the month's lines as they now are.
    bool haveLines = false;
    std::vector<MonthLine> lines;
    QString linesFrom;
    QString linesTo;

    Loaded loaded() const
    {
        return {at, haveRows ? &rows : nullptr, haveLines ? &lines : nullptr, linesFrom, linesTo};
    }
};

KeptMonth::KeptMonth(Transaction& tx, const QDate& sdt, const QDate& edt) : m_tx(tx), m_sdt(sdt), m_edt(edt) {}

KeptMonth::~KeptMonth() = default;

namespace {

bool isOneOf(const Spelling& t, std::initializer_list<const char*> types)
{
    if (t.cls != 1) {
        return false;
    }
    for (const char* x : types) {
        if (t.folded == x) {
            return true;
        }
    }
    return false;
}

// A cost to be written to a line, kept in the line as the column then reads
// it: a value that is no number is stored as null, a zero of either sign as 0.
SumInput costWritten(MonthLine& l, double v)
{
    if (std::isnan(v)) {
        l.cbje = {};
        return {};
    }
    l.cbje = {SumInput::Real, 0, v == 0 ? 0.0 : v};
    return {SumInput::Real, 0, v};
}

// Binds a cost written to a line as ?1 and keeps it in the line.
void bindCost(RawStatement& upd, MonthLine& l, double v)
{
    const SumInput written = costWritten(l, v);
    if (written.kind == SumInput::None) {
        upd.bindNull(1);
    } else {
        upd.bind(1, written.real);
    }
}

// A part of a goods row's opening: a kept row (its quantity, and its amount
// or, taken away, its cost) or the two numbers of a stock balance row or a
// receipt line.
struct OpeningPart {
    quint32 goods;  // the goods row's place in the goods' order
    const KeptRow* kept;
    bool negated;
    SumInput sl;
    SumInput je;
};

GoodsRows readGoodsRows(Connection& conn)
{
    GoodsRows g;
    RawStatement q(conn, u"select rowid, spno from goods"_s);
    std::string key;
    while (q.next()) {
        // Only a text code is met by the lines' text codes.
        if (q.type(1) != RawStatement::Type::Text) {
            continue;
        }
        const std::string_view code = q.bytes(1);
        foldCodeInto(key, code.data(), code.size());
        bool added = false;
        g.byCode.find(key, added).value = static_cast<quint32>(g.rowids.size());
        g.rowids.push_back(q.int64(0));
    }
    return g;
}

// Rows of (code, two numbers read as coalesce(x, 0)), each a part of the
// opening of the goods row of its code, when there is one.
void readParts(Connection& conn, GoodsRows& goods, const QString& sql, const std::vector<QByteArray>& binds,
               std::vector<OpeningPart>& parts)
{
    RawStatement q(conn, sql);
    for (size_t b = 0; b < binds.size(); ++b) {
        q.bindText(static_cast<int>(b) + 1, binds[b]);
    }
    const auto orZero = [&q](int col) {
        const SumInput x = q.sumInput(col);
        return x.kind == SumInput::None ? SumInput{SumInput::Whole, 0, 0} : x;
    };
    std::string key;
    while (q.next()) {
        if (q.type(0) != RawStatement::Type::Text) {
            continue;
        }
        const std::string_view code = q.bytes(0);
        foldCodeInto(key, code.data(), code.size());
        if (const auto* g = goods.byCode.lookup(key)) {
            parts.push_back({g->value, nullptr, false, orZero(1), orZero(2)});
        }
    }
}

}  // namespace

bool KeptMonth::keepStart()
{
    const QString cutoff = DateTimeText::dayStart(m_sdt);
    std::vector<KeptRow> rows;
    std::optional<KeptRead> read;
    const Cutoff at = keep(m_tx, cutoff, m_rows ? m_rows->loaded() : Loaded(), &rows, &read);
    if (at.at.keepdate != cutoff) {
        return false;
    }
    if (!m_rows) {
        m_rows = std::make_unique<Rows>();
    }
    if (!m_rows->haveRows || m_rows->at.kid != at.at.kid) {
        m_rows->haveRows = false;
        m_rows->at = at.at;
        // The rows as read to check them, or, of a position made just now, read.
        if (!read) {
            read = readKeptRows(m_tx.connection(), at, &rows);
        }
        if (*read != KeptRead::Taken) {
            return false;
        }
        m_rows->rows = std::move(rows);
        m_rows->haveRows = true;
    }
    return true;
}

bool KeptMonth::writeGoodsOpening(bool withMonthReceipts, bool layer)
{
    Connection& conn = m_tx.connection();
    const QString cutoff = DateTimeText::dayStart(m_sdt);
    if (!keepStart()) {
        return false;
    }

    // Every part of every goods row's opening, then summed row by row.
    m_rows->opening = false;
    m_rows->goods = readGoodsRows(conn);
    GoodsRows& goods = m_rows->goods;
    std::vector<OpeningPart> parts;
    for (const KeptRow& r : m_rows->rows) {
        if (r.spno.cls != 1) {
            continue;
        }
        const bool receipt = isOneOf(r.djtype, {"101", "102", "501"});
        if (!receipt && !isOneOf(r.djtype, {"201", "202", "203"})) {
            continue;
        }
        if (const auto* g = goods.byCode.lookup(r.spno.folded)) {
            parts.push_back({g->value, &r, !receipt, {}, {}});
        }
    }
    readParts(conn, goods, u"select spno, qcsl, qcje from bala"_s, {}, parts);
    if (withMonthReceipts) {
        readParts(conn, goods,
                  u"select d.spno, d.sl, d.je from djm m join djd d on d.pid = m.pid "
                  "where m.djtype in ('101', '102') and m.djdate between ?1 and ?2"_s,
                  {cutoff.toUtf8(), DateTimeText::dayEnd(m_edt).toUtf8()}, parts);
    }
    // The parts of each goods row together, by a count of each row's parts.
    const size_t n = goods.rowids.size();
    std::vector<quint32> first(n + 1, 0);
    for (const OpeningPart& p : parts) {
        ++first[p.goods + 1];
    }
    for (size_t i = 0; i < n; ++i) {
        first[i + 1] += first[i];
    }
    std::vector<const OpeningPart*> byGoods(parts.size());
    {
        std::vector<quint32> next(first.begin(), first.end() - 1);
        for (const OpeningPart& p : parts) {
            byGoods[next[p.goods]++] = &p;
        }
    }
    // Every row's position before anything is written: a kept sum that cannot
    // be read sends the whole opening to the statements.
    struct Position {
        double sl;
        double je;
    };
    std::vector<Position> positions(n);
    for (size_t i = 0; i < n; ++i) {
        if (first[i] == first[i + 1]) {
            continue;
        }
        ExactSum sl;
        ExactSum je;
        for (quint32 k = first[i]; k < first[i + 1]; ++k) {
            const OpeningPart& p = *byGoods[k];
            if (p.kept != nullptr) {
                // The kept row's quantity and, for a receipt its amount, for an
                // issue its cost, taken away for an issue.
                const std::string_view quantity = p.kept->sum(0);
                const std::string_view value = p.kept->sum(p.negated ? 2 : 1);
                if (!sl.addBlob(quantity.data(), static_cast<int>(quantity.size()), p.negated) ||
                    !je.addBlob(value.data(), static_cast<int>(value.size()), p.negated)) {
                    return false;
                }
            } else {
                sl.add(p.sl);
                je.add(p.je);
            }
        }
        positions[i] = {sl.value(), je.value()};
    }
    // Each goods row once, in the table's order: its position, 0 where it has
    // none; the opening layer only where it has one. A position that is no
    // number (infinities of both signs) binds as null and counts as none.
    RowValues values(2);
    // What the rows then hold, as the issues' costs read it.
    const auto stored = [](double v) { return std::isnan(v) || v == 0 ? 0.0 : v; };
    m_rows->cbsl.assign(n, 0.0);
    m_rows->cbje.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        if (first[i] == first[i + 1]) {
            values.add(goods.rowids[i], {SumInput{}, SumInput{}});
        } else {
            values.add(goods.rowids[i],
                       {{SumInput::Real, 0, positions[i].sl}, {SumInput::Real, 0, positions[i].je}});
            m_rows->cbsl[i] = stored(positions[i].sl);
            m_rows->cbje[i] = stored(positions[i].je);
        }
    }
    updateRows(conn,
               layer ? u"update goods set cbsl = coalesce(row_value(?1, rowid, 0), 0), "
                       "cbje = coalesce(row_value(?1, rowid, 1), 0), qcsl = coalesce(row_value(?1, rowid, 0), qcsl), "
                       "qcje = coalesce(row_value(?1, rowid, 1), qcje)"_s
                     : u"update goods set cbsl = coalesce(row_value(?1, rowid, 0), 0), "
                       "cbje = coalesce(row_value(?1, rowid, 1), 0)"_s,
               values);
    m_rows->opening = true;
    return true;
}

bool KeptMonth::costIssuesAtAverage()
{
    if (!m_rows || !m_rows->opening) {
        return false;
    }
    if (!readMonthLines()) {
        return false;
    }
    Rows& r = *m_rows;
    // Each issue line of the month whose code is a goods row's, once:
    //   case when abs(g.cbsl) < 0.00001 then 0
    //   else roundfloat(coalesce(sl, 0) * g.cbje / g.cbsl, 2) end
    // worked as SQL works it (a result that is no number is null), and the
    // line's cost as it then reads, for the position kept after the month.
    RowValues costs(1);
    for (MonthLine& l : r.lines) {
        if (!l.throughLast || l.spno.cls != 1 || !isOneOf(l.djtype, {"201", "202", "203", "301"})) {
            continue;
        }
        const auto* g = r.goods.byCode.lookup(l.spno.folded);
        if (g == nullptr) {
            continue;
        }
        const double cbsl = r.cbsl[g->value];
        if (std::fabs(cbsl) < 0.00001) {
            costs.add(l.rowid, {{SumInput::Whole, 0, 0}});
            l.cbje = {SumInput::Real, 0, 0.0};
        } else {
            const double sl = l.sl.kind == SumInput::None    ? 0.0
                              : l.sl.kind == SumInput::Whole ? static_cast<double>(l.sl.whole)
                                                             : l.sl.real;
            const double x = sl * r.cbje[g->value] / cbsl;
            const double v = std::isnan(x) ? x : RoundFloat(x, 2);
            costs.add(l.rowid, {costWritten(l, v)});
        }
    }
    updateRows(m_tx.connection(), u"update djd set cbje = row_value(?1, rowid, 0)"_s, costs);
    return true;
}

bool KeptMonth::readMonthLines()
{
    if (!m_rows) {
        m_rows = std::make_unique<Rows>();
    }
    Rows& r = *m_rows;
    if (r.haveLines) {
        return true;
    }
    r.linesFrom = DateTimeText::dayStart(m_sdt);
    r.linesTo = DateTimeText::dayStart(m_edt.addDays(1));
    if (!readLines(m_tx.connection(), r.linesFrom, r.linesTo, DateTimeText::dayEnd(m_edt).toUtf8(), r.lines)) {
        r.lines.clear();
        return false;
    }
    r.haveLines = true;
    return true;
}

size_t KeptMonth::monthLineCount() const
{
    return m_rows && m_rows->haveLines ? m_rows->lines.size() : 0;
}

KeptMonth::LineFacts KeptMonth::monthLine(size_t i) const
{
    const MonthLine& l = m_rows->lines[i];
    const auto text = [](bool null, const std::string& bytes) {
        return null ? QString() : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    };
    return {text(l.djtype.cls == 0, l.djtype.bytes), text(l.pccodeNull, l.pccode), l.slNumber, l.jeNumber,
            l.throughLast};
}

void KeptMonth::writeMonthLineCosts(const std::vector<std::pair<size_t, double>>& costs)
{
    RawStatement upd(m_tx.connection(), u"update djd set cbje = :v where rowid = :rowid"_s);
    for (const auto& [i, cost] : costs) {
        MonthLine& l = m_rows->lines[i];
        bindCost(upd, l, cost);
        upd.bind(2, l.rowid).run();
    }
}

void KeptMonth::keepNext()
{
    keep(m_tx, DateTimeText::dayStart(m_edt.addDays(1)), m_rows ? m_rows->loaded() : Loaded());
}
