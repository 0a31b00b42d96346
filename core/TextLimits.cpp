/*
 * Cleans and measures the texts the logic stores. Control characters are filtered out, and a text
 * that has none comes back as the same QString. Length is counted in code points, not UTF-16
 * units. textLimitError measures the cleaned text against a limit and builds the message;
 * requireText throws that message as Refused, or returns the cleaned text.
 */
#include "TextLimits.h"

#include "DbError.h"

#include <algorithm>

namespace {
bool isControlCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}
}  // namespace

QString withoutControlCharacters(const QString& text)
{
    if (text.isNull()) {
        return text;
    }
    // Most texts have none: they are handed back shared, not copied.
    const auto first = std::find_if(text.cbegin(), text.cend(),
                                    [](QChar ch) { return isControlCharacter(ch.unicode()); });
    if (first == text.cend()) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (!isControlCharacter(ch.unicode())) {
            out += ch;
        }
    }
    return out;
}

// Example: "a" followed by one emoji is three UTF-16 units (the "a", then a high and a low
// surrogate) and counts as 2.
qsizetype textLength(const QString& text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The low half of a pair belongs to the character its high half began.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())) {
            ++n;
        }
    }
    return n;
}

QString textLimitError(const QString& text, int maxLength, const QString& what)
{
    if (textLength(withoutControlCharacters(text)) > maxLength) {
        return QStringLiteral("%1太长，最多 %2 个字符").arg(what).arg(maxLength);
    }
    return QString();
}

QString requireText(const QString& text, int maxLength, const QString& what)
{
    const QString error = textLimitError(text, maxLength, what);
    if (!error.isEmpty()) {
        throw Refused(error);
    }
    return withoutControlCharacters(text);
}
