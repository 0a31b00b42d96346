#pragma once

// Sums of many numbers that do not depend on the order they are added in.
//
// Adding doubles one by one rounds after every addition, so the same numbers
// summed in another order, or in two parts whose totals are then added, can
// differ in the last bits. ExactSum keeps the sum exactly: every finite double
// is a whole multiple of 2^-1074, so the sum is a (large) whole number of
// those units, held in 32-bit digits. Only the final result is rounded, once,
// to the nearest double (ties to even). Partial sums can be kept, added to
// each other and negated without losing anything, so a total built from kept
// parts equals the total summed from all the numbers at once, to the bit.
//
// The SQL functions registered on every connection (registerSqlFunctions)
// use it:
//   exact_sum(v [, acc [, neg]])  aggregate, as sum(): null without any non-null
//                         value, a whole number when every value was one, else
//                         the correctly rounded exact sum; acc adds kept partial
//                         sums (blobs made by exact_acc), taken away instead
//                         while neg is true
//   exact_acc(v [, acc [, neg]])  aggregate, the same sum kept as a blob
//   exact_neg(acc)        the kept sum with its sign turned
// Values are read as sum() reads them (texts as numbers); +/-infinity add as
// in floating point, and both together give null, as sum() gives.

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <optional>

// A value as sum() reads it: none (null), a whole number or a double.
struct SumInput {
    enum Kind : char { None, Whole, Real };
    Kind kind = None;
    qint64 whole = 0;
    double real = 0;
};

class ExactSum {
public:
    ExactSum() = default;
    ExactSum(const ExactSum& other);
    ExactSum& operator=(const ExactSum& other);
    ExactSum(ExactSum&& other) noexcept = default;
    ExactSum& operator=(ExactSum&& other) noexcept = default;
    ~ExactSum() = default;

    void add(const SumInput& v)
    {
        if (v.kind == SumInput::Whole) {
            addInteger(v.whole);
        } else if (v.kind == SumInput::Real) {
            add(v.real);
        }
    }
    void add(double v);
    void addInteger(qint64 v);
    void add(const ExactSum& other);
    // Adds a kept sum straight from its blob (negated when asked); false,
    // with nothing added, when the blob is not one.
    bool addBlob(const char* data, int size, bool negated = false);
    void negate();

    bool hasValue() const { return m_hasValue; }
    // The sum when every value added was a whole number and the sum fits in 64
    // bits, as sum() gives a whole number then.
    std::optional<qint64> wholeNumber() const;
    // The exact sum rounded once to the nearest double.
    double value() const;

    // A canonical blob: equal sums give equal blobs.
    QByteArray toBlob() const;
    static std::optional<ExactSum> fromBlob(const char* data, int size);
    // Whether the bytes are a kept sum's blob, as addBlob and fromBlob take it.
    static bool isBlob(const char* data, int size);

private:
    static constexpr int kDigits = 68;  // 2176 bits: every double, and room for 2^31 of them
    // Sums of money and quantities touch a handful of neighbouring digits, so
    // a sum holds kWindow digits from m_base in itself, and all kDigits only
    // once a value or a carry falls outside them: a table of many sums (one
    // per goods code and document type) stays small.
    static constexpr int kWindow = 8;

    void addUnits(quint64 magnitude, int shift, bool negative);
    // Makes digits from..to part of the digits held.
    void hold(int from, int to);
    void spread() const;
    // Digit i, which must be held (or is read as 0 when reading only).
    qint64& digit(int i) const { return m_all ? m_all[i] : m_window[i - m_base]; }
    bool holds(int i) const { return m_all || (i >= m_base && i < m_base + kWindow); }
    void cover(int from, int to) const;
    void normalize() const;
    // The magnitude's digits into out (kDigits of them), each but the last
    // below 2^32; whether the sum is negative.
    bool magnitude(qint64* out) const;

    // Only the digits from m_lo through m_hi may be other than 0: the passes
    // over the digits keep to those.
    // What an addition looks at first, then the digits: with the few digits
    // a value touches, most additions stay within one cache line.
    mutable std::unique_ptr<qint64[]> m_all;  // every digit, once spread
    mutable quint32 m_pending = 0;            // additions since the digits were last normalized
    mutable qint8 m_lo = kDigits;
    mutable qint8 m_hi = -1;
    mutable qint8 m_base = 0;
    bool m_hasValue = false;
    bool m_fraction = false;  // a value was not a whole number of SQLite's
    bool m_posInf = false;
    bool m_negInf = false;
    mutable qint64 m_window[kWindow] = {};
};
