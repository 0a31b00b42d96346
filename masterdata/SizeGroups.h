#pragma once

// Size groups: up to 20 size codes in the positions f1..f20 of a sizegroup row,
// packed from f1. A group as first made leaves the positions after its last
// size null; an adjusted group holds empty texts there. Both read as empty.

#include "core/Db.h"

#include <QHash>
#include <QString>
#include <QStringList>

class RecordSet;

constexpr int SizeGroupPositions = 20;

// The size groups as the size page shows them: every group in pid order, with
// the calculated fields n1..n20 holding each position's size name (exact match
// of the code; a code with no size shows as itself). The groups are read at each
// refresh, the size names once per refresh when a name is first asked for;
// they come from one map, never a query per cell.
class SizeGroupCopy {
public:
    // Gives rs its statement and the calculated fields.
    explicit SizeGroupCopy(RecordSet& rs);
    // Reads the groups; the size names are read again when next asked for.
    void refresh(Connection& conn);

private:
    const QHash<QString, QString>& names() const;

    RecordSet* m_rs;
    Connection* m_conn = nullptr;
    mutable QHash<QString, QString> m_names;
    mutable bool m_namesRead = false;
};

// Makes a group of the codes (given in list order) and returns its pid: one more
// than the largest pid, drawn inside the writing transaction. Throws Refused for
// no code, more than 20 or a code longer than a size code; control characters
// of a code are dropped.
int AddSizeGroup(Connection& conn, const QStringList& codes);
// Replaces the sizes of a group: every position emptied, then the codes from f1
// (checked as AddSizeGroup checks them).
void SetSizeGroup(Connection& conn, int pid, const QStringList& codes);
// Takes the group off every goods category that names it (groupid 0) and
// deletes it, in one transaction.
void DeleteSizeGroup(Connection& conn, int pid);

// The refusal of more sizes than a group holds.
QString sizeGroupTooLargeText();
