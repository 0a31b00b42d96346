/*
 * Tests PickEdit, a line edit whose value is a code chosen through an onPick callback. It checks
 * how the edit shows and reads back the picked code and name, which keys and the button open the
 * picker, and how typing and the clearing keys treat a picked value. The fixture counts onPick
 * calls and gives the edit focus in an active window so key events reach it.
 */
#include "support/ModalDriver.h"
#include "widgets/PickEdit.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PickEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edt.onPick = [this] { ++picks; };
        showActive(&edt);
        edt.setFocus();
    }

    PickEdit edt;
    int picks = 0;
};

}  // namespace

TEST_F(PickEditTest, ShowsTheNameOrTheBracketedCodeAndReadsTheCodeBack)
{
    edt.setPick(u"01"_s, u"红色"_s);
    EXPECT_EQ(edt.text(), u"红色"_s);
    EXPECT_EQ(edt.code(), u"01"_s);

    // With showCode the text is the code in brackets followed by the name, so code "0]" with name
    // "零" shows "[0]]零". code() returns the code kept from the pick, not one parsed back from the
    // text.
    edt.setShowCode(true);
    // The code is the one picked, whatever brackets it or its name hold.
    const struct {
        QString code;
        QString name;
        QString text;
    } picks[] = {
        {u"0102"_s, u"男装[夏]"_s, u"[0102]男装[夏]"_s},
        {u"0]"_s, u"零"_s, u"[0]]零"_s},
        {u"[1"_s, u"一"_s, u"[[1]一"_s},
        {u"A]B["_s, u"]"_s, u"[A]B[]]"_s},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.code.toStdString());
        edt.setPick(p.code, p.name);
        EXPECT_EQ(edt.text(), p.text);
        EXPECT_EQ(edt.code(), p.code);
    }

    // A text the field was not given by a pick has no code, brackets or not.
    edt.setText(u"[A7]其他"_s);
    EXPECT_EQ(edt.code(), QString());
    edt.setText(u"无括号"_s);
    EXPECT_EQ(edt.code(), QString());

    edt.clearPick();
    EXPECT_EQ(edt.text(), QString());
    EXPECT_EQ(edt.code(), QString());
}

TEST_F(PickEditTest, ButtonAltDownAndEnterInTheEmptyFieldOpenThePicker)
{
    QTest::mouseClick(edt.button(), Qt::LeftButton);
    EXPECT_EQ(picks, 1);
    // Alt+Down opens the picker just as the button does.
    sendKey(&edt, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(picks, 2);

    sendKey(&edt, Qt::Key_Return);
    EXPECT_EQ(picks, 2) << "Enter opens the picker only when asked";
    edt.setEnterPicksWhenEmpty(true);
    sendKey(&edt, Qt::Key_Return);
    EXPECT_EQ(picks, 3);
    edt.setPick(u"01"_s, u"红色"_s);
    sendKey(&edt, Qt::Key_Return);
    EXPECT_EQ(picks, 3) << "Enter in a field with text is left to the form";

    // A disabled edit ignores pick() and its button is disabled as well.
    edt.setEnabled(false);
    edt.pick();
    EXPECT_EQ(picks, 3);
    EXPECT_FALSE(edt.button()->isEnabled());
}

struct ClearCase {
    const char* name;
    bool directInput;
    bool clearKeys;
    int key;
    QString expectText;
    bool expectCleared;
};

TEST_F(PickEditTest, TypingAndClearingKeys)
{
    // Clear keys empty the whole field and emit cleared once, with or without typing. Without
    // them, Backspace does nothing when typing is off and deletes one character when it is on, and
    // cleared stays silent.
    const ClearCase cases[] = {
        {"no typing, Backspace clears", false, true, Qt::Key_Backspace, QString(), true},
        {"no typing, Delete clears", false, true, Qt::Key_Delete, QString(), true},
        {"no typing, no clearing: Backspace does nothing", false, false, Qt::Key_Backspace, u"红色"_s, false},
        {"typing with clearing: Backspace clears all", true, true, Qt::Key_Backspace, QString(), true},
        {"typing without clearing: Backspace takes one character", true, false, Qt::Key_Backspace, u"红"_s,
         false},
    };
    for (const ClearCase& c : cases) {
        edt.setDirectInput(c.directInput);
        edt.setClearKeys(c.clearKeys);
        edt.setPick(u"01"_s, u"红色"_s);
        // The cursor goes to the end so that Backspace, when it edits normally, removes the last
        // character.
        edt.setCursorPosition(static_cast<int>(edt.text().size()));
        QSignalSpy cleared(&edt, &PickEdit::cleared);
        sendKey(&edt, c.key);
        EXPECT_EQ(edt.text(), c.expectText) << c.name;
        EXPECT_EQ(cleared.count(), c.expectCleared ? 1 : 0) << c.name;
        if (c.expectCleared) {
            EXPECT_EQ(edt.code(), QString()) << c.name;
        }
    }

    edt.setDirectInput(false);
    edt.clearPick();
    // Without direct input a typed character is dropped; with it the character is inserted.
    sendKey(&edt, Qt::Key_A, Qt::NoModifier, u"a"_s);
    EXPECT_EQ(edt.text(), QString()) << "a field without typing ignores keys";
    edt.setDirectInput(true);
    sendKey(&edt, Qt::Key_A, Qt::NoModifier, u"a"_s);
    EXPECT_EQ(edt.text(), u"a"_s);
}
