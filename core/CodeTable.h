#pragma once

// Values looked up by a code as the schema compares codes (collate nocase:
// ASCII letters without regard to case, every other byte as it is), for the
// passes that meet hundreds of thousands of lines naming their codes in no
// order: each lookup lands anywhere in memory, so the table keeps it to one
// probe of a compact array and one visit of the entry (key and value together).

#include <QtGlobal>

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

// The code's bytes folded as above, added to `out`.
inline void appendFoldedCode(std::string& out, const char* bytes, size_t n)
{
    const size_t from = out.size();
    out.append(bytes, n);
    for (size_t i = from; i < out.size(); ++i) {
        out[i] = foldCodeByte(out[i]);
    }
}

// The code's bytes folded as above, into `out`.
inline void foldCodeInto(std::string& out, const char* bytes, size_t n)
{
    out.clear();
    appendFoldedCode(out, bytes, n);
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
