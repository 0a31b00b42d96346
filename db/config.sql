-- Configuration rows delivered with the shop database.
-- The program only reads or updates these rows, it never inserts them.

-- Shop parameters: shop name, stock check of stock counts (0 none), cost method (0 weighted average).
insert into params (pcode, pvalue) values ('DW', '服装专卖店');
insert into params (pcode, pvalue) values ('KC', '0');
insert into params (pcode, pvalue) values ('CBTYPE', '0');

-- Level-coded categories: three levels of 2, 2 and 3 characters.
insert into codes (codeno, maxstep, len1, len2, len3, len4, len5, len6) values ('GOODSTYPE', 3, 2, 2, 3, 0, 0, 0);
insert into codes (codeno, maxstep, len1, len2, len3, len4, len5, len6) values ('SELLERTYPE', 3, 2, 2, 3, 0, 0, 0);

-- Goods code: style + colour + size. Barcode: typed by hand (the printed barcodes of the makers are scanned).
insert into codes2 (codeno, codetype, codewidth, f1, f2, f3, f4, f5, f6, f7) values ('SPNO', 0, 6, '', 'MODAL', '', 'COLOR', '', 'SIZE', '');
insert into codes2 (codeno, codetype, codewidth, f1, f2, f3, f4, f5, f6, f7) values ('BARCODE', 1, 6, '', 'MODAL', '', 'COLOR', '', 'SIZE', '');

-- Document numbering: prefix, six-digit running number, none used yet.
insert into djparams (djtype, prefix, len, maxno) values ('101', 'JH', 6, 0);
insert into djparams (djtype, prefix, len, maxno) values ('203', 'LS', 6, 0);
insert into djparams (djtype, prefix, len, maxno) values ('302', 'PD', 6, 0);

-- Built-in payment kinds. Cash is taken in the checkout's cash box, so it needs no button there.
insert into sktype (skno, skname, xh, hotkey, shift, stopflag, jfflag, zlflag, sysflag, btnflag, score) values ('CASH', '现金', 1, '', '', 'F', 'F', 'F', 'T', 'F', 0);
insert into sktype (skno, skname, xh, hotkey, shift, stopflag, jfflag, zlflag, sysflag, btnflag, score) values ('BANK', '银行卡', 2, 'F2', '', 'F', 'F', 'F', 'T', 'T', 0);

-- The administrator: no password. Named admin so that the data initialisation keeps him.
insert into operator (operno, opername, pwd) values ('001', 'admin', '');

-- Navigation groups, in the order shown. The help group gets its fixed items from the main window.
insert into modules (moduleid, modulename, imageindex) values (10, '基础资料', 0);
insert into modules (moduleid, modulename, imageindex) values (11, '业务单据', 1);
insert into modules (moduleid, modulename, imageindex) values (12, '库存成本', 3);
insert into modules (moduleid, modulename, imageindex) values (13, '查询报表', 4);
insert into modules (moduleid, modulename, imageindex) values (14, '系统管理', 5);
insert into modules (moduleid, modulename, imageindex) values (15, '系统帮助', 2);

-- Master data.
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1001, 10, '商品目录', 'TfrmGoods', 'IN', 'F', 0, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1002, 10, '商品类别', 'TfrmGoodsType', 'IN', 'F', 0, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1003, 10, '颜色设置', 'TfrmColor', 'MD', 'F', 0, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1004, 10, '尺码设置', 'TfrmSize', 'MD', 'F', 0, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1005, 10, '品牌设置', 'TfrmBrand', 'MD', 'F', 0, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1006, 10, '厂商档案', 'TfrmSeller', 'IN', 'F', 0, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1007, 10, '厂商类别', 'TfrmSellerType', 'MD', 'F', 0, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1008, 10, '会员档案', 'TfrmMember', 'IN', 'F', 0, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1009, 10, '会员类型', 'TfrmMemberType', 'MD', 'F', 0, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1010, 10, '零售收款方式', 'TfrmSkType', 'MD', 'F', 0, 0);

-- Documents. The captions of 1101, 1102 and 1103 are those of the home page's buttons,
-- so that a button and a navigation item share one page.
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1101, 11, '进货单', 'TfrmDjCg', 'IN', 'T', 1, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1102, 11, '前台销售', 'TfrmDjLs', 'IN', 'F', 1, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1103, 11, '销售查询', 'TfrmDjLsQry', 'IN', 'F', 1, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1104, 11, '盘点单', 'TfrmDjPd', 'IN', 'T', 1, 0);

-- Stock and cost.
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1201, 12, '期初余额', 'TfrmQcye', 'IN', 'F', 3, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1202, 12, '成本计算', 'TfrmCbCalc', 'MD', 'F', 3, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1203, 12, '库存整理', 'Yewh', '', 'T', 3, 0);

-- Reports. 1307 and 1309 carry the captions of the home page's buttons.
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1301, 13, '销售收款明细表', 'TfrmLsskQry', 'IN', 'F', 4, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1302, 13, '销售收款统计', 'TfrmLsskSum', 'IN', 'F', 4, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1303, 13, '商品销售明细表', 'TfrmLsspQry', 'IN', 'F', 4, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1304, 13, '商品销售汇总表', 'TfrmLsspSum', 'IN', 'F', 4, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1305, 13, '商品进货汇总表', 'TfrmCgSpSum', 'IN', 'F', 4, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1307, 13, '库存数量查询', 'TfrmKcQry', 'IN', 'F', 4, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1308, 13, '库存成本分析', 'TfrmKcSumCb', 'IN', 'F', 4, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1309, 13, '经营利润分析', 'TfrmSpMlb', 'IN', 'F', 4, 0);

-- System.
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1401, 14, '参数设置', 'TfrmParams', 'MD', 'F', 5, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1402, 14, '操作员设置', 'TfrmOperator', 'MD', 'F', 5, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1403, 14, '操作员权限设置', 'TfrmRoleList', 'IN', 'F', 5, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1404, 14, '修改密码', 'TfrmOperatorPwd', 'MD', 'F', 5, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1405, 14, '数据备份', 'TfrmBackup', 'MD', 'F', 5, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1406, 14, '数据恢复', 'TfrmRestore', 'MD', 'F', 5, 0);
insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, imageindex, flag) values (1407, 14, '数据初始化', 'TfrmInit', 'MD', 'F', 5, 0);

-- Function buttons of the sale screen (menu 1102), in button order. The caption shows the key.
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 1, '结账(+)', 'SAVE', '+', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 2, '会员(*)', 'VIP', '*', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 3, '数量(F2)', 'SL', 'F2', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 4, '折扣(F3)', 'ZK', 'F3', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 5, '优惠(F4)', 'DIS', 'F4', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 6, '改价(F5)', 'PRICE', 'F5', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 7, '退货(F6)', 'BACK', 'F6', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 8, '赠送(F7)', 'FREE', 'F7', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 9, '删除(Del)', 'DEL', 'DEL', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 10, '挂单/取单(F8)', 'UP', 'F8', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 11, '单据查询(/)', 'PRT', '/', 0);
insert into menus2 (menuid, funcid, funcname, funccode, hotkey, flag) values (1102, 12, '清除(F12)', 'CLEAR', 'F12', 0);
