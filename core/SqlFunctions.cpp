/*
 * Registers SQL functions on a connection. `exact_sum` and `exact_acc` are aggregates taking one
 * to three arguments that share one step function: it adds each value and optionally a kept blob,
 * either as given or negated. They differ only in their final call, where `exact_sum` returns the
 * number and `exact_acc` returns the state as a blob for later use as a kept argument. Each
 * group's `ExactSum` lives in SQLite's aggregate memory, built in place on the first call and
 * destroyed in the final one. The period-sum and row-value functions are registered along with
 * these.
 */
#include "SqlFunctions.h"

#include "ExactSum.h"
#include "MyFun.h"
#include "PeriodSums.h"
#include "RowValues.h"

#include <sqlite3.h>

#include <new>

namespace {

// SQLite hands an aggregate zeroed memory; the sum is made in it on first use
// and ends in the final call, which SQLite makes for every aggregate it
// started, also when the statement stops early (a sum spread beyond its own
// digits holds memory of its own).
struct AggregateState {
    // Stays false in the zeroed memory until an `ExactSum` has been built in `storage`.
    bool made;
    alignas(ExactSum) unsigned char storage[sizeof(ExactSum)];
};

ExactSum* stateOf(sqlite3_context* ctx, bool create)
{
    // With `create` false the size is 0, so a group whose step never ran gets null here instead of
    // new memory.
    auto* a = static_cast<AggregateState*>(sqlite3_aggregate_context(ctx, create ? sizeof(AggregateState) : 0));
    if (a == nullptr) {
        return nullptr;
    }
    if (!a->made) {
        new (a->storage) ExactSum();
        a->made = true;
    }
    // `std::launder` is needed because the object was made by placement new in a byte array.
    return std::launder(reinterpret_cast<ExactSum*>(a->storage));
}

void addValue(ExactSum& s, sqlite3_value* v)
{
    s.add(sumInputOf(v));
}

bool addKept(sqlite3_context* ctx, ExactSum& s, sqlite3_value* v, bool negated)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        return true;
    }
    // A non-null kept argument must be a blob that `addBlob` accepts, with `negated` passed on to
    // it. Anything else records an error on the context.
    if (type != SQLITE_BLOB ||
        !s.addBlob(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v), negated)) {
        sqlite3_result_error(ctx, "exact sum: not a kept sum", -1);
        return false;
    }
    return true;
}

void step(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    ExactSum* s = stateOf(ctx, true);
    if (s == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    addValue(*s, argv[0]);
    // The second argument is a kept blob, and a non-zero third argument subtracts it. The step
    // ignores `addKept`'s return value, since any error is already on the context.
    if (argc > 1) {
        addKept(ctx, *s, argv[1], argc > 2 && sqlite3_value_int(argv[2]) != 0);
    }
}

void resultOf(sqlite3_context* ctx, const ExactSum& s)
{
    if (!s.hasValue()) {
        sqlite3_result_null(ctx);
    } else if (const std::optional<qint64> whole = s.wholeNumber()) {
        sqlite3_result_int64(ctx, *whole);
    } else {
        sqlite3_result_double(ctx, s.value());  // not a number gives null
    }
}

void blobOf(sqlite3_context* ctx, const ExactSum& s)
{
    const QByteArray b = s.toBlob();
    // `SQLITE_TRANSIENT` makes SQLite copy the bytes, because `b` is destroyed on return.
    sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

void finalSum(sqlite3_context* ctx)
{
    ExactSum* s = stateOf(ctx, false);
    // A group with no rows gets the result of a freshly built `ExactSum`.
    resultOf(ctx, s != nullptr ? *s : ExactSum());
    if (s != nullptr) {
        // The object was placement-new'd, so it is destroyed explicitly, while SQLite frees the
        // memory itself.
        s->~ExactSum();
    }
}

void finalAcc(sqlite3_context* ctx)
{
    ExactSum* s = stateOf(ctx, false);
    blobOf(ctx, s != nullptr ? *s : ExactSum());
    if (s != nullptr) {
        s->~ExactSum();
    }
}

void negated(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    ExactSum s;
    // Adds the blob negated into an empty sum, giving its negation as a new blob.
    if (addKept(ctx, s, argv[0], true)) {
        blobOf(ctx, s);
    }
}

// roundfloat(x, digits): RoundFloat in SQL; null stays null.
void roundFloat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, RoundFloat(sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1])));
}

}  // namespace

SumInput sumInputOf(sqlite3_value* v)
{
    // Whole numbers exactly, anything else as a double, as sum() does.
    switch (sqlite3_value_numeric_type(v)) {
    // `sqlite3_value_numeric_type` may first convert text that reads as a number, so such text
    // counts as that number.
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return {SumInput::Whole, sqlite3_value_int64(v), 0};
    default:
        return {SumInput::Real, 0, sqlite3_value_double(v)};
    }
}

void registerSqlFunctions(sqlite3* db)
{
    // `SQLITE_DETERMINISTIC` lets SQLite treat each call as depending only on its arguments.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    for (int args = 1; args <= 3; ++args) {
        sqlite3_create_function_v2(db, "exact_sum", args, flags, nullptr, nullptr, step, finalSum, nullptr);
        sqlite3_create_function_v2(db, "exact_acc", args, flags, nullptr, nullptr, step, finalAcc, nullptr);
    }
    sqlite3_create_function_v2(db, "exact_neg", 1, flags, nullptr, negated, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "roundfloat", 2, flags, nullptr, roundFloat, nullptr, nullptr, nullptr);
    registerPeriodSums(db);
    registerRowValues(db);
}
