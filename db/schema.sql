-- Tables of the shop database.
-- Column order matters: voiding copies whole rows with "insert into djm2 select * from djm".
-- Text columns compare without regard to letter case (collate nocase): a code or name typed
-- in any case finds the same row. Texts of a stated width are checked against it.
-- Date-time columns hold text 'yyyy-MM-dd HH:mm:ss'.
-- Statements end with a semicolon at the end of a line: the loader splits on that.

create table goods (
    spno      text not null collate nocase check (length(spno) <= 20),
    barcode   text collate nocase check (length(barcode) <= 20),
    spname    text collate nocase check (length(spname) <= 60),
    spmodal   text collate nocase check (length(spmodal) <= 60),
    spdw      text collate nocase check (length(spdw) <= 10),
    hlpcode   text collate nocase check (length(hlpcode) <= 20),
    typeno    text collate nocase check (length(typeno) <= 20),
    brandno   text collate nocase check (length(brandno) <= 20),
    colorno   text collate nocase check (length(colorno) <= 20),
    sizeno    text collate nocase check (length(sizeno) <= 20),
    season    text collate nocase check (length(season) <= 10),
    markprice real,
    inprice   real,
    lsprice   real,
    vipprice  real,
    xsprice   real,
    score     real,
    mm        text collate nocase check (length(mm) <= 200),
    cbsl      real,
    cbje      real,
    qcsl      real,
    qcje      real,
    lineflag  integer,
    fontflag  integer,
    primary key (spno)
);

create table goodstype (
    typeno   text not null collate nocase check (length(typeno) <= 20),
    typename text collate nocase,
    groupid  integer,
    primary key (typeno)
);

create table brand (
    brandno   text not null collate nocase check (length(brandno) <= 20),
    brandname text collate nocase,
    primary key (brandno)
);

create table colors (
    colorno   text not null collate nocase check (length(colorno) <= 20),
    colorname text collate nocase,
    primary key (colorno)
);

create table sizes (
    sizeno   text not null collate nocase check (length(sizeno) <= 20),
    sizename text collate nocase,
    primary key (sizeno)
);

create table sizegroup (
    pid integer not null,
    f1  text collate nocase check (length(f1) <= 50),
    f2  text collate nocase check (length(f2) <= 50),
    f3  text collate nocase check (length(f3) <= 50),
    f4  text collate nocase check (length(f4) <= 50),
    f5  text collate nocase check (length(f5) <= 50),
    f6  text collate nocase check (length(f6) <= 50),
    f7  text collate nocase check (length(f7) <= 50),
    f8  text collate nocase check (length(f8) <= 50),
    f9  text collate nocase check (length(f9) <= 50),
    f10 text collate nocase check (length(f10) <= 50),
    f11 text collate nocase check (length(f11) <= 50),
    f12 text collate nocase check (length(f12) <= 50),
    f13 text collate nocase check (length(f13) <= 50),
    f14 text collate nocase check (length(f14) <= 50),
    f15 text collate nocase check (length(f15) <= 50),
    f16 text collate nocase check (length(f16) <= 50),
    f17 text collate nocase check (length(f17) <= 50),
    f18 text collate nocase check (length(f18) <= 50),
    f19 text collate nocase check (length(f19) <= 50),
    f20 text collate nocase check (length(f20) <= 50),
    primary key (pid)
);

create table seller (
    sellerno   text not null collate nocase check (length(sellerno) <= 20),
    sellername text collate nocase check (length(sellername) <= 60),
    hlpcode    text collate nocase check (length(hlpcode) <= 20),
    typeno     text collate nocase check (length(typeno) <= 20),
    addr       text collate nocase check (length(addr) <= 50),
    phone      text collate nocase check (length(phone) <= 30),
    psn        text collate nocase check (length(psn) <= 20),
    postno     text collate nocase check (length(postno) <= 10),
    bank       text collate nocase check (length(bank) <= 30),
    accno      text collate nocase check (length(accno) <= 30),
    taxno      text collate nocase check (length(taxno) <= 30),
    mm         text collate nocase check (length(mm) <= 50),
    qcje       real,
    primary key (sellerno)
);

create table sellertype (
    typeno   text not null collate nocase check (length(typeno) <= 20),
    typename text collate nocase,
    primary key (typeno)
);

create table member (
    membercode text not null collate nocase check (length(membercode) <= 20),
    membername text collate nocase check (length(membername) <= 50),
    typeno     text collate nocase check (length(typeno) <= 20),
    sex        text collate nocase check (length(sex) <= 2),
    phone      text collate nocase check (length(phone) <= 20),
    addr       text collate nocase check (length(addr) <= 50),
    email      text collate nocase check (length(email) <= 50),
    sfz        text collate nocase check (length(sfz) <= 20),
    birthday   text,
    createdate text,
    overdate   text,
    qcscore    real,
    hjscore    real,
    hjje       real,
    state      text collate nocase check (length(state) <= 10),
    mm         text collate nocase check (length(mm) <= 50),
    primary key (membercode)
);

create table membertype (
    typeno   text not null collate nocase check (length(typeno) <= 20),
    typename text collate nocase,
    zktype   text collate nocase,
    zkd      real,
    jftype   text collate nocase,
    jfrate   real,
    primary key (typeno)
);

create table memberadjust (
    pid        integer primary key autoincrement,
    addate     text,
    ad_psn     text collate nocase,
    membercode text collate nocase check (length(membercode) <= 20),
    adscore    real,
    admm       text collate nocase
);

-- stopflag defaults to 'F' so that a kind added without the flag is still offered at checkout
-- (the checkout selects stopflag<>'T', which a null never passes).
create table sktype (
    skno     text not null collate nocase,
    skname   text collate nocase,
    xh       integer,
    hotkey   text collate nocase,
    shift    text collate nocase,
    stopflag text collate nocase default 'F',
    jfflag   text collate nocase,
    zlflag   text collate nocase,
    sysflag  text collate nocase,
    btnflag  text collate nocase,
    score    real,
    primary key (skno)
);

create table djm (
    pid        integer not null,
    djtype     text collate nocase check (length(djtype) <= 3),
    djno       text collate nocase,
    djdate     text,
    sellerno   text collate nocase check (length(sellerno) <= 20),
    psn_dj     text collate nocase,
    membercode text collate nocase check (length(membercode) <= 20),
    hjje       real,
    skje       real,
    zlje       real,
    score      real,
    mm         text collate nocase,
    primary key (pid)
);

create table djd (
    pid      integer not null,
    xh       integer not null,
    spno     text collate nocase check (length(spno) <= 20),
    sl       real,
    price    real,
    je       real,
    price1   real,
    zkd      real,
    opertype text collate nocase check (length(opertype) <= 10),
    cbje     real,
    outsl    real,
    inprice  real,
    pccode   text collate nocase,
    primary key (pid, xh)
);

create table djsk (
    pid    integer not null,
    xh     integer not null,
    skno   text collate nocase,
    skname text collate nocase,
    skje   real,
    skcode text collate nocase,
    mm     text collate nocase,
    primary key (pid, xh)
);

create table djm2 (
    pid        integer not null,
    djtype     text collate nocase check (length(djtype) <= 3),
    djno       text collate nocase,
    djdate     text,
    sellerno   text collate nocase check (length(sellerno) <= 20),
    psn_dj     text collate nocase,
    membercode text collate nocase check (length(membercode) <= 20),
    hjje       real,
    skje       real,
    zlje       real,
    score      real,
    mm         text collate nocase,
    primary key (pid)
);

create table djd2 (
    pid      integer not null,
    xh       integer not null,
    spno     text collate nocase check (length(spno) <= 20),
    sl       real,
    price    real,
    je       real,
    price1   real,
    zkd      real,
    opertype text collate nocase check (length(opertype) <= 10),
    cbje     real,
    outsl    real,
    inprice  real,
    pccode   text collate nocase,
    primary key (pid, xh)
);

create table djsk2 (
    pid    integer not null,
    xh     integer not null,
    skno   text collate nocase,
    skname text collate nocase,
    skje   real,
    skcode text collate nocase,
    mm     text collate nocase,
    primary key (pid, xh)
);

create table djm3 (
    pid        integer not null,
    djtype     text collate nocase check (length(djtype) <= 3),
    djno       text collate nocase,
    djdate     text,
    sellerno   text collate nocase check (length(sellerno) <= 20),
    psn_dj     text collate nocase,
    membercode text collate nocase check (length(membercode) <= 20),
    hjje       real,
    skje       real,
    zlje       real,
    score      real,
    mm         text collate nocase,
    primary key (pid)
);

create table djd3 (
    pid      integer not null,
    xh       integer not null,
    spno     text collate nocase check (length(spno) <= 20),
    sl       real,
    price    real,
    je       real,
    price1   real,
    zkd      real,
    opertype text collate nocase check (length(opertype) <= 10),
    cbje     real,
    outsl    real,
    inprice  real,
    pccode   text collate nocase,
    primary key (pid, xh)
);

-- Fee documents: only the maker's name is read, by the operator in-use check.
create table djmfee (
    pid    integer not null,
    psn_dj text collate nocase,
    primary key (pid)
);

create table djmfee2 (
    pid    integer not null,
    psn_dj text collate nocase,
    primary key (pid)
);

-- Movement columns stay null until posted, readers count null as 0.
create table bala (
    spno   text not null collate nocase check (length(spno) <= 20),
    qcsl   real,
    qcje   real,
    grsl   real,
    fgsl   real,
    xssl   real,
    fxsl   real,
    lssl   real,
    pdsl   real,
    pccode text collate nocase,
    primary key (spno)
);

create table kjq (
    pid    integer primary key autoincrement,
    xyear  integer,
    xmonth integer,
    sdate  text,
    edate  text,
    cbflag text collate nocase
);

create table djparams (
    djtype text not null collate nocase check (length(djtype) <= 3),
    prefix text collate nocase,
    len    integer,
    maxno  integer,
    primary key (djtype)
);

create table params (
    pcode  text not null collate nocase,
    pvalue text collate nocase,
    primary key (pcode)
);

create table codes (
    codeno  text not null collate nocase,
    maxstep integer,
    len1    integer,
    len2    integer,
    len3    integer,
    len4    integer,
    len5    integer,
    len6    integer,
    primary key (codeno)
);

create table codes2 (
    codeno    text not null collate nocase,
    codetype  integer,
    codewidth integer,
    f1        text collate nocase,
    f2        text collate nocase,
    f3        text collate nocase,
    f4        text collate nocase,
    f5        text collate nocase,
    f6        text collate nocase,
    f7        text collate nocase,
    primary key (codeno)
);

-- pwd holds a password hash string (empty or null: no password), compared in code, never in SQL.
create table operator (
    operno   text not null collate nocase,
    opername text collate nocase,
    pwd      text,
    primary key (operno)
);

create table modules (
    moduleid   integer not null,
    modulename text collate nocase,
    imageindex integer,
    primary key (moduleid)
);

create table menus (
    menuid     integer not null,
    moduleid   integer,
    menuname   text collate nocase,
    classname  text collate nocase,
    showtype   text collate nocase,
    menutype   text collate nocase,
    imageindex integer,
    flag       integer,
    primary key (menuid)
);

create table menus2 (
    menuid   integer not null,
    funcid   integer not null,
    funcname text collate nocase,
    funccode text collate nocase,
    hotkey   text collate nocase,
    flag     integer,
    primary key (menuid, funcid)
);

create table rolelist (
    operno text not null collate nocase,
    menuid integer not null,
    primary key (operno, menuid)
);

create table rolelist2 (
    operno text not null collate nocase,
    menuid integer not null,
    funcid integer not null,
    primary key (operno, menuid, funcid)
);

-- A barcode is optional but, when given, belongs to one goods item only.
create unique index ux_goods_barcode on goods (barcode) where barcode is not null and barcode <> '';
-- The unique index above is partial, so a look-up by a bound barcode cannot use it.
create index ix_goods_barcode on goods (barcode);

create index ix_goods_spmodal on goods (spmodal);

create index ix_goods_typeno on goods (typeno);

create index ix_goods_hlpcode on goods (hlpcode);

create index ix_goods_brandno on goods (brandno);

create index ix_goods_colorno on goods (colorno);

create index ix_goods_sizeno on goods (sizeno);

create index ix_seller_typeno on seller (typeno);

create index ix_seller_sellername on seller (sellername);

create index ix_member_typeno on member (typeno);

create index ix_member_membername on member (membername);

create index ix_memberadjust_member on memberadjust (membercode, addate);

create index ix_djm_type_date on djm (djtype, djdate);

create index ix_djm_djdate on djm (djdate);

create index ix_djm_djno on djm (djno);

create index ix_djm_membercode on djm (membercode);

-- A member's retail bills by date (the member page's sales history): with the type and
-- the date in the index SQLite reads only that member's bills, already in date order,
-- instead of every retail bill through the type index.
create index ix_djm_member_type on djm (membercode, djtype, djdate);

create index ix_djm_sellerno on djm (sellerno);

create index ix_djm_psn_dj on djm (psn_dj);

create index ix_djd_spno on djd (spno);

create index ix_djsk_skno on djsk (skno);

create index ix_djm2_type_date on djm2 (djtype, djdate);

create index ix_djm2_membercode on djm2 (membercode);

create index ix_djm2_sellerno on djm2 (sellerno);

create index ix_djm2_psn_dj on djm2 (psn_dj);

create index ix_djd2_spno on djd2 (spno);

create index ix_djd3_spno on djd3 (spno);

create index ix_djsk2_skno on djsk2 (skno);

create index ix_djmfee_psn_dj on djmfee (psn_dj);

create index ix_djmfee2_psn_dj on djmfee2 (psn_dj);

-- Look-ups of goods by any part of the code, name, style number, barcode or search code
-- (every scan at the till) are narrowed by this trigram index of the five columns. It reads
-- its texts from goods; the triggers below keep it in step with every insert, change and
-- deletion. Each trigger body stays on one line so that no line inside it ends with a semicolon.
create virtual table goods_fts using fts5 (spno, spname, spmodal, barcode, hlpcode, content = 'goods', tokenize = 'trigram');

create trigger goods_fts_ai after insert on goods begin
    insert into goods_fts (rowid, spno, spname, spmodal, barcode, hlpcode) values (new.rowid, new.spno, new.spname, new.spmodal, new.barcode, new.hlpcode); end;

create trigger goods_fts_ad after delete on goods begin
    insert into goods_fts (goods_fts, rowid, spno, spname, spmodal, barcode, hlpcode) values ('delete', old.rowid, old.spno, old.spname, old.spmodal, old.barcode, old.hlpcode); end;

create trigger goods_fts_au after update of spno, spname, spmodal, barcode, hlpcode on goods begin
    insert into goods_fts (goods_fts, rowid, spno, spname, spmodal, barcode, hlpcode) values ('delete', old.rowid, old.spno, old.spname, old.spmodal, old.barcode, old.hlpcode); insert into goods_fts (rowid, spno, spname, spmodal, barcode, hlpcode) values (new.rowid, new.spno, new.spname, new.spmodal, new.barcode, new.hlpcode); end;

-- Kept positions: for a cutoff (a month's first moment, 'yyyy-MM-dd 00:00:00') and every goods
-- code and document type, the exact sums of sl, je and cbje of all current lines dated before
-- the cutoff (blobs of the exact_acc function), spelt as the group's first line by document and
-- line, whose place fkey keeps (pid * 1048576 + xh). The month-end and the stock cost report start
-- from a cutoff instead of adding up every earlier line again. A cutoff is current only while its
-- kjqyem row exists: the triggers below delete every cutoff after the date of any line or master
-- that is inserted, changed or deleted, before the change is made, so the sums of a cutoff that
-- still exists are those of the lines as they are. kjqyed rows whose cutoff is gone are left for
-- the next month-end to clear. A cutoff records what it holds when its rows are written: their
-- number (nrows) and the exact sums of their sl, je and cbje (exact_acc blobs). Rows that do not
-- give that record (deleted, changed, or their table made again by a database tool) are not used:
-- the cutoff goes with every later one and is summed afresh.
create table kjqyem (
    kid      integer primary key,
    keepdate text not null unique,
    nrows    integer,
    sl       blob,
    je       blob,
    cbje     blob
);

-- Rows of one cutoff lie together (kid, then their number n), so a cutoff is read and dropped as
-- one stretch of the table.
create table kjqyed (
    kid    integer not null,
    n      integer not null,
    spno   text collate nocase,
    djtype text collate nocase,
    fkey   integer,
    sl     blob,
    je     blob,
    cbje   blob,
    primary key (kid, n)
) without rowid;

create trigger kjqye_djm_bi before insert on djm begin
    delete from kjqyem where keepdate > new.djdate or keepdate > (select djdate from djm where pid = new.pid); end;

create trigger kjqye_djm_bu before update of pid, djtype, djdate on djm begin
    delete from kjqyem where keepdate > old.djdate or keepdate > new.djdate or keepdate > (select djdate from djm where pid = new.pid); end;

create trigger kjqye_djm_bd before delete on djm begin
    delete from kjqyem where keepdate > old.djdate; end;

create trigger kjqye_djd_bi before insert on djd begin
    delete from kjqyem where keepdate > (select djdate from djm where pid = new.pid); end;

create trigger kjqye_djd_bu before update of pid, xh, spno, sl, je, cbje on djd begin
    delete from kjqyem where keepdate > (select djdate from djm where pid = old.pid); end;

create trigger kjqye_djd_bp before update of pid on djd when new.pid is not old.pid begin
    delete from kjqyem where keepdate > (select djdate from djm where pid = new.pid); end;

create trigger kjqye_djd_bd before delete on djd begin
    delete from kjqyem where keepdate > (select djdate from djm where pid = old.pid); end;
