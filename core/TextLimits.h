#pragma once

#include <QString>

// What every code, name and note handed to the logic is held to, in one place
// beside the number limits: the editors of the pages keep their own lengths and
// messages, and the logic applies these again before it writes anything, so a
// caller that is not a page cannot store what no page lets through.
//
// Control characters (U+0000 to U+001F, U+007F to U+009F) are dropped: no field
// of the program takes them, and a NUL cuts a text short in every list, receipt
// and export that shows it. The length is counted as the database counts it, in
// characters, after they were dropped.
namespace TextLimit {
inline constexpr int kCode = 20;          // goods, barcode, colour, size, brand, category codes
inline constexpr int kOperatorCode = 50;  // as long as the log-in field takes it
inline constexpr int kOperatorName = 50;
inline constexpr int kPassword = 18;      // as long as the log-in field takes it
inline constexpr int kNote = 50;          // a document's or an adjustment's note
}  // namespace TextLimit

// The text without its control characters; a null text stays null.
QString withoutControlCharacters(const QString& text);

// Characters as the database counts them (a character outside the basic plane
// is one, not two).
qsizetype textLength(const QString& text);

// Empty when the text, its control characters dropped, is at most maxLength
// characters long; otherwise the message to show, naming the field as `what`.
QString textLimitError(const QString& text, int maxLength, const QString& what);

// The text with its control characters dropped; throws Refused with the message
// of textLimitError when it is still longer than maxLength.
QString requireText(const QString& text, int maxLength, const QString& what);
