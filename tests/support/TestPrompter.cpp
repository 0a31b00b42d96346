/*
 * Stands in for the program's message boxes from construction to destruction, logging every
 * message and question in order; questions take their scripted answers first in, first out.
 */
#include "TestPrompter.h"

#include <gtest/gtest.h>

TestPrompter::TestPrompter()
{
    setPrompter(this);
}

TestPrompter::~TestPrompter()
{
    setPrompter(nullptr);
}

void TestPrompter::message(MsgIcon icon, const QString& caption, const QString& text)
{
    m_entries.append({icon, caption, text, false, Answer::Ok});
}

Answer TestPrompter::question(MsgIcon icon, const QString& caption, const QString& text, bool, Answer preset)
{
    m_entries.append({icon, caption, text, true, preset});
    // With no scripted answer left, the test is marked failed but goes on, and the question gets
    // No.
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << caption.toStdString() << " / " << text.toStdString();
        return Answer::No;
    }
    const Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

QStringList TestPrompter::texts() const
{
    QStringList t;
    for (const Entry& e : m_entries) {
        t << e.text;
    }
    return t;
}
