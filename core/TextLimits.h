#pragma once

#include <QString>

// What every code, name and note handed to the logic is held to, in one place
// beside the number limits: the logic applies these before it writes anything,
// so a caller that is not a page cannot store what no page lets through.
//
// Control characters (U+0000 to U+001F, U+007F to U+009F) are dropped: no field
// of the program takes them, and a NUL cuts a text short in every list, receipt
// and export that shows it. The length is counted as the database counts it, in
// characters, after they were dropped.
//
// Every box a user types such a text into takes its length from here, so that
// typing stops where the save would refuse (a box counts UTF-16 units, so it
// stops at the limit or, with characters outside the basic plane, before). The
// texts of a member and a supplier are held by the widths of their columns
// alone: the lengths below are those widths.
namespace TextLimit {
inline constexpr int kCode = 20;          // goods, barcode, colour, size, brand, category codes
inline constexpr int kOperatorCode = 50;  // as long as the log-in field takes it
inline constexpr int kOperatorName = 50;
inline constexpr int kPassword = 18;      // as long as the log-in field takes it
inline constexpr int kNote = 50;          // a document's, an adjustment's, a member's or a supplier's note

// A goods style's texts.
inline constexpr int kStyleNo = 60;  // 款号
inline constexpr int kGoodsName = 60;
inline constexpr int kUnit = 10;
inline constexpr int kHelpCode = 20;  // a goods item's or a supplier's help code
inline constexpr int kSeason = 10;

// A member's texts (its code is a kCode, its note a kNote).
namespace Member {
inline constexpr int kName = 50;
inline constexpr int kPhone = 20;
inline constexpr int kAddress = 50;
inline constexpr int kEmail = 50;
inline constexpr int kIdNumber = 20;
}  // namespace Member

// A supplier's texts (its code is a kCode, its help code a kHelpCode, its note a kNote).
namespace Seller {
inline constexpr int kName = 60;
inline constexpr int kAddress = 50;
inline constexpr int kPhone = 30;
inline constexpr int kContact = 20;
inline constexpr int kPostCode = 10;
inline constexpr int kBank = 30;
inline constexpr int kAccount = 30;
inline constexpr int kTaxNo = 30;
}  // namespace Seller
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
