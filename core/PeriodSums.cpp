/*
 * Sums a period's document lines per goods code, both for C++ callers and as the read-only SQLite
 * table goods_line_sums. Both paths share one helper: it prepares a join of djm and djd filtered
 * by date and document type, folds each text code into a key, and adds sl, je and cbje into that
 * key's CodeTable entry. It then returns the entries as a vector. The C++ function binds the dates
 * from QStrings. The table's filter binds the SQL values it was given and keeps the rows in its
 * cursor, so a repeated scan with equal arguments runs no query. sumsBestIndex makes the three
 * hidden columns mandatory equality arguments.
 */
#include "PeriodSums.h"

#include "CodeTable.h"
#include "Db.h"
#include "DbError.h"
#include "SqlFunctions.h"

#include <sqlite3.h>

#include <functional>
#include <new>
#include <string>

namespace {

// The sums of sumPeriodLinesPerCode, the period bound by bindPeriod as ?1 and ?2.
std::vector<CodeLineSums> sumLinesPerCode(sqlite3* db, const std::function<void(sqlite3_stmt*)>& bindPeriod,
                                          const std::vector<QByteArray>& types)
{
    // The two period bounds are always ?1 and ?2, so the caller's bindPeriod can bind them without
    // knowing how many types follow.
    QByteArray sql =
        "select d.spno, d.sl, d.je, d.cbje from djm m inner join djd d on m.pid=d.pid "
        "where m.djdate between ?1 and ?2 and m.djtype in (";
    for (size_t i = 0; i < types.size(); ++i) {
        // The type placeholders are numbered from 3 on, so for two types the statement ends "in
        // (?3, ?4)".
        sql += (i == 0 ? "?" : ", ?") + QByteArray::number(static_cast<qulonglong>(i) + 3);
    }
    sql += ")";
    sqlite3_stmt* st = nullptr;
    // When the prepare fails, no statement exists yet, so the throw needs no finalize.
    int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        throw engineError(db, rc, QString::fromUtf8(sql));
    }
    CodeTable<CodeLineSums> table;
    // Any throw from the binds, the folding or the table is caught, and the statement is finalized
    // before the exception goes on.
    try {
        bindPeriod(st);
        for (size_t i = 0; i < types.size(); ++i) {
            // SQLITE_TRANSIENT has SQLite copy each type's bytes at bind time.
            sqlite3_bind_text(st, static_cast<int>(i) + 3, types[i].constData(),
                              static_cast<int>(types[i].size()), SQLITE_TRANSIENT);
        }
        // One buffer serves every row; foldCodeInto rewrites it with the current code's key, so
        // rows of one code spelt in different letter case meet in one entry.
        std::string key;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Only a text can be the code of a goods row.
            if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
                continue;
            }
            // This pointer is valid only until the next step, so its bytes are copied into spno.
            // The copy is made only when the entry is new, so the spelling kept is the one on the
            // first line met.
            const auto* code = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const int bytes = sqlite3_column_bytes(st, 0);
            foldCodeInto(key, code, static_cast<size_t>(bytes));
            bool added = false;
            CodeLineSums& s = table.find(key, added).value;
            if (added) {
                s.spno = QByteArray(code, bytes);
            }
            // Each column goes through sumInputOf, so a null adds no value and a text is read as a
            // number.
            s.sl.add(sumInputOf(sqlite3_column_value(st, 1)));
            s.je.add(sumInputOf(sqlite3_column_value(st, 2)));
            s.cbje.add(sumInputOf(sqlite3_column_value(st, 3)));
        }
        // The loop ends on SQLITE_DONE or on an error code; any code other than done is thrown
        // with the statement's text.
        if (rc != SQLITE_DONE) {
            throw engineError(db, rc, QString::fromUtf8(sql));
        }
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    sqlite3_finalize(st);
    // The entries are moved out in the table's order, so the codes keep the order in which they
    // were first met.
    std::vector<CodeLineSums> sums;
    sums.reserve(table.size());
    for (auto& e : table.entries()) {
        sums.push_back(std::move(e.value));
    }
    return sums;
}

}  // namespace

// The dates are converted to UTF-8 once and held in locals. The SQLITE_STATIC binds below rely on
// that: from and to outlive the statement, which sumLinesPerCode finalizes before it returns.
std::vector<CodeLineSums> sumPeriodLinesPerCode(Connection& conn, const QString& sdt, const QString& edt,
                                                const std::vector<QByteArray>& types)
{
    const QByteArray from = sdt.toUtf8();
    const QByteArray to = edt.toUtf8();
    return sumLinesPerCode(
        nativeHandle(conn),
        [&](sqlite3_stmt* st) {
            sqlite3_bind_text(st, 1, from.constData(), static_cast<int>(from.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, to.constData(), static_cast<int>(to.size()), SQLITE_STATIC);
        },
        types);
}

// ---------------------------------------------------------------- goods_line_sums in SQL

namespace {

// The order matches the declared schema: spno, sl, je and cbje are columns 0 to 3, and the hidden
// sdt, edt and djtype are 4 to 6. kArguments counts the hidden ones.
enum Column { kSpno, kSl, kJe, kCbje, kSdt, kEdt, kDjtype };
constexpr int kArguments = 3;

// base comes first, so the sqlite3_vtab pointer SQLite holds can be cast back to the whole struct.
struct SumsTable {
    sqlite3_vtab base;
    sqlite3* db;
};

// An argument as given, to tell whether a scan may reuse its rows.
struct Argument {
    // Type and bytes are compared together, so an integer and a text with the same digits count as
    // different arguments and force a new scan.
    int type = SQLITE_NULL;
    QByteArray bytes;
    bool operator==(const Argument&) const = default;
};

// rows holds the result of the last sumsFilter and at is the position in it. made stays false
// until rows belong to the stored arguments.
struct SumsCursor {
    sqlite3_vtab_cursor base;
    std::vector<CodeLineSums> rows;
    std::vector<Argument> arguments;  // of rows, once made
    bool made = false;
    size_t at = 0;
};

// The hidden columns become the table-valued function's parameters in declared order, so
// goods_line_sums(a, b, t) means sdt = a, edt = b and djtype = t. spno compares without letter
// case, as the codes were summed.
int sumsConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**)
{
    // sl, je and cbje declare no type, as sums in a statement have none.
    const int rc = sqlite3_declare_vtab(db,
                                        "create table x(spno text collate nocase, sl, je, cbje, "
                                        "sdt hidden, edt hidden, djtype hidden)");
    if (rc != SQLITE_OK) {
        return rc;
    }
    // With nothrow, a failed allocation becomes SQLITE_NOMEM instead of an exception escaping into
    // SQLite's C code.
    auto* table = new (std::nothrow) SumsTable{};
    if (table == nullptr) {
        return SQLITE_NOMEM;
    }
    table->db = db;
    *out = &table->base;
    // It reads the documents for whoever asks directly, never for a view or a
    // trigger of the file.
    sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    return SQLITE_OK;
}

// SQLite passes back the base member's address; since base is first, it is the SumsTable allocated
// in sumsConnect.
int sumsDisconnect(sqlite3_vtab* table)
{
    delete reinterpret_cast<SumsTable*>(table);
    return SQLITE_OK;
}

// Maps a usable equality constraint on each hidden column to filter arguments. argvIndex k+1 puts
// sdt, edt and djtype at argv[0], argv[1] and argv[2]. omit tells SQLite not to check them again
// on the rows.
int sumsBestIndex(sqlite3_vtab* table, sqlite3_index_info* info)
{
    int at[kArguments] = {-1, -1, -1};
    bool unusable = false;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // Constraints on visible columns, and operators other than equality, are left to SQLite to
        // check on each row returned.
        if (c.iColumn < kSdt || c.op != SQLITE_INDEX_CONSTRAINT_EQ) {
            continue;
        }
        if (!c.usable) {
            unusable = true;
            continue;
        }
        // If one hidden column has two usable equalities, the later one is used.
        at[c.iColumn - kSdt] = i;
    }
    for (int k = 0; k < kArguments; ++k) {
        if (at[k] < 0) {
            if (unusable) {
                // An argument that exists but is not usable in this plan makes SQLite drop the
                // plan instead of failing, so a join that supplies it from another table can still
                // be planned.
                return SQLITE_CONSTRAINT;  // another order of the joins may give it
            }
            sqlite3_free(table->zErrMsg);
            table->zErrMsg = sqlite3_mprintf("goods_line_sums needs sdt, edt and djtype");
            return SQLITE_ERROR;
        }
        info->aConstraintUsage[at[k]].argvIndex = k + 1;
        info->aConstraintUsage[at[k]].omit = 1;
    }
    // One pass over the period's lines, whichever table it is joined to.
    info->estimatedCost = 1e6;
    // The cost and row count are the same for every plan.
    info->estimatedRows = 10000;
    return SQLITE_OK;
}

// A new cursor has no rows and made false, so its first filter always runs the query.
int sumsOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    auto* cursor = new (std::nothrow) SumsCursor{};
    if (cursor == nullptr) {
        return SQLITE_NOMEM;
    }
    *out = &cursor->base;
    return SQLITE_OK;
}

int sumsClose(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<SumsCursor*>(cursor);
    return SQLITE_OK;
}

// Only argc and argv are read, because sumsBestIndex always maps the same three arguments in the
// same order; that also makes argv[2] present.
int sumsFilter(sqlite3_vtab_cursor* base, int, const char*, int argc, sqlite3_value** argv)
{
    auto* cursor = reinterpret_cast<SumsCursor*>(base);
    auto* table = reinterpret_cast<SumsTable*>(base->pVtab);
    cursor->at = 0;
    try {
        std::vector<Argument> arguments;
        // Each argument's type and raw bytes are copied so they can be compared with the next
        // scan's; the sqlite3_value pointers themselves last only for this call.
        for (int i = 0; i < argc; ++i) {
            const int type = sqlite3_value_type(argv[i]);
            arguments.push_back({type, type == SQLITE_NULL
                                           ? QByteArray()
                                           : QByteArray(static_cast<const char*>(sqlite3_value_blob(argv[i])),
                                                        sqlite3_value_bytes(argv[i]))});
        }
        // Scanned again with the same arguments (as the inner table of a join),
        // the rows made once serve.
        if (cursor->made && cursor->arguments == arguments) {
            // at was reset above, so the cached rows are scanned again from the start.
            return SQLITE_OK;
        }
        // The cache is cleared before querying, so a failed query leaves an empty cursor that the
        // next filter will fill again.
        cursor->made = false;
        cursor->rows.clear();
        // A null djtype yields no rows. arguments are not stored and made stays false, so the same
        // call repeats this check next time.
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL) {
            return SQLITE_OK;  // a null type matches no document
        }
        // sqlite3_value_text gives any non-null type as text, so a numeric type argument is
        // matched by its text.
        const QByteArray type(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])),
                              sqlite3_value_bytes(argv[2]));
        cursor->rows = sumLinesPerCode(
            table->db,
            [&](sqlite3_stmt* st) {
                // The dates are bound as SQLite holds them, so a null date makes the between test
                // match no document.
                sqlite3_bind_value(st, 1, argv[0]);
                sqlite3_bind_value(st, 2, argv[1]);
            },
            {type});
        cursor->arguments = std::move(arguments);
        cursor->made = true;
        return SQLITE_OK;
    } catch (const std::bad_alloc&) {
        // Exceptions must not cross into SQLite: running out of memory becomes SQLITE_NOMEM.
        return SQLITE_NOMEM;
    } catch (const std::exception& e) {
        sqlite3_free(table->base.zErrMsg);
        // Any other std::exception sets the vtab's message, freeing the earlier one, and returns
        // SQLITE_ERROR.
        table->base.zErrMsg = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
}

// The cursor only moves forward; sumsEof reports the end once at reaches the row count.
int sumsNext(sqlite3_vtab_cursor* base)
{
    ++reinterpret_cast<SumsCursor*>(base)->at;
    return SQLITE_OK;
}

int sumsEof(sqlite3_vtab_cursor* base)
{
    const auto* cursor = reinterpret_cast<SumsCursor*>(base);
    return cursor->at >= cursor->rows.size() ? 1 : 0;
}

// As exact_sum() gives it: null without a value, a whole number while every
// value was one, else the rounded sum (null when it is no number).
void resultOf(sqlite3_context* ctx, const ExactSum& s)
{
    if (!s.hasValue()) {
        sqlite3_result_null(ctx);
    } else if (const std::optional<qint64> whole = s.wholeNumber()) {
        sqlite3_result_int64(ctx, *whole);
    } else {
        sqlite3_result_double(ctx, s.value());
    }
}

// SQLite asks for columns only while sumsEof returns 0, so rows[at] exists. The hidden argument
// columns are not echoed back and read as null.
int sumsColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int i)
{
    const auto* cursor = reinterpret_cast<SumsCursor*>(base);
    const CodeLineSums& row = cursor->rows[cursor->at];
    switch (i) {
    case kSpno:
        sqlite3_result_text(ctx, row.spno.constData(), static_cast<int>(row.spno.size()), SQLITE_TRANSIENT);
        break;
    case kSl:
        resultOf(ctx, row.sl);
        break;
    case kJe:
        resultOf(ctx, row.je);
        break;
    case kCbje:
        resultOf(ctx, row.cbje);
        break;
    default:
        sqlite3_result_null(ctx);
    }
    return SQLITE_OK;
}

// The rowid is the 1-based position in the current scan, so it is not stable across scans.
int sumsRowid(sqlite3_vtab_cursor* base, sqlite3_int64* out)
{
    *out = static_cast<sqlite3_int64>(reinterpret_cast<SumsCursor*>(base)->at) + 1;
    return SQLITE_OK;
}

// Only read, and only by its name as a function of its arguments: no table
// of this kind can be created.
sqlite3_module makeModule()
{
    // Value-initialising the module leaves every callback not set below null; with no xCreate,
    // SQLite treats the module as eponymous-only.
    sqlite3_module m{};
    m.xConnect = sumsConnect;
    m.xBestIndex = sumsBestIndex;
    m.xDisconnect = sumsDisconnect;
    m.xOpen = sumsOpen;
    m.xClose = sumsClose;
    m.xFilter = sumsFilter;
    m.xNext = sumsNext;
    m.xEof = sumsEof;
    m.xColumn = sumsColumn;
    m.xRowid = sumsRowid;
    return m;
}

// SQLite keeps a pointer to the module for as long as the connection lives, so the module has
// static storage.
const sqlite3_module kModule = makeModule();

}  // namespace

void registerPeriodSums(sqlite3* db)
{
    // The module carries no client data and no destructor; each SumsTable keeps only its
    // connection.
    sqlite3_create_module_v2(db, "goods_line_sums", &kModule, nullptr, nullptr);
}
