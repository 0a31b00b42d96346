/*
 * Runs a table of save attempts against an add/modify dialog's fields and checks the prompter's
 * messages for each.
 */
#include "SaveChecks.h"

#include "TestPrompter.h"

#include "widgets/PickEdit.h"

#include <QLineEdit>

#include <gtest/gtest.h>

void expectSaveMessages(TestPrompter& p, QLineEdit* no, QLineEdit* name, PickEdit* type,
                        const std::function<void()>& save, std::initializer_list<CodeNameTypeCase> cases)
{
    for (const CodeNameTypeCase& c : cases) {
        SCOPED_TRACE(std::string(c.no) + "/" + c.name + "/" + c.type);
        p.clear();
        no->setText(QString::fromUtf8(c.no));
        name->setText(QString::fromUtf8(c.name));
        // The cases' categories hold no "]" in their codes.
        const QString typeText = QString::fromUtf8(c.type);
        if (typeText.isEmpty()) {
            type->clearPick();
        } else {
            // Example: "[0101]衬衫" has ] at index 5, so the code is mid(1, 4) = "0101" and the name
            // is mid(6) = "衬衫".
            const qsizetype close = typeText.indexOf(QLatin1Char(']'));
            type->setPick(typeText.mid(1, close - 1), typeText.mid(close + 1));
        }
        p.answer(Answer::No);  // used only by a question
        save();
        EXPECT_EQ(p.texts(), QStringList{QString::fromUtf8(c.message)});
        if (!p.entries().isEmpty() && !p.entries().first().isQuestion) {
            EXPECT_EQ(p.entries().first().icon, MsgIcon::Information);
        }
        // A No that no question took is drained here, each question call taking one, so it cannot
        // answer a later case's question.
        while (p.pendingAnswers() > 0) {
            p.question(MsgIcon::Question, {}, {}, false);
        }
    }
}
