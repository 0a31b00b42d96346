/*
 * Holds the rows of a query in memory as a navigable, editable set with a current row and a
 * Browse, Edit, Insert or Inactive state. open() reads the first page, or everything inside a
 * transaction, through a RowReader. The reader stays open for the rest, which is read on demand by
 * navigation, by fetchAll, or in short slices while the program is idle. Edits change each Row's
 * cur values against its old ones and set its status. Changes are written either at once in their
 * own transaction or later by applyUpdates inside the caller's; the Writer builds the insert,
 * delete and update statements for the update table, keyed by the old key values.
 */
#include "RecordSet.h"

#include "MyFun.h"
#include "NumberLimits.h"
#include "TextLimits.h"
#include "ValueTypes.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include <cmath>

namespace {
// Any null matches any other null whatever its type, and a null never equals a non-null value.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) {
        return a.isNull() == b.isNull();
    }
    return a == b;
}

// A step of reading the rest of a list while the program is idle: short
// enough that typing and scrolling go on meanwhile.
constexpr qint64 kIdleStepMs = 10;
}  // namespace

RecordSet::RecordSet(Connection* conn, QObject* parent) : QObject(parent), m_conn(conn) {}

RecordSet::~RecordSet() = default;

// ---------------------------------------------------------------- definition

void RecordSet::setSql(const QString& sql)
{
    m_sql = sql;
}

// A parameter already set is replaced in place under the exact same name; a new one goes at the
// end.
void RecordSet::setParam(const QString& name, const QVariant& value)
{
    for (auto& p : m_params) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    m_params.emplace_back(name, value);
}

// The column caches belong to the old table, so they are cleared and tableColumns reads the new
// one on next use.
void RecordSet::setUpdateTable(const QString& table, const QStringList& keyFields)
{
    m_table = table;
    m_keys = keyFields;
    m_tableColumnsCache.clear();
    m_numericColumnsCache.clear();
}

// An extra field joins every later open. If the set is open and lacks the name, it is appended
// now, with a null in each row's cur and old so every row stays as long as m_fields.
void RecordSet::addField(const QString& name, QMetaType::Type type)
{
    m_extraFields.append({name, type});
    if (isActive() && !hasField(name)) {
        m_fields << name;
        m_types << type;
        m_index.insert(name.toLower(), static_cast<int>(m_fields.size()) - 1);
        for (Row& r : m_rows) {
            r.cur.append(QVariant());
            r.old.append(QVariant());
        }
    }
}

// A calculated field stores nothing; valueAt calls fn for the row on every read.
void RecordSet::addCalcField(const QString& name, CalcFn fn, QMetaType::Type type)
{
    m_calc.append({name, std::move(fn), type});
}

// ---------------------------------------------------------------- opening

void RecordSet::open()
{
    if (m_conn == nullptr) {
        throw DbError(QStringLiteral("Record set has no connection"), m_sql);
    }
    // A read still open goes first, so the new one starts on the newest state
    // (while another list's read is open, the connection reads the state that
    // one began on: one state still, and older only by the rest of its read).
    const bool restUnread = isActive() && !allFetched();
    dropReader();
    // Inside a transaction the list is read whole: no read of it outlives the
    // state that transaction leaves.
    const bool paged = m_pageRows > 0 && !m_conn->inTransaction();
    std::unique_ptr<RowReader> q;
    QStringList fields;
    QVector<QMetaType::Type> types;
    QHash<QString, int> index;
    QVector<Row> rows;
    bool more = false;
    int sqlCount = 0;
    try {
        q = std::make_unique<RowReader>(*m_conn, m_sql, m_params);
        sqlCount = q->columnCount();
        more = q->next();  // the first step settles the columns' types
        for (int i = 0; i < sqlCount; ++i) {
            fields << q->columnName(i);
            types << q->columnType(i);
        }
        for (int i = 0; i < fields.size(); ++i) {
            index.insert(fields[i].toLower(), i);
        }
        // Extra fields come after the query's columns and are skipped when the query already has
        // that name in any letter case.
        for (const auto& [name, type] : m_extraFields) {
            if (!index.contains(name.toLower())) {
                fields << name;
                types << type;
                index.insert(name.toLower(), static_cast<int>(fields.size()) - 1);
            }
        }
        const int fieldCount = static_cast<int>(fields.size());
        // Each row is built whole in one pass: its stored values share the
        // current ones. A list read on demand stops on the first row it does
        // not keep yet.
        for (; more && (!paged || rows.size() < m_pageRows); more = q->next()) {
            rows.append(readRow(*q, sqlCount, fieldCount));
        }
    } catch (const DbError& e) {
        // The old reader is already gone, so the old rows stay as an incomplete list. The error is
        // kept so readRows throws it rather than treating that list as whole.
        if (restUnread) {
            m_readError = e;  // the rows kept are not all of their read
        }
        throw;
    }

    // Nothing is changed until every read above has succeeded, so a failed open leaves the earlier
    // fields and rows in place.
    m_fields = std::move(fields);
    m_types = std::move(types);
    m_index = std::move(index);
    m_rows = std::move(rows);
    m_deleted.clear();
    m_state = State::Browse;
    m_insertedAt = -1;
    m_cur = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (more) {
        m_reader = std::move(q);
        m_readerColumns = sqlCount;
        m_reader->keepOpen([this] { fetchAll(); });
        startIdleRead();
    }
    Q_EMIT reset();
    Q_EMIT stateChanged();
    Q_EMIT currentRowChanged(m_cur);
    if (afterScroll) {
        afterScroll(*this);
    }
}

// Reads only the query's columns and pads the extra fields with nulls; old starts as a copy of
// cur, so a fresh row holds no change.
RecordSet::Row RecordSet::readRow(const RowReader& q, int sqlCount, int fieldCount)
{
    Row r;
    r.cur.reserve(fieldCount);
    for (int i = 0; i < sqlCount; ++i) {
        r.cur.append(q.value(i));
    }
    r.cur.resize(fieldCount);
    r.old = r.cur;
    return r;
}

// A count below 0 reads to the end, and a budgetMs below 0 sets no time limit. The clock is
// checked only every 64 rows: with 10 ms, reading stops after the first multiple of 64 rows that
// finds 10 ms gone.
void RecordSet::readRows(int count, qint64 budgetMs) const
{
    // An error from an earlier read is thrown again before anything else, so a failed list never
    // looks complete.
    if (m_readError) {
        throw *m_readError;
    }
    if (m_reader == nullptr) {
        return;
    }
    const int fieldCount = static_cast<int>(m_fields.size());
    const int first = static_cast<int>(m_rows.size());
    QElapsedTimer clock;
    if (budgetMs >= 0) {
        clock.start();
    }
    std::optional<DbError> failed;
    bool more = true;
    int read = 0;
    try {
        // The reader stands on a row not kept yet.
        while (more && (count < 0 || read < count)) {
            m_rows.append(readRow(*m_reader, m_readerColumns, fieldCount));
            ++read;
            more = m_reader->next();
            if (budgetMs >= 0 && read % 64 == 0 && clock.elapsed() >= budgetMs) {
                break;
            }
        }
    } catch (const DbError& e) {
        failed = e;
        more = false;
    }
    if (!more) {
        // Read to its end (or failed): the statement lets go of the file.
        const_cast<RecordSet*>(this)->dropReader();
        m_readError = failed;
    }
    if (read > 0) {
        // One signal covers the whole batch: with 200 rows kept and 64 read, it is
        // rowsFetched(200, 263).
        Q_EMIT const_cast<RecordSet*>(this)->rowsFetched(first, first + read - 1);
    }
    if (failed) {
        throw *failed;
    }
}

// The timer stops itself once nothing is left to read or the set is closed; otherwise each tick
// reads for about kIdleStepMs.
void RecordSet::readWhileIdle()
{
    if (allFetched() || !isActive()) {
        m_idleRead->stop();
        return;
    }
    try {
        readRows(-1, kIdleStepMs);
    } catch (const DbError&) {
        // Kept: whatever needs the rows says so (fetchAll throws it again).
    }
}

void RecordSet::setReadRestWhenIdle(bool on)
{
    m_readWhenIdle = on;
    if (!on) {
        if (m_idleRead != nullptr) {
            m_idleRead->stop();
        }
    } else if (m_reader != nullptr) {
        startIdleRead();
    }
}

void RecordSet::startIdleRead()
{
    // Without an event dispatcher for the thread no timer can fire, so the rest is read only on
    // demand.
    if (!m_readWhenIdle || m_reader == nullptr || QAbstractEventDispatcher::instance(thread()) == nullptr) {
        return;
    }
    if (m_idleRead == nullptr) {
        // A timer of no interval fires once the events waiting are handled.
        m_idleRead = new QTimer(this);
        m_idleRead->setInterval(0);
        connect(m_idleRead, &QTimer::timeout, this, &RecordSet::readWhileIdle);
    }
    // Starting a running timer restarts it, so repeated calls do not add a second timer.
    m_idleRead->start();
}

// Releasing the reader ends its statement. The kept error and the idle timer belong to that
// reader, so they go with it.
void RecordSet::dropReader()
{
    m_reader.reset();
    m_readError.reset();
    if (m_idleRead != nullptr) {
        m_idleRead->stop();
    }
}

// A count of 0 or less does nothing, so next() with paging off reads no more.
void RecordSet::fetchMore(int rows)
{
    if (isActive() && !allFetched() && rows > 0) {
        readRows(rows);
    }
}

void RecordSet::fetchAll() const
{
    if (isActive() && !allFetched()) {
        readRows(-1);
    }
}

// With no query, the fields are the extra fields alone, deduplicated without letter case as open()
// does.
void RecordSet::openEmpty()
{
    dropReader();
    m_fields.clear();
    m_types.clear();
    m_index.clear();
    for (const auto& [name, type] : m_extraFields) {
        if (!m_index.contains(name.toLower())) {
            m_fields << name;
            m_types << type;
            m_index.insert(name.toLower(), static_cast<int>(m_fields.size()) - 1);
        }
    }
    browseNoRows();
}

// Each row is fitted to the field count: a short row is padded with nulls and a long one is cut.
// browseNoRows has already signalled an empty list, so a non-empty one signals reset again.
void RecordSet::openRows(QVector<QVector<QVariant>> rows)
{
    openEmpty();
    m_rows.reserve(rows.size());
    for (QVector<QVariant>& values : rows) {
        Row r;
        r.cur = std::move(values);
        r.cur.resize(m_fields.size());
        r.old = r.cur;
        m_rows.append(std::move(r));
    }
    if (m_rows.isEmpty()) {
        return;
    }
    m_cur = 0;
    m_eof = false;
    Q_EMIT reset();
    Q_EMIT currentRowChanged(m_cur);
    if (afterScroll) {
        afterScroll(*this);
    }
}

void RecordSet::browseNoRows()
{
    dropReader();
    m_rows.clear();
    m_deleted.clear();
    m_state = State::Browse;
    m_insertedAt = -1;
    m_cur = -1;
    m_bof = m_eof = true;
    Q_EMIT reset();
    Q_EMIT stateChanged();
    Q_EMIT currentRowChanged(m_cur);
}

// Closing keeps the fields and types but drops the rows and any pending deletions, so updates not
// applied are lost.
void RecordSet::close()
{
    dropReader();
    m_rows.clear();
    m_deleted.clear();
    m_state = State::Inactive;
    m_cur = -1;
    m_bof = m_eof = true;
    m_insertedAt = -1;
    Q_EMIT reset();
    Q_EMIT stateChanged();
}

// ---------------------------------------------------------------- fields

int RecordSet::fieldIndex(const QString& name) const
{
    // Names are mostly written in lower case already: no copy for those.
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd()) {
        return *it;
    }
    // A name in other letter case is looked up by its lower-case form, which is how every name is
    // indexed.
    return m_index.value(name.toLower(), -1);
}

// This is a linear search, run on every value read, so the list of calculated fields is expected
// to stay short.
int RecordSet::calcIndex(const QString& name) const
{
    for (int i = 0; i < m_calc.size(); ++i) {
        // Names that match without letter case are of one length: the length
        // rules out most at once, on every value a row is asked for.
        if (m_calc[i].name.size() == name.size() && m_calc[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// Stored fields are looked up before calculated ones, while valueAt checks calculated first; for a
// name that is both, the two can disagree.
QMetaType::Type RecordSet::fieldType(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i >= 0) {
        return m_types[i];
    }
    const int ci = calcIndex(name);
    return ci < 0 ? QMetaType::UnknownType : m_calc[ci].type;
}

int RecordSet::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0) {
        throw DbError(QStringLiteral("Field '%1' not found").arg(name), m_sql);
    }
    return i;
}

void RecordSet::requireActive() const
{
    if (m_state == State::Inactive) {
        throw DbError(QStringLiteral("Cannot perform this operation on a closed dataset"), m_sql);
    }
}

// ---------------------------------------------------------------- navigation

int RecordSet::checkBrowse(const char*)
{
    requireActive();
    if (m_state == State::Insert && m_dropUntouched && !m_modified) {
        const int at = m_insertedAt;
        cancel();
        return at;
    }
    if (m_state == State::Edit || m_state == State::Insert) {
        post();
    }
    return -1;
}

// The signal and afterScroll fire only when the row changes, unless force asks for them anyway, as
// for a new row placed at the same index.
void RecordSet::setCurrent(int row, bool force)
{
    const int old = m_cur;
    m_cur = row;
    if (old != m_cur || force) {
        Q_EMIT currentRowChanged(m_cur);
        if (afterScroll) {
            afterScroll(*this);
        }
    }
}

void RecordSet::first()
{
    checkBrowse("first");
    m_bof = true;
    m_eof = m_rows.isEmpty();
    setCurrent(m_rows.isEmpty() ? -1 : 0);
}

void RecordSet::last()
{
    checkBrowse("last");
    // The rest is read first, so the row reached is the last of the whole query, not of the page.
    fetchAll();
    m_eof = true;
    m_bof = m_rows.isEmpty();
    setCurrent(static_cast<int>(m_rows.size()) - 1);
}

void RecordSet::next()
{
    checkBrowse("next");
    // At the last kept row, one more page is read before judging the end.
    if (m_cur + 1 >= m_rows.size()) {
        fetchMore(m_pageRows);
    }
    if (m_cur + 1 < m_rows.size()) {
        m_bof = false;
        m_eof = false;
        setCurrent(m_cur + 1);
    } else {
        // Past the end the current row stays the last one; only m_eof changes.
        m_eof = true;
    }
}

void RecordSet::prior()
{
    checkBrowse("prior");
    if (m_cur > 0) {
        m_bof = false;
        m_eof = false;
        setCurrent(m_cur - 1);
    } else {
        m_bof = true;
    }
}

void RecordSet::moveTo(int row)
{
    // When a blank new row at index 3 is dropped, a target of 5 becomes 4, since the rows after it
    // moved up.
    const int dropped = checkBrowse("moveTo");
    if (dropped >= 0 && dropped < row) {
        --row;  // the rows after the dropped one moved up
    }
    if (row >= m_rows.size()) {
        fetchAll();
    }
    if (m_rows.isEmpty()) {
        return;
    }
    // Out-of-range targets are clamped: -2 becomes the first row, and anything past the end
    // becomes the last.
    row = std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1);
    m_bof = row == 0;
    m_eof = false;
    setCurrent(row);
}

void RecordSet::forEachRow(const std::function<void(int row)>& fn) const
{
    fetchAll();
    for (int i = 0; i < m_rows.size(); ++i) {
        fn(i);
    }
}

bool RecordSet::locate(const QString& field, const QVariant& value)
{
    const int f = requireField(field);
    fetchAll();
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariant& v = m_rows[i].cur[f];
        bool eq = false;
        // When either side is text, the values are compared as text without letter case, and a
        // null stored value never matches. Otherwise sameValue decides, so a null matches only a
        // null.
        if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString) {
            eq = !v.isNull() && v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
        } else {
            eq = sameValue(v, value);
        }
        if (eq) {
            // moveTo may post a pending edit before moving.
            moveTo(i);
            return true;
        }
    }
    return false;
}

void RecordSet::sortRows(const QString& field, bool descending)
{
    checkBrowse("sortRows");
    fetchAll();
    // Calculated fields are sorted by their computed value; each key is computed once, before
    // sorting.
    const bool calc = calcIndex(field) >= 0;
    const int f = calc ? -1 : requireField(field);
    const int n = static_cast<int>(m_rows.size());
    QVector<QVariant> keys(n);
    for (int i = 0; i < n; ++i) {
        keys[i] = calc ? valueAt(i, field) : m_rows[i].cur[f];
    }
    auto isNumber = [](const QVariant& v) { return isNumberType(v.typeId()); };
    // Nulls sort first ascending, and so last descending. Two numbers compare as numbers, and any
    // other pair as text without letter case, so 10 and "9" compare as "10" < "9".
    auto less = [&](int a, int b) {
        const QVariant& x = keys[a];
        const QVariant& y = keys[b];
        if (x.isNull() || y.isNull()) {
            return x.isNull() && !y.isNull();
        }
        if (isNumber(x) && isNumber(y)) {
            return x.toDouble() < y.toDouble();
        }
        return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
    };
    QVector<int> order(n);
    for (int i = 0; i < n; ++i) {
        order[i] = i;
    }
    // A stable sort keeps rows with equal keys in their earlier order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return descending ? less(b, a) : less(a, b); });
    QVector<Row> rows;
    rows.reserve(n);
    int cur = -1;
    for (int i = 0; i < n; ++i) {
        // The current row is followed to its new position, so the same record stays current.
        if (order[i] == m_cur) {
            cur = i;
        }
        rows.append(std::move(m_rows[order[i]]));
    }
    m_rows = std::move(rows);
    m_cur = cur;
    Q_EMIT reset();
    Q_EMIT currentRowChanged(m_cur);
}

// ---------------------------------------------------------------- values

QVariant RecordSet::valueAt(int row, const QString& field) const
{
    // Asking past the rows read reads the rest. An unknown field throws even for a row out of
    // range, while a known field out of range gives null.
    if (row >= m_rows.size()) {
        fetchAll();
    }
    const int ci = calcIndex(field);
    if (ci >= 0) {
        if (row < 0 || row >= m_rows.size()) {
            return QVariant();
        }
        return m_calc[ci].fn(*this, row);
    }
    const int f = requireField(field);
    if (row < 0 || row >= m_rows.size()) {
        return QVariant();
    }
    return m_rows[row].cur[f];
}

void RecordSet::setStoredValue(int row, const QString& field, const QVariant& value)
{
    setStoredValue(row, requireField(field), value);
}

// A row past those read triggers reading the rest; a row or field still out of range throws.
RecordSet::Row& RecordSet::rowToSet(int row, int field)
{
    if (row >= m_rows.size()) {
        fetchAll();
    }
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size()) {
        throw DbError(QStringLiteral("Row %1 out of range").arg(row), m_sql);
    }
    return m_rows[row];
}

void RecordSet::setStoredValue(int row, int f, const QVariant& value)
{
    Row& r = rowToSet(row, f);
    // Setting both cur and old makes the value count as stored, so it is never written back and
    // the row's status stays as it was.
    r.cur[f] = value;
    r.old[f] = value;
    Q_EMIT rowChanged(row);
}

QVariant RecordSet::value(const QString& field) const
{
    return valueAt(m_cur, field);
}

QString RecordSet::asString(const QString& field) const
{
    return textOf(value(field));
}

QString RecordSet::textOf(const QVariant& v)
{
    if (v.isNull()) {
        return QString();
    }
    if (v.typeId() == QMetaType::Double) {
        // Whole numbers print without a decimal part, as the original engine did.
        const double d = v.toDouble();
        // 3.0 prints as "3" and 2.5 as "2.5". From 1e15 up, whole numbers use 15 significant
        // digits, so 1e15 prints as "1e+15".
        if (std::floor(d) == d && std::abs(d) < 1e15) {
            return QString::number(static_cast<qint64>(d));
        }
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

double RecordSet::asFloat(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? 0.0 : v.toDouble();
}

qint64 RecordSet::asInteger(const QString& field) const
{
    return integerOf(value(field));
}

qint64 RecordSet::integerOf(const QVariant& v)
{
    if (v.isNull()) {
        return 0;
    }
    if (v.typeId() == QMetaType::Double) {
        // Doubles round half away from zero, so 2.5 gives 3 and -2.5 gives -3; other types go
        // through toLongLong.
        return static_cast<qint64>(std::llround(v.toDouble()));
    }
    return v.toLongLong();
}

QVariant RecordSet::oldValue(const QString& field) const
{
    const int f = requireField(field);
    if (m_cur < 0 || m_cur >= m_rows.size()) {
        return QVariant();
    }
    const Row& r = m_rows[m_cur];
    // A row not yet stored has no old value, so null is returned for it.
    if (r.status == RowStatus::Inserted || (m_state == State::Insert && m_cur == m_insertedAt)) {
        return QVariant();
    }
    return r.old.value(f);
}

RecordSet::RowStatus RecordSet::rowStatus(int row) const
{
    return m_rows.at(row).status;
}

namespace {
// A value as a field takes it: no field of the program takes control
// characters, so they are dropped as the value arrives and every check of the
// row sees the text that will be stored.
QVariant asFieldTakesIt(const QVariant& value)
{
    // When no character is dropped the original QVariant is returned unchanged, keeping its
    // sharing.
    if (value.typeId() != QMetaType::QString) {
        return value;
    }
    const QString text = value.toString();
    const QString clean = withoutControlCharacters(text);
    return clean.size() == text.size() ? value : QVariant(clean);
}
}  // namespace

void RecordSet::setValue(const QString& field, const QVariant& value)
{
    if (m_state != State::Edit && m_state != State::Insert) {
        throw DbError(QStringLiteral("Dataset not in edit or insert mode"), m_sql);
    }
    const int f = requireField(field);
    m_rows[m_cur].cur[f] = asFieldTakesIt(value);
    // Any set counts as the user's change, even one that writes the same value again; checkBrowse
    // relies on this to keep a new row.
    m_modified = true;
    Q_EMIT rowChanged(m_cur);
    if (onFieldChange) {
        // The callback gets the field's spelling from the set, not the caller's.
        onFieldChange(*this, m_fields.at(f));
    }
}

void RecordSet::setRowValue(int row, int field, const QVariant& value)
{
    requireActive();
    // Setting rows in place is refused with write-through, since nothing here would write the row.
    if (m_state != State::Browse || m_writeThrough) {
        throw DbError(QStringLiteral("A row is set in place only while browsing with cached updates"), m_sql);
    }
    Row& r = rowToSet(row, field);
    r.cur[field] = asFieldTakesIt(value);
    // A row unchanged so far holds its stored values, so only this field can differ.
    if (r.status == RowStatus::Unchanged && !sameValue(r.cur[field], r.old.value(field))) {
        r.status = RowStatus::Modified;
    }
    Q_EMIT rowChanged(row);
}

// ---------------------------------------------------------------- editing

RecordSet::Row RecordSet::newRow() const
{
    // A new row has null current and old values and is marked Inserted, so the Writer inserts it.
    Row r;
    r.cur.resize(m_fields.size());
    r.old.resize(m_fields.size());
    r.status = RowStatus::Inserted;
    return r;
}

void RecordSet::edit()
{
    requireActive();
    // Every row is read first, so a row being changed is never mixed with rows still unread.
    fetchAll();  // a list being changed holds every row
    if (m_state == State::Edit || m_state == State::Insert) {
        return;
    }
    // On an empty list, edit starts an insert instead.
    if (m_rows.isEmpty()) {
        insert();
        return;
    }
    // The backup is the whole row, so cancel restores its values and status exactly.
    m_editBackup = m_rows[m_cur];
    m_modified = false;
    m_state = State::Edit;
    Q_EMIT stateChanged();
}

void RecordSet::append()
{
    checkBrowse("append");
    fetchAll();
    m_rows.append(newRow());
    m_insertedAt = static_cast<int>(m_rows.size()) - 1;
    m_state = State::Insert;
    m_bof = m_eof = false;
    Q_EMIT rowInserted(m_insertedAt);
    setCurrent(m_insertedAt, true);
    Q_EMIT stateChanged();
    // The hook runs in Insert state on the new current row, so it can set defaults through
    // setValue.
    if (onNewRecord) {
        onNewRecord(*this);
    }
    // Defaults of a new record are not the user's changes.
    m_modified = false;
}

void RecordSet::insert()
{
    checkBrowse("insert");
    fetchAll();
    // The new row goes before the current one, or at 0 on an empty list.
    const int at = m_cur < 0 ? 0 : m_cur;
    m_rows.insert(at, newRow());
    m_insertedAt = at;
    m_state = State::Insert;
    m_bof = m_eof = false;
    Q_EMIT rowInserted(at);
    setCurrent(at, true);
    Q_EMIT stateChanged();
    if (onNewRecord) {
        onNewRecord(*this);
    }
    // Defaults of a new record are not the user's changes.
    m_modified = false;
}

void RecordSet::post()
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert) {
        return;
    }
    if (beforePost) {
        beforePost(*this);  // a throw refuses the post and keeps the state
    }
    Row& r = m_rows[m_cur];
    // An edited row becomes Modified only when some value differs from its stored one; inserted
    // rows stay Inserted.
    if (m_state == State::Edit && r.status == RowStatus::Unchanged) {
        for (int i = 0; i < r.cur.size(); ++i) {
            if (!sameValue(r.cur[i], r.old.value(i))) {
                r.status = RowStatus::Modified;
                break;
            }
        }
    }
    // With write-through, the row is written now in its own transaction. Once written, its values
    // count as stored and it is Unchanged.
    if (m_writeThrough && r.status != RowStatus::Unchanged) {
        try {
            writeRowNow(r, false);
        } catch (...) {
            if (m_state == State::Edit) {
                // On a failed write, an edited row gets back its status from before the edit while
                // the state stays Edit, so the user can correct it and post again.
                r.status = m_editBackup.status;  // still an edit in progress
            }
            throw;
        }
        r.old = r.cur;
        r.status = RowStatus::Unchanged;
    }
    // Without write-through, the row keeps its status until applyUpdates writes it.
    m_state = State::Browse;
    m_insertedAt = -1;
    m_modified = false;
    Q_EMIT stateChanged();
    Q_EMIT rowChanged(m_cur);
    if (afterPost) {
        afterPost(*this);
    }
}

void RecordSet::cancel()
{
    requireActive();
    m_modified = false;
    if (m_state == State::Insert) {
        // The new row is removed, and the current row becomes the one now at its index, or the
        // last row when it was at the end.
        const int at = m_insertedAt;
        m_rows.removeAt(at);
        m_state = State::Browse;
        m_insertedAt = -1;
        Q_EMIT rowRemoved(at);
        Q_EMIT stateChanged();
        const int row = m_rows.isEmpty() ? -1 : std::min(at, static_cast<int>(m_rows.size()) - 1);
        m_bof = m_eof = m_rows.isEmpty();
        setCurrent(row, true);
    } else if (m_state == State::Edit) {
        m_rows[m_cur] = m_editBackup;
        m_state = State::Browse;
        Q_EMIT stateChanged();
        Q_EMIT rowChanged(m_cur);
    } else {
        return;
    }
    if (afterCancel) {
        afterCancel(*this);
    }
}

void RecordSet::remove()
{
    requireActive();
    fetchAll();
    // Deleting a row being inserted only cancels it; an edit is first cancelled, then the row is
    // deleted.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit) {
        cancel();
    }
    if (m_cur < 0 || m_cur >= m_rows.size()) {
        throw DbError(QStringLiteral("Cannot perform this operation on an empty dataset"), m_sql);
    }
    const int at = m_cur;
    if (m_writeThrough && m_rows[at].status != RowStatus::Inserted) {
        // In write-through mode the deletion is written first, so a refused one throws before the
        // row leaves the list.
        writeRowNow(m_rows[at], true);  // a refused deletion keeps the row
    }
    Row r = m_rows.takeAt(at);
    if (m_writeThrough) {
        // written already: nothing waits for applyUpdates
    } else if (r.status != RowStatus::Inserted) {
        // In cached mode a stored row waits in m_deleted for applyUpdates; a row never stored just
        // disappears.
        m_deleted.append(std::move(r));
    }
    Q_EMIT rowRemoved(at);
    if (afterDelete) {
        afterDelete(*this);
    }
    const int row = m_rows.isEmpty() ? -1 : std::min(at, static_cast<int>(m_rows.size()) - 1);
    m_bof = m_eof = m_rows.isEmpty();
    setCurrent(row, true);
}

void RecordSet::emptyRows()
{
    requireActive();
    browseNoRows();
}

bool RecordSet::updatesPending() const
{
    if (!m_deleted.isEmpty() || m_state == State::Insert) {
        return true;
    }
    // During an edit, only values that differ from the backup count as pending.
    if (m_state == State::Edit) {
        const Row& r = m_rows[m_cur];
        for (int i = 0; i < r.cur.size(); ++i) {
            if (!sameValue(r.cur[i], m_editBackup.cur.value(i))) {
                return true;
            }
        }
    }
    for (const Row& r : m_rows) {
        if (r.status != RowStatus::Unchanged) {
            return true;
        }
    }
    return false;
}

QStringList RecordSet::tableColumns() const
{
    // The result is read once per update table; the numeric flags are filled in step with the
    // names, in table order.
    if (m_tableColumnsCache.isEmpty()) {
        Query q(*m_conn);
        // The table name comes from the form's own code, never from input; it is
        // checked against the schema before use.
        q.exec(QStringLiteral("select name, lower(type) from pragma_table_info(:t)"), {{QStringLiteral(":t"), m_table}});
        while (q.next()) {
            m_tableColumnsCache << q.value(0).toString();
            const QString type = q.value(1).toString();
            // Only a declared type of exactly "real" or "integer", in any letter case, counts as
            // numeric; "int" or "numeric" do not.
            m_numericColumnsCache << (type == QLatin1String("real") || type == QLatin1String("integer"));
        }
        if (m_tableColumnsCache.isEmpty()) {
            throw DbError(QStringLiteral("Table '%1' not found").arg(m_table));
        }
    }
    return m_tableColumnsCache;
}

// Builds and runs the statements that write rows of the set to its update table.
struct RecordSet::Writer {
    // Throws when the set has no connection, table or keys. cols, colIdx, numeric and limits run
    // in parallel over the table's columns that are fields of the set, in table order.
    explicit Writer(RecordSet& rs) : rs(rs)
    {
        if (rs.m_conn == nullptr || rs.m_table.isEmpty() || rs.m_keys.isEmpty()) {
            throw DbError(QStringLiteral("Record set has no update table"), rs.m_sql);
        }
        // Columns written: fields of the row set that are columns of the table.
        const QStringList columns = rs.tableColumns();
        for (int i = 0; i < columns.size(); ++i) {
            const int f = rs.fieldIndex(columns[i]);
            if (f >= 0) {
                cols << columns[i];
                colIdx << f;
                numeric << rs.m_numericColumnsCache.value(i);
                limits << columnNumber(rs.m_table, columns[i]);
            }
        }
        QStringList keyParts;
        for (int i = 0; i < rs.m_keys.size(); ++i) {
            keyIdx << rs.requireField(rs.m_keys[i]);
            keyNames << QStringLiteral(":k%1").arg(i);
            // With keys id and no, whereKeys reads "id" = :k0 and "no" = :k1, with the names
            // quoted.
            keyParts << QStringLiteral("\"%1\" = %2").arg(rs.m_keys[i], keyNames.last());
        }
        whereKeys = keyParts.join(QStringLiteral(" and "));
        for (int i = 0; i < cols.size(); ++i) {
            valueNames << QStringLiteral(":v%1").arg(i);
        }
    }

    // The statements are made once per writer: the inserts of a set share
    // one, the updates one per set of changed columns.
    Query& statement(std::unique_ptr<Query>& q, const std::function<QString()>& sql)
    {
        if (!q) {
            q = std::make_unique<Query>(*rs.m_conn);
            q->prepare(sql());
        }
        return *q;
    }

    void bindKeys(Query& q, const Row& r) const
    {
        for (int i = 0; i < keyIdx.size(); ++i) {
            // Keys bind the old values, so a row whose key was edited still finds the stored row.
            q.bind(keyNames[i], r.old.value(keyIdx[i]));
        }
    }

    static void mustHitOne(Query& q)
    {
        // A key that matches no row, or several, refuses the write.
        if (q.rowsAffected() != 1) {
            // Deleted, voided or its key changed at another workstation since
            // it was read.
            throw DbError(QStringLiteral("数据已被其他电脑修改或删除，请重新打开后再试"), q.sql());
        }
    }

    void remove(const Row& r)
    {
        Query& q = statement(deleteQuery, [this] {
            return QStringLiteral("delete from \"%1\" where %2").arg(rs.m_table, whereKeys);
        });
        bindKeys(q, r);
        q.exec();
        mustHitOne(q);
    }

    void write(const Row& r)
    {
        // All values are converted before the statement runs, so a refused value stops the insert
        // before anything is executed.
        if (r.status == RowStatus::Inserted) {
            // Every value is checked before the statement is run.
            QVector<QVariant> values(cols.size());
            for (int i = 0; i < cols.size(); ++i) {
                values[i] = stored(i, r.cur[colIdx[i]]);
            }
            Query& q = statement(insertQuery, [this] {
                QStringList names;
                for (const QString& c : std::as_const(cols)) {
                    names << QStringLiteral("\"%1\"").arg(c);
                }
                return QStringLiteral("insert into \"%1\" (%2) values (%3)")
                    .arg(rs.m_table, names.join(QLatin1Char(',')), valueNames.join(QLatin1Char(',')));
            });
            for (int i = 0; i < cols.size(); ++i) {
                q.bind(valueNames[i], values[i]);
            }
            q.exec();
        } else if (r.status == RowStatus::Modified) {
            QVector<int> changed;
            QVector<QVariant> values;
            for (int i = 0; i < cols.size(); ++i) {
                if (!sameValue(r.cur[colIdx[i]], r.old.value(colIdx[i]))) {
                    changed << i;
                    values << stored(i, r.cur[colIdx[i]]);
                }
            }
            if (changed.isEmpty()) {
                return;
            }
            // The changed column indexes as raw bytes key the update statements: every row that
            // changes columns 1 and 3 reuses one statement.
            QByteArray shape;
            for (const int i : std::as_const(changed)) {
                shape.append(reinterpret_cast<const char*>(&i), sizeof i);
            }
            Query& q = statement(updateQueries[shape], [this, &changed] {
                QStringList sets;
                for (const int i : std::as_const(changed)) {
                    sets << QStringLiteral("\"%1\" = %2").arg(cols[i], valueNames[i]);
                }
                return QStringLiteral("update \"%1\" set %2 where %3")
                    .arg(rs.m_table, sets.join(QLatin1Char(',')), whereKeys);
            });
            for (int k = 0; k < changed.size(); ++k) {
                q.bind(valueNames[changed[k]], values[k]);
            }
            bindKeys(q, r);
            q.exec();
            mustHitOne(q);
        }
    }

    // The value as column i stores it. Whatever filled the row, a number column
    // gets a finite number (or nothing) and a text column no control characters:
    // the forms' editors allow neither, and nothing else may write them.
    QVariant stored(int i, const QVariant& v) const
    {
        // Null passes as null into any column.
        if (v.isNull()) {
            return v;
        }
        if (numeric.value(i)) {
            bool ok = false;
            // Texts are trimmed before parsing, so " 12 " is stored as 12, while a blank text
            // becomes null.
            const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
            if (!ok || !std::isfinite(d)) {
                if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) {
                    return QVariant();
                }
                throw Refused(QStringLiteral("要保存的数据中有无效的数值，未保存"));
            }
            // A number a page types is held to the page's limits, and stored
            // with the decimals the page gives it: a value that passes as 0.00
            // (1e-320) is 0, never a divisor.
            if (const std::optional<ColumnNumber>& limit = limits.value(i)) {
                // With a page limit, the value is checked, then rounded to the limit's decimals:
                // with 2 decimals, 1e-320 becomes 0.
                requireNumberLimits(limit->kind, d, limit->what);
                return QVariant(RoundFloat(d, numberLimit(limit->kind).decimals));
            }
            // Without a limit, a parsed text is stored as its number and a number is stored as
            // given.
            return v.typeId() == QMetaType::QString ? QVariant(d) : v;
        }
        if (v.typeId() == QMetaType::QString) {
            return withoutControlCharacters(v.toString());
        }
        return v;
    }

    RecordSet& rs;
    QStringList cols;
    QVector<int> colIdx;
    QVector<bool> numeric;
    QVector<std::optional<ColumnNumber>> limits;
    QVector<int> keyIdx;
    QStringList valueNames;  // ":v0", ":v1", ... by column
    QStringList keyNames;    // ":k0", ... by key
    QString whereKeys;
    std::unique_ptr<Query> insertQuery;
    std::unique_ptr<Query> deleteQuery;
    std::map<QByteArray, std::unique_ptr<Query>> updateQueries;  // by the changed columns
};

void RecordSet::writeRowNow(const Row& r, bool deleted)
{
    Writer w(*this);
    // The Writer is built first, so a set with no update table fails before this check. Writing
    // inside an open transaction is refused.
    if (m_conn->inTransaction()) {
        throw DbError(QStringLiteral("A row written at once needs its own transaction"), m_sql);
    }
    Transaction tx(*m_conn);
    if (deleted) {
        w.remove(r);
    } else {
        w.write(r);
    }
    tx.commit();
}

void RecordSet::applyUpdates(Transaction& tx)
{
    requireActive();
    Writer w(*this);
    // The pending edit is posted before writing, so it is included; deletions run before inserts
    // and updates.
    requireTransaction(tx, *m_conn);
    post();

    for (const Row& r : m_deleted) {
        w.remove(r);
    }
    for (const Row& r : m_rows) {
        w.write(r);
    }
    // Forget the changes only once they are durable: a later failure in the same
    // transaction rolls back and leaves them pending for another attempt.
    QPointer<RecordSet> self(this);
    // The QPointer lets the commit callback skip a set destroyed before the transaction commits.
    tx.onCommit([self] {
        if (self) {
            self->commitUpdates();
        }
    });
}

// Called only after commit: every row becomes stored as it is now, and the pending deletions are
// forgotten.
void RecordSet::commitUpdates()
{
    for (Row& r : m_rows) {
        r.old = r.cur;
        r.status = RowStatus::Unchanged;
    }
    m_deleted.clear();
}

// Rows not yet stored are dropped, changed rows get their stored values back, and deleted rows
// return at the end of the list, not in their old places. The current row is then held within the
// rows left.
void RecordSet::cancelUpdates()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        cancel();
    }
    QVector<Row> kept;
    for (Row& r : m_rows) {
        if (r.status == RowStatus::Inserted) {
            continue;
        }
        r.cur = r.old;
        r.status = RowStatus::Unchanged;
        kept.append(std::move(r));
    }
    for (Row& r : m_deleted) {
        r.cur = r.old;
        r.status = RowStatus::Unchanged;
        kept.append(std::move(r));
    }
    m_deleted.clear();
    m_rows = std::move(kept);
    m_cur = m_rows.isEmpty() ? -1 : std::min(std::max(m_cur, 0), static_cast<int>(m_rows.size()) - 1);
    m_bof = m_eof = m_rows.isEmpty();
    Q_EMIT reset();
    Q_EMIT currentRowChanged(m_cur);
}
