#include "StockCostReport.h"

#include "KeptPosition.h"

#include "core/DateTimeText.h"
#include "core/MyFun.h"
#include "core/RecordSet.h"

#include <QHash>
#include <QVector>

#include <cmath>

namespace {

enum Field {
    F_spno, F_spname, F_spmodal, F_spdw, F_typename, F_colorname, F_sizename,
    F_qcsl, F_qcje, F_grsl, F_grje, F_fgsl, F_fgje, F_pdsl, F_pdje,
    F_xssl, F_xsje, F_fxsl, F_fxje, F_lssl, F_lsje, F_qmsl, F_qmje, F_qmprice,
    F_count
};

const char* const kFieldNames[F_count] = {
    "spno", "spname", "spmodal", "spdw", "typename", "colorname", "sizename",
    "qcsl", "qcje", "grsl", "grje", "fgsl", "fgje", "pdsl", "pdje",
    "xssl", "xsje", "fxsl", "fxje", "lssl", "lsje", "qmsl", "qmje", "qmprice"};

// How a document type moves the stock: receipts add the document's amount,
// issues take the calculated cost; the columns of its quantity and value.
struct TypeColumns {
    const char* djtype;
    bool receipt;
    Field sl;
    Field je;
};
const TypeColumns kTypes[] = {
    {"101", true, F_grsl, F_grje}, {"102", true, F_fgsl, F_fgje}, {"302", true, F_pdsl, F_pdje},
    {"201", false, F_xssl, F_xsje}, {"202", false, F_fxsl, F_fxje}, {"203", false, F_lssl, F_lsje},
};

const TypeColumns* typeColumns(const QString& djtype)
{
    for (const TypeColumns& t : kTypes) {
        if (djtype == QLatin1String(t.djtype)) {
            return &t;
        }
    }
    return nullptr;
}

double num(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// A number read from the database: empty stays empty.
QVariant numberOrEmpty(const QVariant& v)
{
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

QString filters(const CostReportFilter& f, Params& params)
{
    QString sql;
    if (!f.brandNo.isEmpty()) {
        sql += QStringLiteral(" and g.brandno=:brandno");
        params.emplace_back(QStringLiteral(":brandno"), f.brandNo);
    }
    if (!f.typeNo.isEmpty()) {
        sql += QStringLiteral(" and g.typeno=:typeno");
        params.emplace_back(QStringLiteral(":typeno"), f.typeNo);
    }
    return sql;
}

struct Movement {
    QString spno;
    QString djtype;
    QVariant sl;
    QVariant cbje;
    QVariant je;
};

// Tells the progress a few hundred times per pass at most, and at its end.
class Pass {
public:
    Pass(const ReportProgress& progress, int maximum)
        : m_progress(progress), m_max(maximum), m_step(std::max(1, maximum / 200))
    {
        if (m_progress) {
            m_progress(0, m_max);
        }
    }
    void at(int i)
    {
        if (m_progress && i % m_step == 0) {
            m_progress(i, m_max);
        }
    }
    ~Pass()
    {
        if (m_progress) {
            m_progress(m_max, m_max);
        }
    }

private:
    const ReportProgress& m_progress;
    int m_max;
    int m_step;
};

class Builder {
public:
    QVector<QVector<QVariant>> rows;

    QVector<QVariant>& rowFor(const QString& spno)
    {
        const auto it = m_index.constFind(spno);
        if (it != m_index.constEnd()) {
            return rows[*it];
        }
        m_index.insert(spno, static_cast<int>(rows.size()));
        rows.append(QVector<QVariant>(F_count));
        rows.back()[F_spno] = spno;
        return rows.back();
    }

    // The row of a code, or nullptr.
    QVector<QVariant>* find(const QString& spno)
    {
        const auto it = m_index.constFind(spno);
        return it == m_index.constEnd() ? nullptr : &rows[*it];
    }

private:
    QHash<QString, int> m_index;
};

bool filtersGoods(const CostReportFilter& f)
{
    return !f.typeNo.isEmpty() || !f.brandNo.isEmpty();
}

// " and <code> in (the codes of the goods the filters take)": a line or kept
// row is matched to them as the join on the goods matches it, without letter
// case, and the codes are held in memory for the statement.
QString codeOfFilteredGoods(const QString& code, const CostReportFilter& f, Params& params)
{
    return QStringLiteral(" and ") + code + QStringLiteral(" in (select g.spno from goods g where 1=1") +
           filters(f, params) + QLatin1Char(')');
}

// With a filter on the goods, the lines of a stretch of dates are read either
// through the documents of those dates, each line then matched to the codes
// of the filtered goods, or through the goods: every line they ever had, each
// one's document looked up out of date order, which costs more than ten times
// as much a line. The shop's file has no statistics for the planner to weigh
// the two, so the lines are counted through the indexes, and the dates are
// taken while the stretch holds at most twelve times the lines of the goods.
// Either way gives the same rows.
class LinePlans {
public:
    LinePlans(Connection& conn, const CostReportFilter& f) : m_conn(conn), m_f(f) {}

    // Whether the lines dated from `from` (empty: from the first) up to `to`,
    // `to` itself included when asked, are read through their documents.
    bool throughDates(const QString& from, const QString& to, bool toIncluded)
    {
        if (!filtersGoods(m_f)) {
            return true;
        }
        if (m_goodsLines < 0) {
            Params params;
            const QString where = filters(m_f, params);
            const QString sql =
                QStringLiteral("select count(*) from goods g cross join djd d on d.spno=g.spno where 1=1") +
                where;
            m_goodsLines = m_conn.scalar(sql, params).toLongLong();
        }
        // Counting stops once the stretch holds more.
        const qint64 most = 12 * m_goodsLines;
        Params params{{QStringLiteral(":to"), to}, {QStringLiteral(":n"), most + 1}};
        QString range = toIncluded ? QStringLiteral("m.djdate<=:to") : QStringLiteral("m.djdate<:to");
        if (!from.isEmpty()) {
            range += QStringLiteral(" and m.djdate>=:from");
            params.emplace_back(QStringLiteral(":from"), from);
        }
        const QString sql = QStringLiteral(
                                "select count(*) from (select 1 from djm m cross join djd d on d.pid=m.pid"
                                " where ") +
                            range + QStringLiteral(" limit :n)");
        return m_conn.scalar(sql, params).toLongLong() <= most;
    }

private:
    Connection& m_conn;
    const CostReportFilter& m_f;
    qint64 m_goodsLines = -1;
};

// The period's lines summed exactly per code and type, each group spelt as its
// first line by document and line (numbered as the kept positions number a
// line), whichever way the lines are read.
QVector<Movement> periodMovements(Connection& conn, const CostReportFilter& f, bool throughDates)
{
    Params params{{QStringLiteral(":sdt"), DateTimeText::fromDateTime(f.sdt)},
                  {QStringLiteral(":edt"), DateTimeText::fromDateTime(f.edt)}};
    QString lines;
    QString where;
    if (!filtersGoods(f) || throughDates) {
        lines = QStringLiteral("djm m cross join djd d on d.pid=m.pid");
        if (filtersGoods(f)) {
            where = codeOfFilteredGoods(QStringLiteral("d.spno"), f, params);
        }
    } else {
        lines = QStringLiteral("goods g cross join djd d on d.spno=g.spno cross join djm m on m.pid=d.pid");
        where = filters(f, params);
    }
    Query q(conn);
    q.exec(QStringLiteral("select d.spno,m.djtype,min(") + lineKeySql() +
               QStringLiteral("),exact_sum(d.sl),exact_sum(d.cbje),exact_sum(d.je) from ") +
               lines + QStringLiteral(" where m.djdate>=:sdt and m.djdate<=:edt") + where +
               QStringLiteral(" group by d.spno,m.djtype order by d.spno,m.djtype"),
           params);
    QVector<Movement> out;
    while (q.next()) {
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(3), q.value(4), q.value(5)});
    }
    return out;
}

void addTo(QVariant& cell, double value)
{
    cell = num(cell) + value;
}

void build(Connection& conn, Builder& b, const CostReportFilter& f, const ReportProgress& progress)
{
    // Every statement sees the same state of the file, kept positions included.
    const ReadSnapshot snapshot(conn);
    // Opening balances, in code order.
    {
        Params params;
        const QString sql = QStringLiteral(
                                "select b.spno,exact_sum(b.qcsl) as sl,exact_sum(b.qcje) as je from bala b"
                                " left join goods g on b.spno=g.spno where 1=1") +
                            filters(f, params) + QStringLiteral(" group by b.spno order by b.spno");
        Query q(conn);
        q.exec(sql, params);
        while (q.next()) {
            QVector<QVariant>& row = b.rowFor(q.value(0).toString());
            row[F_qcsl] = numberOrEmpty(q.value(1));
            row[F_qcje] = numberOrEmpty(q.value(2));
        }
    }
    // Documents before the period join the opening: summed exactly per code and
    // type from the newest kept position on, each group spelt as its first line
    // by document and line.
    LinePlans plans(conn, f);
    {
        const QString cutoff = DateTimeText::fromDateTime(f.sdt);
        const KeptPosition from = keptPositionAtOrBefore(conn, cutoff);
        Params params = linesBeforeParams(from, cutoff);
        const bool dates = plans.throughDates(from.isEmpty() ? QString() : from.keepdate, cutoff, false);
        QString join;
        QString where;
        if (dates && filtersGoods(f)) {
            where = codeOfFilteredGoods(QStringLiteral("%1"), f, params);
        } else {
            join = QStringLiteral(" left join goods g on %1=g.spno");
            where = filters(f, params);
        }
        Query q(conn);
        q.exec(QStringLiteral("select spno,djtype,min(fkey),exact_sum(sl,ksl),"
                              "exact_sum(cbje,kcbje),exact_sum(je,kje) from (") +
                   linesBeforeSql(from, join, where, dates ? LinesThrough::Dates : LinesThrough::Planner) +
                   QStringLiteral(") group by spno collate nocase,djtype collate nocase"
                                  " order by spno collate nocase,djtype collate nocase"),
               params);
        QVector<Movement> before;
        while (q.next()) {
            before.append({q.value(0).toString(), q.value(1).toString(), q.value(3), q.value(4), q.value(5)});
        }
        q.close();
        Pass pass(progress, static_cast<int>(before.size()));
        for (int i = 0; i < before.size(); ++i) {
            pass.at(i);
            const Movement& mv = before[i];
            QVector<QVariant>& row = b.rowFor(mv.spno);
            if (const TypeColumns* t = typeColumns(mv.djtype)) {
                const double sign = t->receipt ? 1.0 : -1.0;
                addTo(row[F_qcsl], sign * num(mv.sl));
                addTo(row[F_qcje], sign * num(t->receipt ? mv.je : mv.cbje));
            }
        }
    }
    // The period's documents, each type into its columns.
    {
        const QVector<Movement> period = periodMovements(
            conn, f,
            plans.throughDates(DateTimeText::fromDateTime(f.sdt), DateTimeText::fromDateTime(f.edt), true));
        Pass pass(progress, static_cast<int>(period.size()));
        for (int i = 0; i < period.size(); ++i) {
            pass.at(i);
            const Movement& mv = period[i];
            QVector<QVariant>& row = b.rowFor(mv.spno);
            if (const TypeColumns* t = typeColumns(mv.djtype)) {
                row[t->sl] = numberOrEmpty(mv.sl);
                row[t->je] = numberOrEmpty(t->receipt ? mv.je : mv.cbje);
            }
        }
    }
    // Names, all in one statement (goods of a missing category get none), and
    // the closing figures.
    {
        Params params;
        const QString sql = QStringLiteral(
                                "select g.spno,g.spname,g.spmodal,g.spdw,t.typename,colorname,sizename"
                                " from ((goods g inner join goodstype t on g.typeno=t.typeno)"
                                " left join colors c on g.colorno=c.colorno)"
                                " left join sizes s on g.sizeno=s.sizeno where 1=1") +
                            filters(f, params);
        Query q(conn);
        q.exec(sql, params);
        while (q.next()) {
            if (QVector<QVariant>* row = b.find(q.value(0).toString())) {
                for (int k = 0; k < 6; ++k) {
                    (*row)[F_spname + k] = q.value(1 + k);
                }
            }
        }
    }
    Pass pass(progress, static_cast<int>(b.rows.size()));
    for (int i = 0; i < b.rows.size(); ++i) {
        pass.at(i);
        QVector<QVariant>& row = b.rows[i];
        const double q = num(row[F_qcsl]) + num(row[F_grsl]) + num(row[F_fgsl]) + num(row[F_pdsl]) -
                         num(row[F_xssl]) - num(row[F_fxsl]) - num(row[F_lssl]);
        const double v = num(row[F_qcje]) + num(row[F_grje]) + num(row[F_fgje]) + num(row[F_pdje]) -
                         num(row[F_xsje]) - num(row[F_fxje]) - num(row[F_lsje]);
        row[F_qmsl] = RoundFloat(q, 2);
        row[F_qmje] = RoundFloat(v, 2);
        row[F_qmprice] = std::fabs(q) > 0.00001 ? RoundFloat(v / q, 2) : 0.0;
    }
}

}  // namespace

void defineKcSumCbFields(RecordSet& tmp)
{
    if (tmp.hasField(QStringLiteral("qmprice"))) {
        return;
    }
    for (int i = 0; i < F_count; ++i) {
        tmp.addField(QLatin1String(kFieldNames[i]), i < F_qcsl ? QMetaType::QString : QMetaType::Double);
    }
}

void buildKcSumCb(Connection& conn, RecordSet& tmp, const CostReportFilter& f, const ReportProgress& progress)
{
    defineKcSumCbFields(tmp);
    Builder b;
    try {
        build(conn, b, f, progress);
    } catch (...) {
        tmp.openRows(std::move(b.rows));
        throw;
    }
    tmp.openRows(std::move(b.rows));
}
