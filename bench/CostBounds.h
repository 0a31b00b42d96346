#pragma once

#include "core/Db.h"

// The statement that costs every issue of a month at its goods' unit cost
// (goods.cbsl/cbje already set), as the bare work the month-end's
// measurements are held against. Needs :sdt and :edt.
inline void costMonthIssues(Connection& conn, const Params& period)
{
    conn.exec(QStringLiteral(
                  "update djd set cbje = case when abs(g.cbsl) < 0.00001 then 0 "
                  "else roundfloat(coalesce(djd.sl, 0) * g.cbje / g.cbsl, 2) end "
                  "from djm m, goods g where m.pid = djd.pid and g.spno = djd.spno "
                  "and m.djtype in ('201', '202', '203', '301') and m.djdate between :sdt and :edt"),
              period);
}

// The weighted average as set-based statements over every line, as the
// month-end ran before it kept positions: every goods row's opening (the stock
// balance's opening, every earlier receipt at its amount and issue at its
// cost) plus the month's receipts summed in one grouping statement and
// written in one, then every issue of the month costed. The bound of a
// month-end that finds no kept position. Needs :sdt and :edt.
inline void costMonthEveryLineSetBased(Connection& conn, const Params& period)
{
    const QString opening = QStringLiteral(
        "select spno, coalesce(qcsl, 0) as sl, coalesce(qcje, 0) as je from bala "
        "union all "
        "select d.spno, "
        "case when m.djtype in ('101', '102', '501') then coalesce(d.sl, 0) else 0 - coalesce(d.sl, 0) end, "
        "case when m.djtype in ('101', '102', '501') then coalesce(d.je, 0) else 0 - coalesce(d.cbje, 0) end "
        "from djm m join djd d on d.pid = m.pid "
        "where m.djtype in ('101', '102', '501', '201', '202', '203') and m.djdate < :sdt "
        "union all "
        "select d.spno, coalesce(d.sl, 0), coalesce(d.je, 0) from djm m join djd d on d.pid = m.pid "
        "where m.djtype in ('101', '102') and m.djdate between :sdt and :edt");
    conn.exec(QStringLiteral("update goods set cbsl = 0, cbje = 0"));
    conn.exec(QStringLiteral("update goods set cbsl = s.sl, cbje = s.je from (select spno, sum(sl) as sl, "
                             "sum(je) as je from (") +
                  opening + QStringLiteral(") x group by spno) s where goods.spno = s.spno"),
              period);
    costMonthIssues(conn, period);
}

// The best set-based form of the stock tidy-up's sums: every current line's
// quantity summed per code and type into an empty table with bala's key and
// movement columns, the lines read in table order with their document by id
// and grouped through a sort. Reading the lines through an index on the code
// (covering or not) to save the sort is slower: each line then looks up its
// document out of order.
inline void tidyUpSumsSetBased(Connection& conn)
{
    conn.exec(QStringLiteral(
        "create table bala_sums (spno text not null collate nocase primary key, grsl real, fgsl real, "
        "xssl real, fxsl real, lssl real, pdsl real)"));
    conn.exec(QStringLiteral(
        "insert into bala_sums select +d.spno, "
        "sum(case when m.djtype = '101' then d.sl else 0 end), "
        "sum(case when m.djtype = '102' then d.sl else 0 end), "
        "sum(case when m.djtype = '201' then d.sl else 0 end), "
        "sum(case when m.djtype = '202' then d.sl else 0 end), "
        "sum(case when m.djtype = '203' then d.sl else 0 end), "
        "sum(case when m.djtype = '302' then d.sl else 0 end) "
        "from djd d cross join djm m on m.pid = d.pid where d.spno is not null group by +d.spno"));
}
