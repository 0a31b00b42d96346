#pragma once

// Small database tasks every subsystem shares: shop parameters, in-use checks
// before a master record is deleted, code and name checks, the level widths and
// the goods code rules, look-ups by typed text and the next automatic numbers.
//
// Each procedure runs its own statement on the given connection. None starts a
// transaction, shows a message or catches an error: a caller that needs
// atomicity calls them inside its own transaction, and DbError reaches it.

#include "Db.h"
#include "MyFun.h"

#include <QString>
#include <QStringList>

#include <array>

// The parts f1..f7 of a goods code or barcode rule (element 0 is f1). f1, f3, f5
// and f7 are literal texts; f2, f4 and f6 are "MODAL", "COLOR", "SIZE" or empty.
using CodeParts = std::array<QString, 7>;

// Text the user typed, as a look-up binds it: NUL characters are dropped (a
// scanner or a paste can bring them, and the full-text query would end at one).
QString TypedText(const QString& text);

// A full-text phrase that stands for the text as typed: inside double quotes
// nothing is an operator, and a double quote is written twice.
QString ftsPhrase(const QString& text);

// '%' + text + '%' with '\', '%' and '_' escaped, for "like :x escape '\'":
// matches every text that contains the typed text as it was typed.
QString likeContains(const QString& text);

// ---- parameters and single values ----

// pvalue of the params row, or "" when there is none.
QString GetParam(Connection& conn, const QString& pcode);
// Updates an existing params row; a missing row is left missing, without error.
void SetParam(Connection& conn, const QString& pcode, const QString& pvalue);
// The field of the row whose keyField equals keyValue, as text; "" without a row.
// Table and field names must be known columns (DbError otherwise).
QString GetFieldValue(Connection& conn, const QString& table, const QString& keyField, const QString& field,
                      const QString& keyValue);
// A goods column as a number: Null reads as 0, no row gives 0.
double GetGoodsFloat(Connection& conn, const QString& spno, const QString& field);
// A member's points, qcscore + hjscore (Null counts 0); 0 without a row.
double GetMemberScore(Connection& conn, const QString& membercode);
QString GetModuleName(Connection& conn, int moduleid);
// The size group of a goods category; 0 when none or no row.
int GetTypeGroupId(Connection& conn, const QString& typeno);
// Whether the logged-in operator (OperNo) has the navigation item.
bool HasMenuRight(Connection& conn, int menuid);
// Whether the logged-in operator may open the registered form from a button of
// another form: "001" always; otherwise the right to a navigation item that
// names the class (hidden items included). A class that no navigation item
// names asks for no right.
bool HasFormRight(Connection& conn, const QString& className);
// Whether any document exists.
bool HasDocuments(Connection& conn);

// ---- in-use checks, asked before a master record is deleted ----

// Documents keep the maker's name, not the code.
bool OperatorInUse(Connection& conn, const QString& opername);
bool SkTypeInUse(Connection& conn, const QString& skno);
bool MemberTypeInUse(Connection& conn, const QString& typeno);
bool BrandInUse(Connection& conn, const QString& brandno);
bool ColorInUse(Connection& conn, const QString& colorno);
// Used by a goods item or standing in any position of any size group.
bool SizeInUse(Connection& conn, const QString& sizeno);
// A document line, a voided one, or a stock balance row (opening stock) counts.
bool GoodsInUse(Connection& conn, const QString& spno);
// A held retail bill carries the goods code: recalling it needs the goods row.
bool GoodsOnHeldBill(Connection& conn, const QString& spno);
bool SellerInUse(Connection& conn, const QString& sellerno);
bool MemberInUse(Connection& conn, const QString& membercode);

// ---- existence and uniqueness ----

// Whether a row of table has field equal to value. Table and field must be
// known columns (DbError otherwise).
bool RecordExists(Connection& conn, const QString& table, const QString& field, const QString& value);
bool RecordExists2(Connection& conn, const QString& table, const QString& field, const QString& value);
// Whether another supplier (or member) than the given code has this name.
bool SellerNameExists(Connection& conn, const QString& sellerno, const QString& sellername);
bool MemberNameExists(Connection& conn, const QString& membercode, const QString& membername);

// ---- code rules ----

// levels[0] := number of levels, levels[1..n] := their widths; at most six levels
// are read. Without a codes row the array keeps what the caller put in it.
void GetCodeLevels(Connection& conn, const QString& codeno, CodeLevels& levels);
// Without a codes2 row every output keeps the caller's value.
void GetCodeRule(Connection& conn, const QString& codeno, int& codetype, int& codewidth, CodeParts& parts);
// Rewrites an existing codes2 row; a missing row is left missing, without error.
void SetCodeRule(Connection& conn, const QString& codeno, int codetype, int codewidth,
                 const CodeParts& parts);

// ---- look-ups by typed text ----
// Each returns how many rows contain the text (0 none, 1 the one, more: let the
// user choose). With at least one match the outputs receive the first match (the
// smallest code); with none they keep their values.

// Code, name, style number, barcode or search code contains the text.
int FindGoods(Connection& conn, const QString& text, QString& spno);
int FindSeller(Connection& conn, const QString& text, QString& sellerno, QString& sellername);
int FindColor(Connection& conn, const QString& text, QString& colorno, QString& colorname);
// Sizes of the group (when groupid > 0 and the group has sizes) whose code or
// name contains the text; an empty text takes every size.
int FindSize(Connection& conn, const QString& text, int groupid, QString& sizeno, QString& sizename);
// Counts distinct style numbers.
int FindModal(Connection& conn, const QString& text, QString& spmodal);

// ---- size groups and automatic numbers ----

// The size codes of a group in position order, from f1 to the first empty
// position; none for a missing group.
QStringList sizeGroupCodes(Connection& conn, int pid);
// The codes of a size group as an SQL value list text, e.g. ('S','M','L'), for
// showing; "" for a missing group or one whose first position is empty. The codes
// end at the first empty position.
QString SizeGroupList(Connection& conn, int pid);
// One more than the largest goods code (barcode) made of digits only, compared
// as numbers; 1 when there is none. A code too large for 64 bits throws
// ConvertError.
qint64 NextSpNo(Connection& conn);
qint64 NextBarcode(Connection& conn);
