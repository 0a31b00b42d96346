#!/usr/bin/env python3
"""Builds a scratch database from schema.sql and config.sql the way the loader does
(statements split on ';\\n') and prints every table with its columns in order."""
import os
import sqlite3
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def statements(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for chunk in text.split(";\n"):
        body = "\n".join(l for l in chunk.splitlines() if not l.strip().startswith("--")).strip()
        if chunk.strip() and not body:
            raise SystemExit(f"{path}: a piece holds only comments: {chunk!r}")
        if body:
            yield chunk


REGISTERED = {
    "TfrmDjCg", "TfrmDjCgQry", "TfrmDjPd", "TfrmDjPdQry", "TfrmDjLs", "TfrmUpDj", "TfrmThDj",
    "TfrmDjLsQry", "TfrmLsskSum", "TfrmLsskQry", "TfrmLsspQry", "TfrmLsspSum", "TfrmKcQry",
    "TfrmCgSpSum", "TfrmQcye", "TfrmKcSumCb", "TfrmSpMlb", "TfrmCbCalc", "TfrmGoodsMdy",
    "TfrmGoods", "TfrmGoodsType", "TfrmSellerType", "TfrmColor", "TfrmBrand", "TfrmSize",
    "TfrmSeller", "TfrmSellerMdy", "TfrmMember", "TfrmMemberMdy", "TfrmMemberType", "TfrmSkType",
    "TfrmRoleList", "TfrmOperator", "TfrmOperatorPwd", "TfrmParams", "TfrmBackup", "TfrmRestore",
    "TfrmInit", "TfrmAbout",
}
# Dialogs that only their callers can drive (they need inputs or hand a result back),
# and the about box, which the help group opens.
NOT_IN_NAVIGATION = {
    "TfrmDjCgQry", "TfrmDjPdQry", "TfrmUpDj", "TfrmThDj", "TfrmGoodsMdy", "TfrmSellerMdy",
    "TfrmMemberMdy", "TfrmAbout",
}
PAGES = {
    "TfrmDjCg", "TfrmDjPd", "TfrmDjLs", "TfrmDjLsQry", "TfrmLsskSum", "TfrmLsskQry", "TfrmLsspQry",
    "TfrmLsspSum", "TfrmKcQry", "TfrmCgSpSum", "TfrmQcye", "TfrmKcSumCb", "TfrmSpMlb", "TfrmGoods",
    "TfrmGoodsType", "TfrmSeller", "TfrmMember", "TfrmRoleList",
}
QUICK_BUTTONS = {1101: "进货单", 1102: "前台销售", 1103: "销售查询", 1307: "库存数量查询", 1309: "经营利润分析"}
FUNC_CODES = {"SAVE", "CLEAR", "VIP", "DEL", "ZK", "SL", "DIS", "PRICE", "BACK", "FREE", "UP", "PRT"}
KEY_NAMES = {f"F{i}" for i in range(1, 13)} | {"+", "*", "/", "DEL", "ESC", "[", "]"}


def expect_error(db, sql, args=()):
    try:
        db.execute(sql, args)
    except sqlite3.IntegrityError:
        return
    raise SystemExit(f"accepted but should fail: {sql} {args}")


def run_checks(db):
    one = lambda sql, args=(): db.execute(sql, args).fetchone()
    modules = {r[0]: r[1] for r in db.execute("select moduleid, modulename from modules")}
    assert "系统帮助" in modules.values()
    menus = db.execute("select menuid, moduleid, menuname, classname, showtype, menutype, flag from menus").fetchall()
    assert len(menus) + 2 <= 201
    by_id = {m[0]: m for m in menus}
    for mid, caption in QUICK_BUTTONS.items():
        assert by_id[mid][2] == caption, (mid, by_id[mid])
    assert by_id[1202][3] == "TfrmCbCalc" and by_id[1202][4] == "MD"
    assert by_id[1101][3:6] == ("TfrmDjCg", "IN", "T")
    assert by_id[1102][3:6] == ("TfrmDjLs", "IN", "F")
    captions = [m[2] for m in menus]
    assert len(captions) == len(set(captions)), "two items share a caption, hence a page"
    classes = set()
    for mid, modid, name, cls, show, mtype, flag in menus:
        assert modid in modules and modules[modid] != "系统帮助", mid
        assert flag == 0
        if mtype == "T":
            assert cls in {"TfrmDjCg", "TfrmDjPd", "Yewh"}, mid
        else:
            assert cls in REGISTERED, mid
            assert show == ("IN" if cls in PAGES else "MD"), (mid, cls, show)
        classes.add(cls)
    assert {"TfrmDjPd", "Yewh"} <= classes
    missing = REGISTERED - NOT_IN_NAVIGATION - classes
    assert not missing, missing
    funcs = db.execute("select funcid, funcname, funccode, hotkey, flag from menus2 where menuid=1102 order by funcid").fetchall()
    assert {f[2] for f in funcs} == FUNC_CODES
    assert all(f[3] in KEY_NAMES and f[3] != "F1" and f[4] == 0 for f in funcs)
    assert len({f[3] for f in funcs}) == len(funcs), "hotkey used twice"
    assert one("select count(*) from menus2 where menuid not in (select menuid from menus)")[0] == 0
    assert one("select pvalue from params where pcode='KC'")[0] == "0"
    assert one("select pvalue from params where pcode='CBTYPE'")[0] == "0"
    assert one("select opername, pwd from operator where operno='001'") == ("admin", "")
    assert one("select count(*) from sktype where skno in ('CASH','BANK') and sysflag='T' and stopflag='F'")[0] == 2
    for codeno in ("SPNO", "BARCODE"):
        row = one("select codetype, f2, f4, f6 from codes2 where codeno=?", (codeno,))
        assert row[0] in (0, 1, 2) and all(t in ("", "MODAL", "COLOR", "SIZE") for t in row[1:])
    for djtype in ("101", "203", "302"):
        assert one("select len, maxno from djparams where djtype=?", (djtype,)) == (6, 0)

    # Behaviour the program relies on; undone afterwards.
    db.execute("savepoint probe")
    db.execute("insert into goods (spno, barcode) values ('A01', '')")
    db.execute("insert into goods (spno, barcode) values ('A02', '')")
    db.execute("insert into goods (spno) values ('A03')")
    db.execute("insert into goods (spno, barcode) values ('A04', 'X1')")
    expect_error(db, "insert into goods (spno, barcode) values ('A05', 'x1')")
    expect_error(db, "insert into goods (spno) values ('a01')")
    expect_error(db, "insert into goods (spno) values (?)", ("1" * 21,))
    assert one("select spno from goods where spno='a04' and barcode='x1'") == ("A04",)
    db.execute("insert into bala (spno) values ('A01')")
    assert one("select qcsl, grsl, lssl from bala where spno='A01'") == (None, None, None)
    db.execute("insert into djm (pid, djtype, djno, djdate, psn_dj, hjje) values (1, '101', 'JH000001', '2014-12-01 00:00:00', 'admin', 10)")
    db.execute("insert into djd (pid, xh, spno, sl, price, je) values (1, 1, 'A01', 1, 10, 10)")
    db.execute("insert into djm2 select * from djm where pid=1")
    db.execute("insert into djd2 select * from djd where pid=1")
    assert one("select djno, hjje from djm2 where pid=1") == ("JH000001", 10)
    expect_error(db, "insert into djd (pid, xh, spno) values (1, 1, 'A02')")
    db.execute("insert into sktype (skno, skname) values ('WX', 'x')")
    assert one("select count(*) from sktype where stopflag<>'T'")[0] == 3
    db.execute("insert into kjq (xyear, xmonth) values (2014, 12)")
    assert one("select pid from kjq")[0] == 1
    assert one("select count(*) from operator where opername<>'ADMIN'")[0] == 0
    db.execute("rollback to probe")
    db.execute("release probe")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        db = sqlite3.connect(os.path.join(tmp, "scratch.db"))
        count = 0
        for name in ("schema.sql", "config.sql"):
            for stmt in statements(os.path.join(HERE, name)):
                try:
                    db.execute(stmt)
                except sqlite3.Error as e:
                    raise SystemExit(f"{name}: {e}\n{stmt}")
                count += 1
        db.commit()
        print(f"{count} statements ran")
        tables = [r[0] for r in db.execute(
            "select name from sqlite_master where type='table' and name not like 'sqlite_%' order by rowid")]
        for t in tables:
            cols = [r[1] for r in db.execute(f"pragma table_info({t})")]
            rows = db.execute(f"select count(*) from {t}").fetchone()[0]
            print(f"{t} ({rows} rows): {', '.join(cols)}")
        run_checks(db)
        print("all checks passed")
        if "-v" in sys.argv:
            for r in db.execute("select name, sql from sqlite_master where type='index' and sql is not null"):
                print(r[1])


if __name__ == "__main__":
    main()
