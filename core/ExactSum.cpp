/*
 * Keeps a sum of doubles and 64-bit integers exactly, as a signed count of 2^-1074 units spread
 * over 32-bit digit places held in 64-bit slots. Additions skip carrying until normalize runs,
 * every 2^30 additions or before a read. Each value lands on three neighbouring digits through
 * addUnits, kept in an eight-digit window until a value or carry falls outside it and spread moves
 * everything into the full 68-digit array. value, wholeNumber and toBlob all read through
 * magnitude, which normalizes and yields the absolute digits and the sign; value then rounds once
 * to a double. Infinities and NaN live only in flags, and the blob form lets kept sums be added
 * back or negated.
 */
#include "ExactSum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {
constexpr quint64 kDigitMask = 0xffffffffULL;
constexpr quint32 kNormalizeEvery = 1U << 30;  // a digit takes < 2^32 per addition
constexpr int kIntegerShift = 1074;            // a whole number's units of 2^-1074
constexpr char kBlobVersion = 1;
constexpr int kBlobHeader = 4;  // version, flags, lowest digit, digit count

// Bits of a blob's flags byte; the first four mirror the members of the same meaning, and Negative
// gives the sign of the stored magnitude.
enum Flag : unsigned char {
    HasValue = 1,
    Fraction = 2,
    PosInf = 4,
    NegInf = 8,
    Negative = 16,
};
constexpr unsigned char kAllFlags = 31;
}  // namespace

// Members start at their defaults (zeroed window, no full array), so assigning from other
// completes the copy.
ExactSum::ExactSum(const ExactSum& other)
{
    *this = other;
}

// The window is always copied. The full array is copied when other has spread, reusing this one's
// array if it has one, and dropped when other has not, so digit() reads from the same kind of
// storage in both.
ExactSum& ExactSum::operator=(const ExactSum& other)
{
    if (this == &other) {
        return *this;
    }
    std::copy(other.m_window, other.m_window + kWindow, m_window);
    if (other.m_all) {
        if (!m_all) {
            m_all = std::make_unique<qint64[]>(kDigits);
        }
        std::copy(other.m_all.get(), other.m_all.get() + kDigits, m_all.get());
    } else {
        m_all.reset();
    }
    m_lo = other.m_lo;
    m_hi = other.m_hi;
    m_base = other.m_base;
    m_hasValue = other.m_hasValue;
    m_fraction = other.m_fraction;
    m_posInf = other.m_posInf;
    m_negInf = other.m_negInf;
    m_pending = other.m_pending;
    return *this;
}

// Moves the window's digits to their places in a zeroed full array; from then on digit() and
// holds() use only m_all. It is const because normalize, a const read, may have to spread on a
// carry.
void ExactSum::spread() const
{
    if (m_all) {
        return;
    }
    m_all = std::make_unique<qint64[]>(kDigits);  // zeroed
    std::copy(m_window, m_window + kWindow, m_all.get() + m_base);
    std::fill(m_window, m_window + kWindow, 0);
}

// Once spread, every digit is held. An empty sum may move its window freely since all its digits
// are 0; otherwise any digit outside the window forces a spread.
void ExactSum::hold(int from, int to)
{
    if (m_all) {
        return;
    }
    if (m_lo > m_hi) {
        // Nothing is held yet (every digit is 0): the window goes where the
        // first value lies, with two digits below it for smaller ones.
        m_base = static_cast<qint8>(std::clamp(from - 2, 0, kDigits - kWindow));
    }
    if (from < m_base || to >= m_base + kWindow) {
        spread();
    }
}

// Adds magnitude x 2^shift units: shift >> 5 is the lowest digit touched and shift & 31 the bit
// offset in it, so the shifted value has at most 84 bits and fits three digits. Example: 1.0 gives
// magnitude 2^52 and shift 1022, so q = 31, t = 2^82, a = b = 0 and c = 2^18 lands on digit 33.
void ExactSum::addUnits(quint64 magnitude, int shift, bool negative)
{
    const int q = shift >> 5;
    const unsigned __int128 t = static_cast<unsigned __int128>(magnitude) << (shift & 31);
    const auto a = static_cast<qint64>(static_cast<quint64>(t) & kDigitMask);
    const auto b = static_cast<qint64>(static_cast<quint64>(t >> 32) & kDigitMask);
    const auto c = static_cast<qint64>(static_cast<quint64>(t >> 64));
    if (!holds(q) || !holds(q + 2)) {
        hold(q, q + 2);
    }
    qint64* d = m_all ? m_all.get() + q : m_window + (q - m_base);
    if (negative) {
        d[0] -= a;
        d[1] -= b;
        d[2] -= c;
    } else {
        d[0] += a;
        d[1] += b;
        d[2] += c;
    }
    cover(q, q + 2);
    // Each digit gains less than 2^32 per addition, so after 2^30 additions it stays below 2^62
    // and cannot overflow its 64-bit slot.
    if (++m_pending >= kNormalizeEvery) {
        normalize();
    }
}

// Any double, whole or not, sets m_fraction, so wholeNumber gives nothing once a double has been
// added; NaN and infinity count as values too.
void ExactSum::add(double v)
{
    m_hasValue = true;
    m_fraction = true;
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
    const quint64 fraction = bits & ((1ULL << 52) - 1);
    if (exponent == 0x7ff) {
        if (fraction != 0) {  // not a number: the sum is none
            m_posInf = m_negInf = true;
        } else if (negative) {
            m_negInf = true;
        } else {
            m_posInf = true;
        }
        return;
    }
    // v = m x 2^(shift - 1074), m a whole number below 2^53.
    const quint64 m = exponent == 0 ? fraction : fraction | (1ULL << 52);
    if (m != 0) {
        // A normal double is m x 2^(exponent - 1075), that is m x 2^(exponent - 1) units; a
        // subnormal is fraction x 2^-1074, so its shift is 0.
        addUnits(m, exponent == 0 ? 0 : exponent - 1, negative);
    }
}

void ExactSum::addInteger(qint64 v)
{
    m_hasValue = true;
    if (v != 0) {
        const bool negative = v < 0;
        // Takes |v| without negating v itself, so INT64_MIN gives 2^63.
        const quint64 magnitude = negative ? static_cast<quint64>(-(v + 1)) + 1 : static_cast<quint64>(v);
        addUnits(magnitude, kIntegerShift, negative);
    }
}

// Normalizing other first bounds each of its digits, so adding them counts as one pending addition
// here. The flags combine by or, so a NaN or infinity in other carries over.
void ExactSum::add(const ExactSum& other)
{
    other.normalize();
    if (other.m_lo <= other.m_hi) {
        hold(other.m_lo, other.m_hi);
        for (int i = other.m_lo; i <= other.m_hi; ++i) {
            digit(i) += other.digit(i);
        }
        cover(other.m_lo, other.m_hi);
    }
    if (++m_pending >= kNormalizeEvery) {
        normalize();
    }
    m_hasValue = m_hasValue || other.m_hasValue;
    m_fraction = m_fraction || other.m_fraction;
    m_posInf = m_posInf || other.m_posInf;
    m_negInf = m_negInf || other.m_negInf;
}

// Digits outside m_lo..m_hi are 0 and stay 0. Swapping the infinity flags keeps NaN (both set) as
// NaN.
void ExactSum::negate()
{
    for (int i = m_lo; i <= m_hi; ++i) {
        digit(i) = -digit(i);
    }
    std::swap(m_posInf, m_negInf);
}

void ExactSum::cover(int from, int to) const
{
    m_lo = static_cast<qint8>(std::min<int>(m_lo, from));
    m_hi = static_cast<qint8>(std::max<int>(m_hi, to));
}

// Carries each digit into the next so that all but the top lie in [0, 2^32) and the top holds the
// sign, leaving the value unchanged. Example: d0 = -1, d1 = 1 (2^32 - 1 units) becomes d0 = 2^32 -
// 1, d1 = 0.
void ExactSum::normalize() const
{
    m_pending = 0;
    if (m_lo > m_hi) {
        return;
    }
    // Every digit but the highest into [0, 2^32). The highest keeps the sign:
    // it stays as it is while in [-2^31, 2^32) (or when it is the last),
    // else it too is split and what it carries goes up a digit.
    qint64 carry = 0;
    int i = m_lo;
    for (; i < m_hi; ++i) {
        qint64& d = digit(i);
        const qint64 v = d + carry;
        d = static_cast<qint64>(static_cast<quint64>(v) & kDigitMask);
        // The arithmetic shift floors, so a negative v carries -1 or less upward and leaves this
        // digit in [0, 2^32).
        carry = v >> 32;
    }
    for (;;) {
        const qint64 v = digit(i) + carry;
        if (i == kDigits - 1 || (v >= -(qint64(1) << 31) && v < (qint64(1) << 32))) {
            digit(i) = v;
            break;
        }
        digit(i) = static_cast<qint64>(static_cast<quint64>(v) & kDigitMask);
        carry = v >> 32;
        ++i;
        if (!m_all && i >= m_base + kWindow) {
            spread();  // a carry beyond the window
        }
    }
    m_hi = static_cast<qint8>(i);
}

// Turns a negative sum positive digit by digit, carrying again, so out holds the absolute value
// with every digit but the highest in [0, 2^32); entries outside m_lo..m_hi stay 0.
bool ExactSum::magnitude(qint64* out) const
{
    normalize();
    std::fill(out, out + kDigits, 0);
    if (m_lo > m_hi) {
        return false;
    }
    // The digits below the highest are in [0, 2^32), so its sign is the sum's.
    const bool negative = digit(m_hi) < 0;
    qint64 carry = 0;
    for (int i = m_lo; i <= m_hi; ++i) {
        const qint64 v = (negative ? -digit(i) : digit(i)) + carry;
        if (i < m_hi) {
            out[i] = static_cast<qint64>(static_cast<quint64>(v) & kDigitMask);
            carry = v >> 32;
        } else {
            out[i] = v;
        }
    }
    return negative;
}

double ExactSum::value() const
{
    if (m_posInf && m_negInf) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (m_posInf || m_negInf) {
        return m_posInf ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    }
    qint64 d[kDigits];
    const bool negative = magnitude(d);
    int h = m_hi;
    while (h >= 0 && d[h] == 0) {
        --h;
    }
    if (h < 0) {
        return 0.0;
    }
    const int top = 31 - __builtin_clz(static_cast<quint32>(d[h]));
    const int p = 32 * h + top;  // the highest bit set, in units of 2^-1074
    double result = 0;
    if (p <= 52) {
        // Below 2^53 units every value is a double as it stands.
        const quint64 m = static_cast<quint64>(d[0]) | (h >= 1 ? static_cast<quint64>(d[1]) << 32 : 0);
        result = std::ldexp(static_cast<double>(m), -kIntegerShift);
    } else {
        // The top 53 bits, rounded to nearest with ties to even on what lies below.
        const unsigned __int128 w = (static_cast<unsigned __int128>(d[h]) << 64) |
                                    (static_cast<unsigned __int128>(h >= 1 ? d[h - 1] : 0) << 32) |
                                    static_cast<unsigned __int128>(h >= 2 ? d[h - 2] : 0);
        bool sticky = false;
        for (int i = m_lo; i < h - 2; ++i) {
            if (d[i] != 0) {
                sticky = true;
                break;
            }
        }
        // s counts the bits of w below the 53 kept, whose top bit sits at 64 + top. For 1.0, h =
        // 33 and top = 18, so p = 1074, s = 30 and mant = 2^52, giving ldexp(2^52, -52) = 1.
        const int s = 64 + top - 52;
        quint64 mant = static_cast<quint64>(w >> s);
        const unsigned __int128 rest = w & ((static_cast<unsigned __int128>(1) << s) - 1);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
        // Rounds up above half, and at exactly half only when lower digits are non-zero or the
        // kept bits are odd; a carry to 2^53 is still exact in a double.
        if (rest > half || (rest == half && (sticky || (mant & 1) != 0))) {
            ++mant;
        }
        result = std::ldexp(static_cast<double>(mant), p - 52 - kIntegerShift);
    }
    return negative ? -result : result;
}

std::optional<qint64> ExactSum::wholeNumber() const
{
    if (m_fraction || !m_hasValue) {
        return std::nullopt;
    }
    qint64 d[kDigits];
    const bool negative = magnitude(d);
    // Whole numbers start at bit 1074 = 33 x 32 + 18; nothing lies below it.
    constexpr int first = kIntegerShift / 32;
    constexpr int bit = kIntegerShift % 32;
    for (int i = 0; i < first; ++i) {
        if (d[i] != 0) {
            return std::nullopt;
        }
    }
    // Four digits from digit 33 give 128 bits, enough for a 64-bit value at offset 18; anything
    // higher is beyond qint64.
    for (int i = first + 4; i < kDigits; ++i) {
        if (d[i] != 0) {
            return std::nullopt;
        }
    }
    unsigned __int128 w = 0;
    for (int i = 3; i >= 0; --i) {
        w = (w << 32) | static_cast<quint64>(d[first + i]);
    }
    if ((w & ((1U << bit) - 1)) != 0) {
        return std::nullopt;
    }
    w >>= bit;
    const unsigned __int128 limit = static_cast<unsigned __int128>(1) << 63;
    // The negative side reaches one further: -2^63 fits, +2^63 does not.
    if (negative ? w > limit : w >= limit) {
        return std::nullopt;
    }
    return negative ? static_cast<qint64>(-static_cast<__int128>(w)) : static_cast<qint64>(w);
}

// Trims zero digits from both ends of the magnitude so that equal values give equal bytes,
// whatever their window or range. A zero or empty sum has no digits and no Negative flag. Example:
// 1.0 gives lo 33 and one digit, 2^18, written least significant byte first, eight bytes in all.
QByteArray ExactSum::toBlob() const
{
    qint64 d[kDigits];
    const bool negative = magnitude(d);
    int lo = std::min<int>(m_lo, kDigits);
    while (lo < kDigits && d[lo] == 0) {
        ++lo;
    }
    int hi = m_hi;
    while (hi >= lo && d[hi] == 0) {
        --hi;
    }
    const int n = lo < kDigits ? hi - lo + 1 : 0;
    unsigned char flags = 0;
    flags |= m_hasValue ? HasValue : 0;
    flags |= m_fraction ? Fraction : 0;
    flags |= m_posInf ? PosInf : 0;
    flags |= m_negInf ? NegInf : 0;
    flags |= negative && n > 0 ? Negative : 0;
    QByteArray out(kBlobHeader + 4 * n, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    p[0] = kBlobVersion;
    p[1] = flags;
    p[2] = static_cast<unsigned char>(n > 0 ? lo : 0);
    p[3] = static_cast<unsigned char>(n);
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<quint32>(d[lo + i]);
        for (int k = 0; k < 4; ++k) {
            p[kBlobHeader + 4 * i + k] = static_cast<unsigned char>(v >> (8 * k));
        }
    }
    return out;
}

// Checks the version, that the size matches the digit count, that the digits fit in the 68 places
// and that no unknown flag bit is set; the digit bytes themselves are not checked.
bool ExactSum::isBlob(const char* data, int size)
{
    if (data == nullptr || size < kBlobHeader) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const int lo = p[2];
    const int n = p[3];
    return p[0] == kBlobVersion && size == kBlobHeader + 4 * n && lo + n <= kDigits &&
           (p[1] & ~kAllFlags) == 0;
}

bool ExactSum::addBlob(const char* data, int size, bool negated)
{
    if (!isBlob(data, size)) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const int lo = p[2];
    const int n = p[3];
    const unsigned char flags = p[1];
    // negated flips the stored sign, so a blob can be subtracted without first building a sum from
    // it; the infinity flags swap the same way below.
    const bool negative = ((flags & Negative) != 0) != negated;
    if (n > 0) {
        hold(lo, lo + n - 1);
    }
    for (int i = 0; i < n; ++i) {
        quint32 v = 0;
        for (int k = 0; k < 4; ++k) {
            v |= static_cast<quint32>(p[kBlobHeader + 4 * i + k]) << (8 * k);
        }
        digit(lo + i) += negative ? -static_cast<qint64>(v) : static_cast<qint64>(v);
    }
    if (n > 0) {
        cover(lo, lo + n - 1);
    }
    if (++m_pending >= kNormalizeEvery) {
        normalize();
    }
    m_hasValue = m_hasValue || (flags & HasValue) != 0;
    m_fraction = m_fraction || (flags & Fraction) != 0;
    const bool pos = (flags & PosInf) != 0;
    const bool neg = (flags & NegInf) != 0;
    m_posInf = m_posInf || (negated ? neg : pos);
    m_negInf = m_negInf || (negated ? pos : neg);
    return true;
}

std::optional<ExactSum> ExactSum::fromBlob(const char* data, int size)
{
    ExactSum s;
    if (!s.addBlob(data, size)) {
        return std::nullopt;
    }
    return s;
}
