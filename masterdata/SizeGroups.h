#pragma once

// Size groups: up to 20 size codes in the positions f1..f20 of a sizegroup row,
// packed from f1. A group as first made leaves the positions after its last
// size null; an adjusted group holds empty texts there. Both read as empty.

#include "core/Db.h"

#include <QString>
#include <QStringList>

class RecordSet;

constexpr int SizeGroupPositions = 20;

// Fills the in-memory record set (fields pid and f1..f20, made here when it has
// none) with every group in pid order, each size code shown as the size's name
// (exact match of the code); a code with no size stays as it is. Both tables are
// read once.
void FillSizeGroupCopy(Connection& conn, RecordSet& tmp);

// Makes a group of the codes (given in list order) and returns its pid: one more
// than the largest pid, drawn inside the writing transaction. Throws Refused for
// no code or more than 20.
int AddSizeGroup(Connection& conn, const QStringList& codes);
// Replaces the sizes of a group: every position emptied, then the codes from f1.
void SetSizeGroup(Connection& conn, int pid, const QStringList& codes);
// Takes the group off every goods category that names it (groupid 0) and
// deletes it, in one transaction.
void DeleteSizeGroup(Connection& conn, int pid);

// The refusal of more sizes than a group holds.
QString sizeGroupTooLargeText();
