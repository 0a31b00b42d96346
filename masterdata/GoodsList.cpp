#include "GoodsList.h"

#include "core/CodeTable.h"

#include <algorithm>
#include <string>

namespace {

QHash<QString, QString> readNames(Connection& conn, const QString& sql)
{
    QHash<QString, QString> names;
    Query q(conn);
    q.exec(sql);
    while (q.next()) {
        names.insert(q.value(0).toString(), q.value(1).isNull() ? QString() : q.value(1).toString());
    }
    return names;
}

}  // namespace

namespace {

// The rows of a category and all below it: typeno starts with the code as typed;
// the root's empty code stands for every goods item that has a category.
ListQuery categoryCondition(const QString& typeno)
{
    if (typeno.isEmpty()) {
        return {QStringLiteral("typeno is not null"), {}};
    }
    return {QStringLiteral("typeno like :code escape '\\'"),
            {{QStringLiteral(":code"), PickerQueries::likeStartsWith(typeno)}}};
}

// A byte as a column declared "collate nocase" compares it, as a number from
// 0 to 255.
unsigned char folded(char c)
{
    return static_cast<unsigned char>(foldCodeByte(c));
}

// Eight bytes of a text from `from`, folded, as a number that orders as they
// do (zeros after a shorter text, which comes first, and after a zero byte,
// beyond which the collation compares two texts only by their lengths).
quint64 head(const std::string& text, size_t from = 0)
{
    const size_t zero = text.find('\0');
    const size_t end = zero == std::string::npos ? text.size() : zero;
    quint64 h = 0;
    for (size_t i = from; i < from + 8; ++i) {
        h = (h << 8) | (i < end ? folded(text[i]) : 0u);
    }
    return h;
}

// Whether the first `bytes` bytes of texts, zeros after the shorter, order
// them as the collation does and tell equal ones: the text fits and holds no
// zero byte of its own.
bool fitsIn(const std::string& text, size_t bytes)
{
    return text.size() <= bytes && text.find('\0') == std::string::npos;
}

// A row of the flag check: its code and style as SQLite holds them, and its
// stored flags.
struct FlagRow {
    std::string spno;
    std::string style;  // empty for a missing style
    bool noStyle = false;
    int font = -1;  // stored flags, -1 for Null
    int line = -1;
};

// A row's place in the list's order: the first bytes of its style and code.
struct FlagKey {
    quint64 style;
    quint64 spno[2];
    int row;
    bool styleFits;
    bool spnoFits;
};

}  // namespace

// The rows and keys of the flag check, kept from one opening to the next: a
// category of every goods item needs tens of megabytes, which, freed after each
// opening, the allocator may hand back to the system and have to fault in again.
struct GoodsList::FlagWork {
    std::vector<FlagRow> rows;
    std::vector<FlagKey> keys;
};

ListQuery goodsOfCategory(const QString& typeno)
{
    ListQuery q = categoryCondition(typeno);
    q.sql = QStringLiteral("select * from goods where ") + q.sql + QStringLiteral(" order by spmodal,spno");
    return q;
}

StyleFlags ComputeStyleFlags(const RecordSet& rows)
{
    const int n = rows.recordCount();
    const int f = rows.fieldIndex(QStringLiteral("spmodal"));
    QVector<QString> styles(n);
    for (int i = 0; i < n; ++i) {
        styles[i] = rows.valueAt(i, f).toString();
    }
    StyleFlags flags;
    flags.fontflag.resize(n);
    flags.lineflag.resize(n);
    for (int i = 0; i < n; ++i) {
        flags.fontflag[i] = i > 0 && styles[i] == styles[i - 1] ? 1 : 0;
        flags.lineflag[i] = i + 1 < n && styles[i] == styles[i + 1] ? 1 : 0;
    }
    return flags;
}

GoodsList::GoodsList(Connection& conn) : qry(&conn), m_conn(conn), m_flagWork(std::make_unique<FlagWork>())
{
    // A category may hold every goods item: the list is read a page at a time
    // as the grid shows it.
    qry.setFetchOnDemand(100);
    const struct {
        const char* name;
        const char* field;
        QHash<QString, QString> GoodsList::*names;
    } calcs[] = {
        {"_typename", "typeno", &GoodsList::m_types},
        {"_brandname", "brandno", &GoodsList::m_brands},
        {"_colorname", "colorno", &GoodsList::m_colors},
        {"_sizename", "sizeno", &GoodsList::m_sizes},
    };
    for (const auto& c : calcs) {
        const QString field = QString::fromLatin1(c.field);
        QHash<QString, QString>* names = &(this->*c.names);
        qry.addCalcField(QString::fromLatin1(c.name), [field, names](const RecordSet& rs, int row) {
            const QVariant code = rs.valueAt(row, field);
            return code.isNull() ? QVariant(QString()) : QVariant(names->value(code.toString()));
        });
    }
}

GoodsList::~GoodsList() = default;

int GoodsList::open(const QString& typeno)
{
    m_types = readNames(m_conn, QStringLiteral("select typeno, typename from goodstype"));
    m_brands = readNames(m_conn, QStringLiteral("select brandno, brandname from brand"));
    if (!m_colorsRead) {
        m_colors = readNames(m_conn, QStringLiteral("select colorno, colorname from colors"));
        m_sizes = readNames(m_conn, QStringLiteral("select sizeno, sizename from sizes"));
        m_colorsRead = true;
    }
    // The flags are brought up to date in the database first, so the rows read
    // afterwards, a page at a time, carry them.
    qry.close();
    m_typeno = typeno;
    const int written = UpdateStyleFlags();
    const ListQuery q = goodsOfCategory(typeno);
    qry.setSql(q.sql);
    qry.clearParams();
    for (const auto& [name, value] : q.params) {
        qry.setParam(name, value);
    }
    qry.open();
    qry.first();
    return written;
}

void GoodsList::close()
{
    qry.close();
}

int GoodsList::UpdateStyleFlags()
{
    // The codes, styles and stored flags of the list's rows in its order, read
    // as SQLite holds them: each row's flags follow from the styles before and
    // after it (exact texts; a missing style is the empty text), and only rows
    // whose stored flags differ (Null differs from 0) are kept to be written.
    struct Change {
        QString spno;
        int fontflag;
        int lineflag;
    };
    QVector<Change> changed;
    // Inside a style of several rows most rows get both flags. Those are written
    // by one statement over the list's own condition (the few rows that get
    // other flags left out by their codes); every other changed row by its code,
    // a window of rows at a time in list order.
    constexpr int kSetBasedFrom = 1000;
    constexpr int kMostLeftOut = 5000;
    int middles = 0;
    QStringList notMiddle;
    bool tooManyLeftOut = false;
    {
        // Read in the table's own order and put in the list's order here: the
        // database would walk its style index and look up every row.
        const ListQuery where = categoryCondition(m_typeno);
        RowReader q(m_conn,
                    QStringLiteral("select spno, spmodal, fontflag, lineflag from goods where ") + where.sql,
                    where.params);
        std::vector<FlagRow>& rows = m_flagWork->rows;
        rows.clear();
        // A stored flag as its text: "0" and "1" are the flags, anything else
        // (Null, another number) differs from both.
        auto flag = [&q](int i) {
            const QByteArrayView v = q.utf8(i);
            return q.isNull(i) || v.size() != 1 || (v[0] != '0' && v[0] != '1') ? -1 : v[0] - '0';
        };
        while (q.next()) {
            const QByteArrayView spno = q.utf8(0);
            const QByteArrayView style = q.utf8(1);
            FlagRow row;
            row.spno.assign(spno.data(), static_cast<size_t>(spno.size()));
            row.style.assign(style.data(), static_cast<size_t>(style.size()));
            row.noStyle = q.isNull(1);
            row.font = flag(2);
            row.line = flag(3);
            rows.push_back(std::move(row));
        }
        // "order by spmodal,spno" as the database sorts them: a missing style
        // first, texts compared as their columns' collation does (A-Z as a-z,
        // byte by byte, a text before any longer one that starts with it, no
        // further than a zero byte met in both, then by length). The
        // first bytes of each, folded, decide at once, and wholly when the
        // texts fit in them (a style of up to seven bytes, the eighth's lowest
        // bit left free so a missing style sorts before every text; a code of
        // up to sixteen); longer texts compare whole where those are equal.
        std::vector<FlagKey>& keys = m_flagWork->keys;
        keys.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const FlagRow& r = rows[i];
            keys[i] = {r.noStyle ? 0 : (head(r.style) & ~quint64{1}) | 1,
                       {head(r.spno), head(r.spno, 8)},
                       static_cast<int>(i),
                       r.noStyle || fitsIn(r.style, 7),
                       fitsIn(r.spno, 16)};
        }
        std::sort(keys.begin(), keys.end(), [&rows](const FlagKey& a, const FlagKey& b) {
            if (a.style != b.style) {
                return a.style < b.style;
            }
            if (!a.styleFits || !b.styleFits) {
                const FlagRow& x = rows[a.row];
                const FlagRow& y = rows[b.row];
                if (x.noStyle != y.noStyle) {
                    return x.noStyle;
                }
                const int byStyle = compareCodes(x.style, y.style);
                if (byStyle != 0) {
                    return byStyle < 0;
                }
            }
            if (a.spno[0] != b.spno[0]) {
                return a.spno[0] < b.spno[0];
            }
            if (a.spno[1] != b.spno[1]) {
                return a.spno[1] < b.spno[1];
            }
            return !(a.spnoFits && b.spnoFits) && compareCodes(rows[a.row].spno, rows[b.row].spno) < 0;
        });
        int fontflag = 0;
        for (size_t k = 0; k < keys.size(); ++k) {
            const FlagRow& row = rows[keys[k].row];
            const bool sameAsNext = k + 1 < keys.size() && rows[keys[k + 1].row].style == row.style;
            const int lineflag = sameAsNext ? 1 : 0;
            const bool middle = fontflag == 1 && lineflag == 1;
            if (!middle) {
                if (notMiddle.size() < kMostLeftOut) {
                    notMiddle << QString::fromStdString(row.spno);
                } else {
                    tooManyLeftOut = true;
                }
            }
            if (row.font != fontflag || row.line != lineflag) {
                changed.push_back({QString::fromStdString(row.spno), fontflag, lineflag});
                middles += middle ? 1 : 0;
            }
            fontflag = lineflag;  // the next row has this one's style before it
        }
    }
    if (changed.isEmpty()) {
        return 0;
    }
    const bool setBased = middles >= kSetBasedFrom && !tooManyLeftOut;
    Transaction tx(m_conn);
    QVector<const Change*> byCode;
    for (const Change& c : changed) {
        if (!setBased || c.fontflag != 1 || c.lineflag != 1) {
            byCode.push_back(&c);
        }
    }
    if (setBased) {
        ListQuery where = categoryCondition(m_typeno);
        QStringList holders;
        for (const QString& code : notMiddle) {
            holders << QStringLiteral(":x%1").arg(holders.size());
            where.params.push_back({holders.last(), code});
        }
        QString sql =
            QStringLiteral("update goods set fontflag=1, lineflag=1 where ") + where.sql +
            QStringLiteral(" and (fontflag is null or lineflag is null or fontflag<>1 or lineflag<>1)");
        if (!holders.isEmpty()) {
            sql += QStringLiteral(" and spno not in (%1)").arg(holders.join(QLatin1Char(',')));
        }
        m_conn.exec(sql, where.params);
    }
    constexpr int kWindow = 400;
    for (int from = 0; from < byCode.size(); from += kWindow) {
        const int to = std::min<int>(from + kWindow, static_cast<int>(byCode.size()));
        for (int pair = 0; pair < 4; ++pair) {
            QStringList holders;
            Params params{{QStringLiteral(":fontflag"), pair / 2}, {QStringLiteral(":lineflag"), pair % 2}};
            for (int k = from; k < to; ++k) {
                const Change& c = *byCode[k];
                if (c.fontflag * 2 + c.lineflag == pair) {
                    holders << QStringLiteral(":c%1").arg(holders.size());
                    params.push_back({holders.last(), c.spno});
                }
            }
            if (!holders.isEmpty()) {
                m_conn.exec(QStringLiteral(
                                "update goods set lineflag=:lineflag, fontflag=:fontflag where spno in (%1)")
                                .arg(holders.join(QLatin1Char(','))),
                            params);
            }
        }
    }
    tx.commit();
    // Rows already read take what was stored (a list being changed holds all).
    if (qry.isActive()) {
        const StyleFlags flags = ComputeStyleFlags(qry);
        const int font = qry.fieldIndex(QStringLiteral("fontflag"));
        const int line = qry.fieldIndex(QStringLiteral("lineflag"));
        for (int row = 0; row < qry.recordCount(); ++row) {
            if (qry.valueAt(row, font) != QVariant(qlonglong{flags.fontflag[row]})) {
                qry.setStoredValue(row, font, qlonglong{flags.fontflag[row]});
            }
            if (qry.valueAt(row, line) != QVariant(qlonglong{flags.lineflag[row]})) {
                qry.setStoredValue(row, line, qlonglong{flags.lineflag[row]});
            }
        }
    }
    return static_cast<int>(changed.size());
}

void GoodsList::returnTo(const QString& spno, const QString& spmodal, int position)
{
    if (qry.isEmpty()) {
        return;
    }
    const int n = qry.recordCount();
    int style = -1;
    for (int i = 0; i < n; ++i) {
        if (qry.valueAt(i, QStringLiteral("spno")).toString() == spno) {
            qry.moveTo(i);
            return;
        }
        if (style < 0 && qry.valueAt(i, QStringLiteral("spmodal")).toString() == spmodal) {
            style = i;
        }
    }
    qry.moveTo(style >= 0 ? style : std::clamp(position, 0, n - 1));
}
