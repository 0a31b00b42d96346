/*
 * Holds values for many rows in two flat arrays, one rowid per row and `m_columns` values per row,
 * and lets a single SQL statement read them through `row_value` and `has_row_value`. Rows are
 * appended with `add` and then ordered by `sort`. `find` looks a rowid up, and both SQL functions
 * reach the object as a pointer bound under the type tag `kPointerType`. The bound object must
 * stay alive and unchanged while the statement runs, because binding hands over only its address.
 */
#include "RowValues.h"

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

namespace {

constexpr const char* kPointerType = "RowValues";

// `sqlite3_value_pointer` gives null unless the argument was bound with the same type string, so a
// plain value or an unbound parameter lands here. The error is then already set on `ctx`, and
// callers just return.
const RowValues* boundValues(sqlite3_context* ctx, sqlite3_value* v)
{
    const auto* values = static_cast<const RowValues*>(sqlite3_value_pointer(v, kPointerType));
    if (values == nullptr) {
        sqlite3_result_error(ctx, "row values: none bound", -1);
    }
    return values;
}

void rowValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const RowValues* values = boundValues(ctx, argv[0]);
    if (values == nullptr) {
        return;
    }
    const int k = sqlite3_value_int(argv[2]);
    const SumInput* row = values->find(sqlite3_value_int64(argv[1]));
    // A rowid that is absent or a column index outside 0..columns-1 both give null, not an error.
    if (row == nullptr || k < 0 || k >= values->columns()) {
        sqlite3_result_null(ctx);
        return;
    }
    const SumInput& v = row[k];
    switch (v.kind) {
    case SumInput::None:
        sqlite3_result_null(ctx);
        break;
    case SumInput::Whole:
        sqlite3_result_int64(ctx, v.whole);
        break;
    case SumInput::Real:
        sqlite3_result_double(ctx, v.real);  // not a number gives null, as binding it does
        break;
    }
}

void hasRowValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const RowValues* values = boundValues(ctx, argv[0]);
    if (values != nullptr) {
        // When nothing is bound, no result is set here, and the error set by `boundValues` stands.
        sqlite3_result_int(ctx, values->find(sqlite3_value_int64(argv[1])) != nullptr ? 1 : 0);
    }
}

}  // namespace

void RowValues::add(qint64 rowid, std::initializer_list<SumInput> values)
{
    m_rowids.push_back(rowid);
    m_values.insert(m_values.end(), values.begin(), values.end());
    // Fits each row to exactly `m_columns` values. With 2 columns, `add(5, {a})` pads to 2 with
    // default `SumInput` values, and `add(6, {a, b, c})` grows the array to 5 and is cut back to
    // 4, dropping c.
    m_values.resize(m_rowids.size() * static_cast<size_t>(m_columns));
}

void RowValues::sort()
{
    if (std::is_sorted(m_rowids.begin(), m_rowids.end())) {
        return;
    }
    std::vector<size_t> order(m_rowids.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorts row positions rather than rows, so each row's block of values is then copied once.
    // `std::sort` is not stable, so duplicate rowids come out in no fixed order.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return m_rowids[a] < m_rowids[b]; });
    std::vector<qint64> rowids;
    std::vector<SumInput> values;
    rowids.reserve(m_rowids.size());
    values.reserve(m_values.size());
    const auto n = static_cast<size_t>(m_columns);
    for (const size_t i : order) {
        rowids.push_back(m_rowids[i]);
        values.insert(values.end(), m_values.begin() + static_cast<std::ptrdiff_t>(i * n),
                      m_values.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
    }
    m_rowids = std::move(rowids);
    m_values = std::move(values);
}

const SumInput* RowValues::find(qint64 rowid) const
{
    // Tries the last row found, then the next one, before a binary search. With rowids {3, 7, 9}
    // and `m_last` 0, `find(7)` matches at position 1 without searching. The binary search needs
    // the rows sorted.
    size_t i = m_last;
    if (i >= m_rowids.size() || m_rowids[i] != rowid) {
        if (i + 1 < m_rowids.size() && m_rowids[i + 1] == rowid) {
            ++i;
        } else {
            const auto it = std::lower_bound(m_rowids.begin(), m_rowids.end(), rowid);
            if (it == m_rowids.end() || *it != rowid) {
                return nullptr;
            }
            i = static_cast<size_t>(it - m_rowids.begin());
        }
    }
    m_last = i;
    // Points into `m_values`, so a later `add` or `sort` can leave it dangling.
    return m_values.data() + i * static_cast<size_t>(m_columns);
}

void bindRowValues(sqlite3_stmt* st, int i, const RowValues& values)
{
    // No destructor is passed, so SQLite never frees the object. The functions only read through
    // the pointer, which is why casting away const is harmless here.
    sqlite3_bind_pointer(st, i, const_cast<RowValues*>(&values), kPointerType, nullptr);
}

void registerRowValues(sqlite3* db)
{
    // `SQLITE_DIRECTONLY` keeps both functions out of triggers and views, so only top-level SQL
    // can call them.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    sqlite3_create_function_v2(db, "row_value", 3, flags, nullptr, rowValue, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "has_row_value", 2, flags, nullptr, hasRowValue, nullptr, nullptr, nullptr);
}
