// The receipt: its layout byte for byte, the header/footer and settings it
// reads, the printer choice, printing to PDF and the preview.
#include "core/AppPaths.h"
#include "core/MyFun.h"
#include "core/RecordSet.h"
#include "documents/Ticket.h"
#include "documents/ui/TfrmPreview.h"
#include "documents/ui/TicketPrint.h"
#include "support/ModalDriver.h"
#include "support/PdfPrinter.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

QByteArray gbk(const QString& s)
{
    QStringEncoder enc("GBK");
    return enc.encode(s);
}

// A sale of three lines: a goods name longer than its column, a discounted line
// (200 x 0.85) and a returned line; a member on the bill; paid 300 by bank card
// and 200 in cash, of which 22 went back as change (the cash row keeps 178).
TicketBill saleBill()
{
    TicketBill b;
    b.master.djno = QStringLiteral("LS0000123");
    b.master.djdate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    b.master.psn_dj = QStringLiteral("admin");
    b.master.membercode = QStringLiteral("V0001");
    b.master.hjje = 478;
    b.master.skje = 500;
    b.master.zlje = 22;
    b.lines = {
        {QStringLiteral("100101"), QStringLiteral("加绒加厚纯棉卫衣男"), 2, 159, 1, 159, 318,
         QStringLiteral("销售")},
        {QStringLiteral("200305"), QStringLiteral("牛仔裤"), 1, 200, 0.85, 170, 170, QStringLiteral("销售")},
        {QStringLiteral("300001"), QStringLiteral("袜子"), -1, 10, 1, 10, -10, QStringLiteral("退货")},
    };
    b.payments = {
        {QStringLiteral("BANK"), QStringLiteral("银行卡"), 300, QString()},
        {QStringLiteral("CASH"), QStringLiteral("现金"), 178, QString()},
    };
    b.qtyText = QStringLiteral("2");
    b.amtText = QStringLiteral("478.00");
    return b;
}

// One line of 100.5 pieces paid by bank card with more than due: the change is a
// negative cash row.
TicketBill narrowBill()
{
    TicketBill b;
    b.master.djdate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    b.master.psn_dj = QStringLiteral("张三");
    b.master.skje = 1000;
    b.master.zlje = 5.05;
    b.lines = {
        {QStringLiteral("1"), QStringLiteral("T恤"), 100.5, 9.9, 1, 9.9, 994.95, QStringLiteral("销售")}};
    b.payments = {
        {QStringLiteral("BANK"), QStringLiteral("银行卡"), 1000, QString()},
        {QStringLiteral("CASH"), QStringLiteral("现金"), -5.05, QStringLiteral("找零")},
    };
    b.qtyText = QStringLiteral("100.5");
    b.amtText = QStringLiteral("994.95");
    return b;
}

// The receipt of saleBill() at W = 32 with the header and footer files below.
// Every line is written out with its trailing blanks: the receipt is compared
// byte for byte.
const QStringList kSaleReceipt32 = {
    QStringLiteral("         衣尚服饰专卖店         "),
    QStringLiteral(""),
    QStringLiteral("           欢迎光临!            "),
    QStringLiteral("操作员:admin                    "),
    QStringLiteral("日期:2024-03-05 14:07:09        "),
    QStringLiteral(""),
    QStringLiteral("    商品      单价  数量  金额  "),
    QStringLiteral("================================"),
    QStringLiteral("加绒加厚纯棉  159.00   2  318.00"),
    QStringLiteral("牛仔裤        170.00   1  170.00"),
    QStringLiteral("袜子           10.00  -1  -10.00"),
    QStringLiteral("==============合计=============="),
    QStringLiteral("数量:2 金额:478.00"),
    QStringLiteral("============收款列表============"),
    QStringLiteral("银行卡:300.00"),
    QStringLiteral("现金:178.00"),
    QStringLiteral("================================"),
    QStringLiteral("收款:500.00 找零:22.00"),
    QStringLiteral("         ***谢谢惠顾***         "),
};

// A temporary program folder (jxct.ini, receipt texts) for one test.
class TicketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        AppPaths::setProgramDir(tmp.path());
    }
    void TearDown() override { AppPaths::setProgramDir(QString()); }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(tmp.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void writeIni(const QString& printSection) { writeFile(QStringLiteral("jxct.ini"), gbk(printSection)); }
    void writeHeaderAndFooter()
    {
        // As the parameters form writes them: GBK, CR LF, an empty line kept.
        writeFile(QStringLiteral("票头.txt"), gbk(QStringLiteral("衣尚服饰专卖店\r\n\r\n欢迎光临!\r\n")));
        writeFile(QStringLiteral("票尾.txt"), gbk(QStringLiteral("***谢谢惠顾***")));
    }

    QTemporaryDir tmp;
};

// Byte widths of every line: the expected texts above are what they claim.
TEST(TicketLayout, ExpectedLinesHaveTheirWidths)
{
    const QList<int> widths = {32, 0, 32, 32, 32, 0, 32, 32, 32, 32, 32, 32, 18, 32, 13, 11, 32, 22, 32};
    ASSERT_EQ(widths.size(), kSaleReceipt32.size());
    for (int i = 0; i < widths.size(); ++i) {
        EXPECT_EQ(gbk(kSaleReceipt32[i]).size(), widths[i]) << i;
    }
}

TEST_F(TicketTest, ReceiptOfASaleWithHeaderFooterMemberDiscountAndChange)
{
    writeHeaderAndFooter();
    const QStringList lines = BuildTicket(32, saleBill(), LoadTicketTexts(), LoadTicketSettings());
    EXPECT_EQ(TicketText(lines), TicketText(kSaleReceipt32));
    // Neither the bill number nor the member is on the receipt.
    EXPECT_FALSE(TicketText(lines).contains(QStringLiteral("LS0000123")));
    EXPECT_FALSE(TicketText(lines).contains(QStringLiteral("V0001")));
}

TEST_F(TicketTest, LayoutsByWidthAndItemStyle)
{
    struct Case {
        const char* name;
        int W;
        QString temp;
        TicketBill bill;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"two lines per goods line, no header or footer files",
         32,
         QStringLiteral("1"),
         saleBill(),
         {
             QStringLiteral("操作员:admin                    "),
             QStringLiteral("日期:2024-03-05 14:07:09        "),
             QStringLiteral(""),
             QStringLiteral("    商品      单价  数量  金额  "),
             QStringLiteral("================================"),
             QStringLiteral("加绒加厚纯棉卫衣男              "),
             QStringLiteral("              159.00   2  318.00"),
             QStringLiteral("牛仔裤                          "),
             QStringLiteral("              170.00   1  170.00"),
             QStringLiteral("袜子                            "),
             QStringLiteral("               10.00  -1  -10.00"),
             QStringLiteral("==============合计=============="),
             QStringLiteral("数量:2 金额:478.00"),
             QStringLiteral("============收款列表============"),
             QStringLiteral("银行卡:300.00"),
             QStringLiteral("现金:178.00"),
             QStringLiteral("================================"),
             QStringLiteral("收款:500.00 找零:22.00"),
         }},
        // Width 20 leaves one byte for the name: "商品" and "T恤" lose what does
        // not fit; the quantity 100.5 is cut to 4 bytes; the date is cut; both
        // pairs of totals are too wide for one line; the change row keeps its sign.
        {"narrow receipt",
         20,
         QStringLiteral("0"),
         narrowBill(),
         {
             QStringLiteral("操作员:张三         "),
             QStringLiteral("日期:2024-03-05 14:0"),
             QStringLiteral(""),
             QStringLiteral("  单价  数量  金额  "),
             QStringLiteral("===================="),
             QStringLiteral("T   9.90100.  994.95"),
             QStringLiteral("========合计========"),
             QStringLiteral("数量:100.5"),
             QStringLiteral("金额:994.95"),
             QStringLiteral("======收款列表======"),
             QStringLiteral("银行卡:1000.00"),
             QStringLiteral("现金:-5.05"),
             QStringLiteral("===================="),
             QStringLiteral("收款:1000.00"),
             QStringLiteral("找零:5.05"),
         }},
        // A big face on narrow paper: nothing is left for the name, so the goods
        // and title lines run past W; the date loses its cut-off blank.
        {"narrower than the fixed columns",
         16,
         QStringLiteral("0"),
         narrowBill(),
         {
             QStringLiteral("操作员:张三     "),
             QStringLiteral("日期:2024-03-05 "),
             QStringLiteral(""),
             QStringLiteral(" 单价  数量  金额  "),
             QStringLiteral("================"),
             QStringLiteral("   9.90100.  994.95"),
             QStringLiteral("======合计======"),
             QStringLiteral("数量:100.5"),
             QStringLiteral("金额:994.95"),
             QStringLiteral("====收款列表===="),
             QStringLiteral("银行卡:1000.00"),
             QStringLiteral("现金:-5.05"),
             QStringLiteral("================"),
             QStringLiteral("收款:1000.00"),
             QStringLiteral("找零:5.05"),
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TicketSettings settings;
        settings.Temp = c.temp;
        const QStringList lines = BuildTicket(c.W, c.bill, LoadTicketTexts(), settings);
        EXPECT_EQ(TicketText(lines), TicketText(c.expected));
        for (const QString& line : c.expected) {
            if (c.W >= kTicketFixedColumns) {
                EXPECT_LE(gbk(line).size(), c.W) << line.toStdString();
            }
        }
    }
}

TEST(TicketLayout, QuantityIsThePlainNumber)
{
    EXPECT_EQ(TicketQtyText(1), QStringLiteral("1"));
    EXPECT_EQ(TicketQtyText(-2), QStringLiteral("-2"));
    EXPECT_EQ(TicketQtyText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(TicketQtyText(100.25), QStringLiteral("100.25"));
}

TEST_F(TicketTest, HeaderAndFooterFilesAreReadAsGbkLines)
{
    QByteArray bytes = gbk(QStringLiteral("衣尚\r\n\r\n"));
    bytes += QByteArray("A") + char(0xFF) + "B\n";  // 0xFF is no GBK byte
    bytes += "cr\rlast\x81";  // a bare CR ends a line; the file ends in half a character
    writeFile(QStringLiteral("票头.txt"), bytes);
    writeFile(QStringLiteral("票尾.txt"), QByteArray());

    const TicketTexts t = LoadTicketTexts();
    ASSERT_EQ(t.header.size(), 5) << t.header.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(t.header[0], QStringLiteral("衣尚"));
    EXPECT_EQ(t.header[1], QString());
    EXPECT_TRUE(t.header[2].startsWith(QLatin1Char('A')));
    EXPECT_TRUE(t.header[2].endsWith(QLatin1Char('B')));
    EXPECT_TRUE(t.header[2].contains(QChar(0xFFFD)));
    EXPECT_EQ(t.header[3], QStringLiteral("cr"));
    EXPECT_EQ(t.header[4], QStringLiteral("last") + QChar(0xFFFD));
    EXPECT_TRUE(t.footer.isEmpty());

    // A line with a replacement character is laid out like any other.
    const QStringList lines = BuildTicket(32, saleBill(), t, TicketSettings());
    EXPECT_EQ(lines[2], PadText(t.header[2], QLatin1Char(' '), 32, 2));

    QFile::remove(tmp.filePath(QStringLiteral("票头.txt")));
    EXPECT_TRUE(LoadTicketTexts().header.isEmpty());
}

TEST_F(TicketTest, PrintSettingsComeFromTheIniWithDefaults)
{
    {
        const TicketSettings s = LoadTicketSettings();  // no jxct.ini at all
        EXPECT_EQ(s.Mode, QStringLiteral("0"));
        EXPECT_EQ(s.Ask, QStringLiteral("0"));
        EXPECT_EQ(s.Printer, QStringLiteral("-1"));
        EXPECT_EQ(s.Size, QStringLiteral("10"));
        EXPECT_EQ(s.Preview, QStringLiteral("0"));
        EXPECT_EQ(s.Temp, QStringLiteral("0"));
    }
    writeIni(
        QStringLiteral("[System]\r\nGroupIndex=2\r\n[Print]\r\nMode=1\r\nSize=\r\nTemp=1\r\nPrinter=2\r\n"));
    const TicketSettings s = LoadTicketSettings();
    EXPECT_EQ(s.Mode, QStringLiteral("1"));
    EXPECT_EQ(s.Size, QString());  // present but empty is not the default
    EXPECT_EQ(s.Temp, QStringLiteral("1"));
    EXPECT_EQ(s.Printer, QStringLiteral("2"));
    EXPECT_EQ(s.Ask, QStringLiteral("0"));
    EXPECT_EQ(s.Preview, QStringLiteral("0"));
}

// The sale screen hands over its record sets: the master in insert state, lines
// whose goods name is a calculated field, the checkout's paid list.
TEST_F(TicketTest, BillFromRecordSetsGivesTheSameReceipt)
{
    const TicketBill want = saleBill();

    RecordSet m;
    for (const char* f : {"djno", "psn_dj", "membercode", "djdate"}) {
        m.addField(QString::fromLatin1(f));
    }
    for (const char* f : {"hjje", "skje", "zlje"}) {
        m.addField(QString::fromLatin1(f), QMetaType::Double);
    }
    m.openEmpty();
    m.append();
    m.setValue(QStringLiteral("djno"), want.master.djno);
    m.setValue(QStringLiteral("psn_dj"), want.master.psn_dj);
    m.setValue(QStringLiteral("membercode"), want.master.membercode);
    m.setValue(QStringLiteral("djdate"), QStringLiteral("2024-03-05 14:07:09"));
    m.setValue(QStringLiteral("hjje"), want.master.hjje);
    m.setValue(QStringLiteral("skje"), want.master.skje);
    m.setValue(QStringLiteral("zlje"), want.master.zlje);

    RecordSet d;
    d.addField(QStringLiteral("spno"));
    d.addField(QStringLiteral("opertype"));
    for (const char* f : {"sl", "price1", "zkd", "price", "je"}) {
        d.addField(QString::fromLatin1(f), QMetaType::Double);
    }
    QHash<QString, QString> names;
    for (const TicketLine& l : want.lines) {
        names.insert(l.spno, l.spname);
    }
    d.addCalcField(QStringLiteral("_spname"), [&names](const RecordSet& rs, int row) {
        return QVariant(names.value(rs.valueAt(row, QStringLiteral("spno")).toString()));
    });
    d.openEmpty();
    for (const TicketLine& l : want.lines) {
        d.append();
        d.setValue(QStringLiteral("spno"), l.spno);
        d.setValue(QStringLiteral("opertype"), l.opertype);
        d.setValue(QStringLiteral("sl"), l.sl);
        d.setValue(QStringLiteral("price1"), l.price1);
        d.setValue(QStringLiteral("zkd"), l.zkd);
        d.setValue(QStringLiteral("price"), l.price);
        d.setValue(QStringLiteral("je"), l.je);
        d.post();
    }
    d.moveTo(1);

    RecordSet sk;  // the paid list has no note column here
    sk.addField(QStringLiteral("skno"));
    sk.addField(QStringLiteral("skname"));
    sk.addField(QStringLiteral("skje"), QMetaType::Double);
    sk.openEmpty();
    for (const TicketPayment& p : want.payments) {
        sk.append();
        sk.setValue(QStringLiteral("skno"), p.skno);
        sk.setValue(QStringLiteral("skname"), p.skname);
        sk.setValue(QStringLiteral("skje"), p.skje);
        sk.post();
    }

    const TicketBill got = TicketBillFromRecordSets(m, d, sk, want.qtyText, want.amtText);
    EXPECT_EQ(got.master.djno, want.master.djno);
    EXPECT_EQ(got.master.membercode, want.master.membercode);
    EXPECT_EQ(got.master.djdate, want.master.djdate);
    ASSERT_EQ(got.lines.size(), 3);
    EXPECT_EQ(got.lines[0].spname, want.lines[0].spname);
    EXPECT_DOUBLE_EQ(got.lines[1].zkd, 0.85);
    EXPECT_EQ(got.lines[2].opertype, QStringLiteral("退货"));
    ASSERT_EQ(got.payments.size(), 2);
    EXPECT_EQ(d.recNo(), 1);  // the caller's current line stays where it was

    writeHeaderAndFooter();
    EXPECT_EQ(TicketText(BuildTicket(32, got, LoadTicketTexts(), TicketSettings())),
              TicketText(kSaleReceipt32));
}

TEST(TicketPrinter, PrinterChosenByIndexInTheSystemList)
{
    const QStringList two = {QStringLiteral("POS58"), QStringLiteral("Office")};
    EXPECT_EQ(SelectPrinterName(two, QStringLiteral("Office"), -1), QStringLiteral("Office"));
    EXPECT_EQ(SelectPrinterName(two, QStringLiteral("Office"), 0), QStringLiteral("POS58"));
    EXPECT_EQ(SelectPrinterName(two, QString(), 1), QStringLiteral("Office"));

    struct Bad {
        QStringList names;
        QString def;
        int index;
    };
    const QList<Bad> bad = {
        {{}, QString(), -1},   // no printer installed
        {{}, QString(), 0},    // no printer installed, first one asked for
        {two, QString(), -1},  // printers but no default
        {two, QStringLiteral("Office"), 2},
        {two, QStringLiteral("Office"), -2},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.index);
        // The operator reads why, in Chinese.
        try {
            SelectPrinterName(b.names, b.def, b.index);
            ADD_FAILURE() << "no error";
        } catch (const PrintError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      b.index == -1 ? QStringLiteral("当前没有选择默认打印机") : QStringLiteral("打印机序号超出范围"));
        }
    }
}

// The words of the receipt's lines with the cell each one starts at.
QList<Word> layoutWords(const QStringList& lines)
{
    QList<Word> words;
    for (const QString& line : lines) {
        int cell = 0;
        Word cur;
        for (const QChar c : line) {
            if (c == QLatin1Char(' ')) {
                if (!cur.text.isEmpty()) {
                    words.append(cur);
                    cur = Word();
                }
            } else {
                if (cur.text.isEmpty()) {
                    cur.xMin = cell;
                }
                cur.text += c;
            }
            cell += GbkLength(QString(c));
        }
        if (!cur.text.isEmpty()) {
            words.append(cur);
        }
    }
    return words;
}

// The PDF holds the receipt's lines word for word, and every word starts on
// paper at the cell where the layout put it: the columns line up.
void expectPrinted(const QString& pdf, const QStringList& lines)
{
    ASSERT_TRUE(QFileInfo(pdf).size() > 0) << pdf.toStdString();
    const QList<Word> want = layoutWords(lines);
    const QList<Word> got = pdfWords(pdf);
    QStringList wantTexts;
    QStringList gotTexts;
    for (const Word& w : want) {
        wantTexts << w.text;
    }
    for (const Word& w : got) {
        gotTexts << w.text;
    }
    ASSERT_EQ(gotTexts, wantTexts) << pdfText(pdf).toStdString();

    // The width of a cell from the first rule line ("=" over the whole width).
    int W = 0;
    for (const QString& line : lines) {
        W = qMax(W, GbkLength(line));
    }
    const qsizetype rule = wantTexts.indexOf(QString(W, QLatin1Char('=')));
    ASSERT_GE(rule, 0);
    const double x0 = got[rule].xMin;
    const double cell = (got[rule].xMax - x0) / W;
    ASSERT_GT(cell, 0);
    for (qsizetype i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].xMin, x0 + want[i].xMin * cell, cell / 4) << want[i].text.toStdString();
    }
}

class TicketPrintTest : public TicketTest {
protected:
    void SetUp() override
    {
        TicketTest::SetUp();
        writeHeaderAndFooter();
        pdf = std::make_unique<PdfPrinters>(tmp.path());
    }
    void TearDown() override
    {
        pdf.reset();
        TicketTest::TearDown();
    }

    // The receipt as the printer of the seam lays it out at size points.
    QStringList expectedLines(int size, const QString& temp = QStringLiteral("0"))
    {
        auto printer = receiptPdfPrinter(tmp.filePath(QStringLiteral("unused.pdf")));
        TicketSettings s;
        s.Temp = temp;
        return BuildTicket(TicketWidth(*printer, TicketFont(size)), saleBill(), LoadTicketTexts(), s);
    }

    std::unique_ptr<PdfPrinters> pdf;
};

TEST_F(TicketPrintTest, ChineseGlyphsTakeTwoCellsAndAFullLineFitsThePage)
{
    for (int size : {8, 10, 12}) {
        SCOPED_TRACE(size);
        auto printer = pdf->openPrinter(-1);
        const QFont font = TicketFont(size);
        const QFontMetricsF fm(font, printer.get());
        const qreal a = fm.horizontalAdvance(QLatin1Char('a'));
        ASSERT_GT(a, 0);
        EXPECT_NEAR(fm.horizontalAdvance(QStringLiteral("商")), 2 * a, 0.01);
        EXPECT_NEAR(fm.horizontalAdvance(QStringLiteral("，")), 2 * a, 0.01);
        EXPECT_NEAR(fm.horizontalAdvance(QStringLiteral("=")), a, 0.01);
        EXPECT_NEAR(fm.horizontalAdvance(QStringLiteral("9")), a, 0.01);

        const int W = TicketWidth(*printer, font);
        EXPECT_GT(W, 19);
        const int page = static_cast<int>(printer->pageRect(QPrinter::DevicePixel).width());
        EXPECT_LE(fm.horizontalAdvance(QString(W / 2, QChar(0x5546))), page);
        // W whole cells of the printed width of "a", and not one more.
        const int cell = QFontMetrics(font, printer.get()).horizontalAdvance(QLatin1Char('a'));
        EXPECT_LE(W * cell, page);
        EXPECT_GT((W + 1) * cell, page);
    }
    // The bigger the face, the fewer characters per line.
    auto printer = pdf->openPrinter(-1);
    EXPECT_GT(TicketWidth(*printer, TicketFont(8)), TicketWidth(*printer, TicketFont(12)));
}

TEST_F(TicketPrintTest, PrintsAtOnceOnTheConfiguredPrinter)
{
    writeIni(QStringLiteral("[Print]\r\nMode=1\r\nPrinter=3\r\nSize=9\r\n"));
    const QStringList want = expectedLines(9);
    TestPrompter prompts;

    PrintTicket(saleBill());

    EXPECT_TRUE(prompts.entries().isEmpty());
    ASSERT_EQ(pdf->indices, QList<int>({3}));
    expectPrinted(pdf->files[0], want);
}

TEST_F(TicketPrintTest, TwoLineLayoutIsPrinted)
{
    writeIni(QStringLiteral("[Print]\r\nMode=1\r\nTemp=1\r\n"));
    const QStringList want = expectedLines(10, QStringLiteral("1"));
    PrintTicket(saleBill());
    ASSERT_EQ(pdf->indices, QList<int>({-1}));  // missing Printer: the default printer
    expectPrinted(pdf->files[0], want);
    EXPECT_TRUE(pdfText(pdf->files[0]).contains(QStringLiteral("加绒加厚纯棉卫衣男")));
}

TEST_F(TicketPrintTest, ModeDecidesWhetherAReceiptIsPrinted)
{
    struct Case {
        const char* name;
        QString ini;
        bool printed;
        int index;
    };
    const QList<Case> cases = {
        {"no jxct.ini", QString(), false, 0},
        {"Mode missing", QStringLiteral("[Print]\r\nAsk=0\r\n"), false, 0},
        {"Mode 0", QStringLiteral("[Print]\r\nMode=0\r\n"), false, 0},
        {"Mode empty is not 0", QStringLiteral("[Print]\r\nMode=\r\n"), true, -1},
        {"empty Printer is the first printer", QStringLiteral("[Print]\r\nMode=1\r\nPrinter=\r\n"), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(tmp.filePath(QStringLiteral("jxct.ini")));
        if (!c.ini.isEmpty()) {
            writeIni(c.ini);
        }
        pdf->indices.clear();
        pdf->files.clear();
        TestPrompter prompts;
        PrintTicket(saleBill());
        EXPECT_TRUE(prompts.entries().isEmpty());
        if (c.printed) {
            ASSERT_EQ(pdf->indices, QList<int>({c.index}));
            EXPECT_TRUE(QFileInfo::exists(pdf->files[0]));
        } else {
            EXPECT_TRUE(pdf->indices.isEmpty());
        }
    }
}

TEST_F(TicketPrintTest, AskFirstWhenConfigured)
{
    writeIni(QStringLiteral("[Print]\r\nMode=1\r\nAsk=1\r\n"));
    {
        TestPrompter prompts;
        prompts.answer(Answer::No);
        PrintTicket(saleBill());
        ASSERT_EQ(prompts.entries().size(), 1);
        EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("询问"));
        EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("打印票据吗？"));
        EXPECT_TRUE(prompts.entries()[0].isQuestion);
        EXPECT_TRUE(pdf->indices.isEmpty());
    }
    {
        TestPrompter prompts;
        prompts.answer(Answer::Yes);
        PrintTicket(saleBill());
        EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("打印票据吗？")}));
        ASSERT_EQ(pdf->files.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(pdf->files[0]));
    }
}

TEST_F(TicketPrintTest, PreviewShowsTheReceiptAndPrintsItOnItsButton)
{
    writeIni(QStringLiteral("[Print]\r\nMode=1\r\nPreview=1\r\nSize=11\r\n"));
    const QStringList want = expectedLines(11);

    QString shown;
    QString caption;
    int pointSize = 0;
    whenModal([&](QWidget* dlg) {
        caption = dlg->windowTitle();
        auto* edit = child<QTextEdit>(dlg, QStringLiteral("RichEdit1"));
        shown = edit->toPlainText();
        pointSize = edit->font().pointSize();
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(child<QPushButton>(dlg, QStringLiteral("btnOk"))->text(), QStringLiteral("打印(Enter)"));
        EXPECT_EQ(child<QPushButton>(dlg, QStringLiteral("btnCancel"))->text(), QStringLiteral("取消(Esc)"));
        EXPECT_TRUE(pdf->files.isEmpty() || !QFileInfo::exists(pdf->files[0]));  // nothing printed yet
        // Every line fits the form, and the columns line up on screen: the ends of
        // the rule line and of the goods lines (all W bytes) are at one x.
        EXPECT_LE(edit->document()->idealWidth(), edit->viewport()->width());
        int W = 0;
        for (const QString& line : want) {
            W = qMax(W, GbkLength(line));
        }
        QTextCursor c(edit->document());
        QList<int> ends;
        for (int i = 0; i < want.size(); ++i) {
            c.movePosition(QTextCursor::EndOfBlock);
            if (GbkLength(want[i]) == W) {
                ends << edit->cursorRect(c).x();
            }
            c.movePosition(QTextCursor::NextBlock);
        }
        ASSERT_GE(ends.size(), 8);
        for (int x : ends) {
            EXPECT_NEAR(x, ends[0], 1);
        }
        child<QPushButton>(dlg, QStringLiteral("btnOk"))->click();
    });
    PrintTicket(saleBill());

    EXPECT_EQ(caption, QStringLiteral("打印预览"));
    EXPECT_EQ(shown, TicketText(want));
    EXPECT_EQ(pointSize, 11);
    ASSERT_EQ(pdf->files.size(), 1);
    expectPrinted(pdf->files[0], want);
}

TEST_F(TicketPrintTest, PreviewKeysAndCancel)
{
    // The preview of the checkout does not look at Mode, Ask or Preview.
    writeIni(QStringLiteral("[Print]\r\nMode=0\r\nAsk=1\r\n"));
    TestPrompter prompts;

    whenModal([](QWidget* dlg) { sendKey(dlg, Qt::Key_Escape); });
    PreviewTicket(saleBill());
    ASSERT_EQ(pdf->files.size(), 1);                 // the printer was chosen ...
    EXPECT_FALSE(QFileInfo::exists(pdf->files[0]));  // ... but nothing printed

    QString shown;
    whenModal([&](QWidget* dlg) {
        shown = child<QTextEdit>(dlg, QStringLiteral("RichEdit1"))->toPlainText();
        sendKey(dlg, Qt::Key_Return);
    });
    PreviewTicket(saleBill());
    ASSERT_EQ(pdf->files.size(), 2);
    expectPrinted(pdf->files[1], shown.split(QLatin1Char('\n')));
    EXPECT_TRUE(shown.contains(QStringLiteral("加绒加厚纯棉")));
    EXPECT_TRUE(prompts.entries().isEmpty());
}

TEST_F(TicketPrintTest, PlainTextPrintsOnTheChosenPrinter)
{
    PrintPlainText(1, 10, {QStringLiteral("小票打印测试成功")});
    ASSERT_EQ(pdf->indices, QList<int>({1}));
    EXPECT_TRUE(pdfText(pdf->files[0]).contains(QStringLiteral("小票打印测试成功")));
}

TEST_F(TicketTest, PrinterFailuresReachTheCaller)
{
    TestPrompter prompts;
    writeIni(QStringLiteral("[Print]\r\nMode=1\r\nPrinter=99\r\n"));
    EXPECT_THROW(PrintTicket(saleBill()), PrintError);  // the system's printers: none has index 99
    writeIni(QStringLiteral("[Print]\r\nMode=1\r\nPrinter=x\r\n"));
    EXPECT_THROW(PrintTicket(saleBill()), ConvertError);
    EXPECT_THROW(PrintPlainText(99, 10, {QStringLiteral("x")}), PrintError);
    EXPECT_TRUE(prompts.entries().isEmpty());
}

// A job that cannot start (here: a PDF in a folder that does not exist) reaches
// the caller when printing at once; from the preview's button it is shown as the
// application-wide handler shows errors, and the preview stays open.
TEST_F(TicketTest, JobThatCannotStartIsReported)
{
    PdfPrinters nowhere(tmp.filePath(QStringLiteral("missing/folder")));
    TestPrompter prompts;
    writeIni(QStringLiteral("[Print]\r\nMode=1\r\n"));
    EXPECT_THROW(PrintTicket(saleBill()), PrintError);

    bool stillOpen = false;
    whenModal([&](QWidget* dlg) {
        child<QPushButton>(dlg, QStringLiteral("btnOk"))->click();
        stillOpen = dlg->isVisible();
        dlg->close();
    });
    PreviewTicket(saleBill());
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("无法开始打印"));
}

}  // namespace
