/*
 * Tests the parameters dialog. It edits the [Print] settings in the ini file, the receipt header
 * and footer files, the DW parameter and the code rules in codes2. Tests prepare files with
 * writeFile and construct TfrmParams, which loads them. They then press Save or Test and compare
 * the bytes on disk, the codes2 rows and the prompts. PdfPrinters swaps the printers for PDF
 * output in the test folder, so a test print can be checked word by word and by width. An empty
 * size blocks every write. A failed file write stops the later save steps.
 */
#include "core/AppPaths.h"
#include "core/DbProc.h"
#include "core/GbkLines.h"
#include "core/MyFun.h"
#include "support/Fixtures.h"
#include "support/PdfPrinter.h"
#include "support/TestPrompter.h"
#include "system/Params.h"
#include "system/ui/TfrmParams.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ParamsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Each test gets fresh PDF printers in its own folder. They are released in TearDown
        // before the base teardown runs.
        printers = std::make_unique<PdfPrinters>(dir());
    }
    void TearDown() override
    {
        printers.reset();
        DbTest::TearDown();
    }

    // Latin-1 is enough here, since the expected ini text is ASCII.
    QString ini() const { return QString::fromLatin1(readBytes(AppPaths::iniPath())); }
    QByteArray header() const { return readBytes(file(u"票头.txt"_s)); }
    QByteArray footer() const { return readBytes(file(u"票尾.txt"_s)); }
    // Every codes2 row as one text, hidden parts included.
    QString rules()
    {
        QString out;
        Query q(conn());
        q.exec(u"select * from codes2 order by codeno"_s);
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i) {
                // Null and an empty string both come out empty here. Every column is followed by
                // '|', so any change in any column alters the text.
                out += q.value(i).toString() + u'|';
            }
            out += u'\n';
        }
        return out;
    }
    void setRule(const QString& codeno, int codetype, const QString& width, const CodeParts& parts)
    {
        // The rule is stored with width 0 and then the width is overwritten. An empty width string
        // stores Null, which tests the load path for a missing width.
        SetCodeRule(conn(), codeno, codetype, 0, parts);
        conn().exec(u"update codes2 set codewidth=:w where codeno=:c"_s,
                    {{u":w"_s, width.isEmpty() ? QVariant() : QVariant(width.toInt())}, {u":c"_s, codeno}});
    }
    // Reads the rule back through GetCodeRule. Type and width return through the reference
    // arguments.
    CodeParts rule(const QString& codeno, int& codetype, int& codewidth)
    {
        CodeParts parts;
        GetCodeRule(conn(), codeno, codetype, codewidth, parts);
        return parts;
    }

    std::unique_ptr<PdfPrinters> printers;
};

bool shown(const QWidget* w)
{
    // isVisible would be false for every child of a dialog that is never shown, so the hidden flag
    // is checked instead.
    return !w->isHidden();
}

}  // namespace

TEST_F(ParamsTest, UntouchedSaveOnAFreshWorkstationWritesTheDefaults)
{
    const QString rulesBefore = rules();
    const QString dw = GetParam(conn(), u"DW"_s);
    TestPrompter prompts;
    TfrmParams dlg;
    EXPECT_EQ(dlg.PageControl1->currentIndex(), 0);
    // The two PDF printers are listed. Nothing is selected while the ini names no printer.
    EXPECT_EQ(dlg.cboPrinter->count(), 2);
    EXPECT_EQ(dlg.cboPrinter->currentIndex(), -1);
    dlg.btnSave->click();

    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.entries()[0].caption, u"提示"_s);
    EXPECT_EQ(prompts.last(), u"参数已保存"_s);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // All defaults are written with CRLF line ends, and Printer is -1 because none was chosen.
    EXPECT_EQ(ini(), u"[Print]\r\nMode=0\r\nSize=10\r\nAsk=0\r\nPreview=0\r\nQian=0\r\nTemp=0\r\nPrinter=-1\r\n"_s);
    // Header and footer get fixed default bytes, compared as hex.
    EXPECT_EQ(header().toHex(), "7878b5a5cebb0d0abbb6d3adb9e2c1d90d0a");
    EXPECT_EQ(footer().toHex(), "2a2a2ad0bbd0bbbbddb9cb2a2a2a0d0a");
    // An untouched save leaves DW and every codes2 row as they were.
    EXPECT_EQ(GetParam(conn(), u"DW"_s), dw);
    EXPECT_EQ(rules(), rulesBefore);
}

TEST_F(ParamsTest, StoredSettingsAndTextsRoundTripUnchanged)
{
    const QByteArray ini = "[Print]\r\nMode=1\r\nSize=12\r\nAsk=1\r\nPreview=0\r\nQian=1\r\nTemp=1\r\nPrinter=1\r\n";
    writeFile(u"jxct.ini"_s, ini);
    // Empty lines inside and at the end of the header are kept.
    const QByteArray head = "\xd6\xd0\xce\xc4\r\n\r\nline 3\r\n\r\n";
    // Four CRLF lines, the last one empty.
    writeFile(u"票头.txt"_s, head);
    writeFile(u"票尾.txt"_s, "bye\r\n");
    TestPrompter prompts;
    TfrmParams dlg;
    EXPECT_TRUE(dlg.rgPrtMode->button(1)->isChecked());
    EXPECT_EQ(dlg.cboPrinter->currentIndex(), 1);
    EXPECT_TRUE(dlg.chkQian->isChecked());
    // The lines appear joined by \n, and the last empty line shows as a single trailing \n. Saving
    // still restores the exact original bytes.
    EXPECT_EQ(dlg.edtMm->toPlainText(), u"中文\n\nline 3\n"_s);
    dlg.btnSave->click();
    // Every setting is written back byte for byte, in the same key order.
    EXPECT_EQ(readBytes(AppPaths::iniPath()), ini);
    EXPECT_EQ(header(), head);
    EXPECT_EQ(footer(), QByteArray("bye\r\n"));
}

// A stored printer that this workstation does not list is kept by an untouched
// save; a mode outside the list checks none and is saved as -1, which prints as
// any mode but 0 does.
TEST_F(ParamsTest, ValuesOutsideTheListsOnAnUntouchedSave)
{
    writeFile(u"jxct.ini"_s, "[Print]\r\nPrinter=5\r\nMode=5\r\n");
    TestPrompter prompts;
    TfrmParams dlg;
    EXPECT_EQ(dlg.cboPrinter->currentIndex(), -1);
    EXPECT_EQ(dlg.rgPrtMode->checkedId(), -1);
    dlg.btnSave->click();
    EXPECT_EQ(ReadIniStr(u"Print"_s, u"Printer"_s, u""_s), u"5"_s);
    EXPECT_EQ(ReadIniStr(u"Print"_s, u"Mode"_s, u""_s), u"-1"_s);
}

TEST_F(ParamsTest, EmptySizeWritesNothing)
{
    const QString rulesBefore = rules();
    TestPrompter prompts;
    TfrmParams dlg;
    dlg.edtDw->setText(u"别的店"_s);
    // The emptied size is checked before any write, so the DW typed above must not be stored
    // either.
    dlg.edtSize->clear();
    dlg.btnSave->click();
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Information);
    // This one message has an empty caption, unlike the others.
    EXPECT_EQ(prompts.entries()[0].caption, QString());
    EXPECT_EQ(prompts.last(), u"字号不能为空"_s);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_NE(GetParam(conn(), u"DW"_s), u"别的店"_s);
    EXPECT_EQ(rules(), rulesBefore);
    // No file is created: the ini, the header and the footer are all left alone.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::iniPath()));
    EXPECT_FALSE(QFileInfo::exists(file(u"票头.txt"_s)));
    EXPECT_FALSE(QFileInfo::exists(file(u"票尾.txt"_s)));
}

TEST_F(ParamsTest, SettingThatIsNotANumberKeepsTheDialogFromOpening)
{
    // Each value is not an integer. Construction must throw ConvertError before anything is
    // written, so the ini keeps its bytes and no header appears.
    for (const char* line : {"Mode=abc", "Temp=1.5", "Printer=x"}) {
        SCOPED_TRACE(line);
        const QByteArray bytes = QByteArray("[Print]\r\n") + line + "\r\n";
        writeFile(u"jxct.ini"_s, bytes);
        EXPECT_THROW(TfrmParams dlg, ConvertError);
        EXPECT_EQ(readBytes(AppPaths::iniPath()), bytes);
        EXPECT_FALSE(QFileInfo::exists(file(u"票头.txt"_s)));
    }
}

TEST_F(ParamsTest, CodeRulesLoadAndSave)
{
    struct Case {
        const char* name;
        int codetype;
        QString width;   // stored width, "" for Null
        QString token;   // stored f2
        bool emptyWidthBox;
        int wantType;
        int wantWidth;
        QString wantToken;
        bool parts, width_;  // visible after loading
    };
    // Worked outcomes: a lower-case token is saved in upper case, and an unknown token is saved
    // empty. Type 1 hides the parts but saves them unchanged. Type 2 with its width box emptied
    // saves width 6. The unknown type 7 checks no radio button and is saved as type 0, keeping
    // width 5.
    const Case cases[] = {
        {"composed, upper", 0, u"6"_s, u"SIZE"_s, false, 0, 6, u"SIZE"_s, true, false},
        {"composed, lower", 0, u"6"_s, u"size"_s, false, 0, 6, u"SIZE"_s, true, false},
        {"composed, unknown", 0, u"6"_s, u"XYZ"_s, false, 0, 6, u""_s, true, false},
        {"typed keeps hidden parts", 1, u"9"_s, u"COLOR"_s, false, 1, 9, u"COLOR"_s, false, false},
        {"automatic, width emptied", 2, u"8"_s, u"MODAL"_s, true, 2, 6, u"MODAL"_s, false, true},
        {"unknown type", 7, u"5"_s, u"MODAL"_s, false, 0, 5, u"MODAL"_s, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only slot 1 varies. Slot 4 is empty and must round-trip as empty.
        const CodeParts parts{u"A"_s, c.token, u"-"_s, u"COLOR"_s, u""_s, u"SIZE"_s, u"Z"_s};
        setRule(u"SPNO"_s, c.codetype, c.width, parts);
        TestPrompter prompts;
        TfrmParams dlg;
        auto& r = dlg.rule1;
        EXPECT_EQ(r.rbParts->isChecked(), c.codetype == 0);
        EXPECT_EQ(r.rbManual->isChecked(), c.codetype == 1);
        EXPECT_EQ(r.rbAuto->isChecked(), c.codetype == 2);
        EXPECT_EQ(shown(r.texts[0]), c.parts);
        EXPECT_EQ(shown(r.tokens[0]), c.parts);
        EXPECT_EQ(shown(r.pluses[0]), c.parts);
        EXPECT_EQ(shown(r.edtWidth), c.width_);
        EXPECT_EQ(shown(r.lblWidth), c.width_);
        if (c.emptyWidthBox) {
            r.edtWidth->clear();
        }
        dlg.btnSave->click();
        // -1 start values make a read that sets nothing visible.
        int type = -1;
        int width = -1;
        const CodeParts saved = rule(u"SPNO"_s, type, width);
        EXPECT_EQ(type, c.wantType);
        EXPECT_EQ(width, c.wantWidth);
        const CodeParts want{u"A"_s, c.wantToken, u"-"_s, u"COLOR"_s, u""_s, u"SIZE"_s, u"Z"_s};
        EXPECT_EQ(saved, want);
    }
}

TEST_F(ParamsTest, ClickingARuleButtonShowsItsControls)
{
    TestPrompter prompts;
    TfrmParams dlg;
    // Both rule panels must react the same way. Auto shows the width and hides the tokens, Manual
    // hides both, and Parts shows the texts and pluses but not the width label.
    for (auto* r : {&dlg.rule1, &dlg.rule2}) {
        r->rbAuto->click();
        EXPECT_TRUE(shown(r->edtWidth));
        EXPECT_FALSE(shown(r->tokens[2]));
        r->rbManual->click();
        EXPECT_FALSE(shown(r->edtWidth));
        EXPECT_FALSE(shown(r->texts[3]));
        r->rbParts->click();
        EXPECT_FALSE(shown(r->lblWidth));
        EXPECT_TRUE(shown(r->texts[3]));
        EXPECT_TRUE(shown(r->pluses[5]));
    }
    // The other rule's clicks did not change the first one.
    EXPECT_TRUE(dlg.rule1.rbParts->isChecked());
}

TEST_F(ParamsTest, NumberBoxesTakeDigitsOnly)
{
    TestPrompter prompts;
    TfrmParams dlg;
    // All three number boxes reject a decimal point and a minus sign and accept plain digits.
    for (QLineEdit* e : {dlg.edtSize, dlg.rule1.edtWidth, dlg.rule2.edtWidth}) {
        int pos = 0;
        QString dec = u"1.5"_s;
        QString neg = u"-2"_s;
        QString ok = u"12"_s;
        EXPECT_EQ(e->validator()->validate(dec, pos), QValidator::Invalid);
        EXPECT_EQ(e->validator()->validate(neg, pos), QValidator::Invalid);
        EXPECT_EQ(e->validator()->validate(ok, pos), QValidator::Acceptable);
    }
}

TEST_F(ParamsTest, HeaderThatCannotBeWrittenKeepsTheOldText)
{
    // A folder where the header file belongs cannot be replaced by a file, not
    // even by root: the write fails and must leave it, and what is inside, alone.
    ASSERT_TRUE(QDir(dir()).mkdir(u"票头.txt"_s));
    // A file inside the folder shows that the failed save leaves the folder's contents alone.
    const QString inside = file(u"票头.txt/old.txt"_s);
    writeFile(u"票头.txt/old.txt"_s, "old\r\n");
    TestPrompter prompts;
    TfrmParams dlg;
    dlg.edtMm->setPlainText(u"new"_s);
    try {
        // The slot is called directly, so the FileWriteError reaches this try block instead of
        // passing through a Qt signal.
        dlg.btnSaveClick();
        ADD_FAILURE() << "the failed write was not reported";
    } catch (const FileWriteError& e) {
        // What the application-wide handler shows: in Chinese, naming the file.
        EXPECT_EQ(QString::fromStdString(e.what()),
                  u"无法写入文件 "_s + QDir::toNativeSeparators(file(u"票头.txt"_s)));
    }
    EXPECT_TRUE(QFileInfo(file(u"票头.txt"_s)).isDir());
    EXPECT_EQ(QDir(file(u"票头.txt"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"old.txt"_s});
    EXPECT_EQ(readBytes(inside), QByteArray("old\r\n"));
    // Only the folder matches 票头*, so no temporary sibling file is left behind.
    EXPECT_EQ(QDir(dir()).entryList({u"票头*"_s}, QDir::AllEntries | QDir::Hidden), QStringList{u"票头.txt"_s});
    // The footer is written after the header, so its absence shows the save stopped at the first
    // failure.
    EXPECT_FALSE(QFileInfo::exists(file(u"票尾.txt"_s)));  // later steps did not run
    // The dialog shows no message itself. Reporting is left to the handler that catches the error.
    EXPECT_TRUE(prompts.entries().isEmpty());
}

// A character GBK lacks is written as "?", like in the settings file.
TEST_F(ParamsTest, HeaderCharactersOutsideGbkBecomeQuestionMarks)
{
    TestPrompter prompts;
    TfrmParams dlg;
    dlg.edtMm->setPlainText(u"欢迎😀光临\nok"_s);
    dlg.btnSave->click();
    // The emoji becomes exactly one "?", and the lines around it are kept.
    EXPECT_EQ(ReadGbkLines(file(u"票头.txt"_s)), (QStringList{u"欢迎?光临"_s, u"ok"_s}));
    EXPECT_EQ(prompts.last(), u"参数已保存"_s);
}

TEST_F(ParamsTest, TestPrintUsesTheChosenPrinterAndTheStoredSize)
{
    TestPrompter prompts;
    double widths[2] = {0, 0};
    int n = 0;
    for (const char* size : {"10", "20"}) {
        // Each round stores a different size in the ini. That stored value, not the box, sets the
        // print size.
        writeFile(u"jxct.ini"_s, QByteArray("[Print]\r\nSize=") + size + "\r\n");
        TfrmParams dlg;
        dlg.edtSize->setText(u"8"_s);  // the box is not read
        dlg.cboPrinter->setCurrentIndex(1);
        dlg.btnTest->click();
        // Each test print adds one printer index and one PDF file.
        ASSERT_EQ(printers->indices.size(), n + 1);
        EXPECT_EQ(printers->indices.last(), 1);
        const QList<Word> words = pdfWords(printers->files.last());
        ASSERT_EQ(words.size(), 1);
        EXPECT_EQ(words[0].text, u"小票打印测试成功"_s);
        // With one word printed, its width scales with the size. 20 against 10 must give a width
        // ratio within 0.1 of 2.
        widths[n++] = words[0].xMax - words[0].xMin;
    }
    EXPECT_NEAR(widths[1] / widths[0], 2.0, 0.1);
    // None chosen: the default printer.
    TfrmParams dlg;
    dlg.btnTest->click();
    EXPECT_EQ(printers->indices.last(), -1);
    // A successful test print raises no message.
    EXPECT_TRUE(prompts.entries().isEmpty());
}
