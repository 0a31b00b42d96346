#pragma once

// Values looked up by a code as the schema compares codes (collate nocase),
// for the passes that meet hundreds of thousands of lines naming their codes in
// no order: each lookup lands anywhere in memory, so the table keeps it to one
// probe of a compact array and one visit of the entry (key and value together).
//
// The key of a code is made here, in one place, for every pass that stands in
// for a statement grouping, joining or ordering codes: two codes give equal
// keys exactly when the collation finds them equal, and keys ordered by their
// bytes are in the collation's order. The collation compares ASCII letters
// without regard to case and every other byte as it is, byte by byte, but no
// further than a zero byte met in both texts, and then by their lengths ("a\0x"
// and "A\0y" are one code, "a\0xx" another, after them).

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A byte of a code as the schema compares it: an ASCII letter in lower case,
// any other byte as it is.
inline char foldCodeByte(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The code's key added to `out`: its bytes folded as above; for a code holding
// a zero byte, only those through the first zero byte, then its length in eight
// bytes, the highest first, so that such codes that agree through it order by
// their lengths.
inline void appendFoldedCode(std::string& out, const char* bytes, size_t n)
{
    const size_t from = out.size();
    out.append(bytes, n);
    char* key = out.data() + from;
    for (size_t i = 0; i < n; ++i) {
        if (key[i] == 0) {
            out.resize(from + i + 1);
            for (int shift = 56; shift >= 0; shift -= 8) {
                out.push_back(static_cast<char>((static_cast<quint64>(n) >> shift) & 0xff));
            }
            return;
        }
        key[i] = foldCodeByte(key[i]);
    }
}

// The code's key, into `out`.
inline void foldCodeInto(std::string& out, const char* bytes, size_t n)
{
    out.clear();
    appendFoldedCode(out, bytes, n);
}

// Two codes compared as the collation compares them: below, at or above 0 as
// the first orders before, with or after the second.
inline int compareCodes(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(foldCodeByte(a[i]));
        const auto y = static_cast<unsigned char>(foldCodeByte(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            break;  // a zero byte in both: no further
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

template <typename Value>
class CodeTable {
public:
    struct Entry {
        std::string key;
        Value value;
    };

    // The entry of a key (folded as above); `added` tells whether it is new.
    Entry& find(std::string_view key, bool& added)
    {
        if ((m_entries.size() + 1) * 2 > m_slots.size()) {
            grow();
        }
        const size_t hash = std::hash<std::string_view>{}(key);
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const quint64 slot = m_slots[i];
            if (slot == 0) {
                m_slots[i] = tagOf(hash) | (m_entries.size() + 1);
                m_entries.push_back({std::string(key), Value{}});
                added = true;
                return m_entries.back();
            }
            if ((slot & kTagMask) == tagOf(hash)) {
                Entry& e = m_entries[static_cast<size_t>(slot & ~kTagMask) - 1];
                if (e.key == key) {
                    added = false;
                    return e;
                }
            }
        }
    }

    // The entry of a key, or null.
    const Entry* lookup(std::string_view key) const
    {
        if (m_entries.empty()) {
            return nullptr;
        }
        const size_t hash = std::hash<std::string_view>{}(key);
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const quint64 slot = m_slots[i];
            if (slot == 0) {
                return nullptr;
            }
            if ((slot & kTagMask) == tagOf(hash)) {
                const Entry& e = m_entries[static_cast<size_t>(slot & ~kTagMask) - 1];
                if (e.key == key) {
                    return &e;
                }
            }
        }
    }
    Entry* lookup(std::string_view key)
    {
        return const_cast<Entry*>(std::as_const(*this).lookup(key));
    }

    // In the order the keys were added.
    std::vector<Entry>& entries() { return m_entries; }
    const std::vector<Entry>& entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }

private:
    static constexpr quint64 kTagMask = 0xffffffff00000000ULL;
    static quint64 tagOf(size_t hash) { return static_cast<quint64>(hash) & kTagMask; }

    void grow()
    {
        const size_t size = m_slots.empty() ? 4096 : m_slots.size() * 2;
        m_slots.assign(size, 0);
        m_mask = size - 1;
        for (size_t k = 0; k < m_entries.size(); ++k) {
            const size_t hash = std::hash<std::string_view>{}(m_entries[k].key);
            size_t i = hash & m_mask;
            while (m_slots[i] != 0) {
                i = (i + 1) & m_mask;
            }
            m_slots[i] = tagOf(hash) | (k + 1);
        }
    }

    // 0 free, else the key hash's high half and the entry's number + 1.
    std::vector<quint64> m_slots;
    size_t m_mask = 0;
    std::vector<Entry> m_entries;
};
