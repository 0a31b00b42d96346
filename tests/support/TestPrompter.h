#pragma once

#include "widgets/Prompter.h"

#include <QList>
#include <QString>

#include <deque>

// Records every message (icon, caption, text) in order and answers questions
// from a script. A question with no scripted answer fails the test.
class TestPrompter : public Prompter {
public:
    struct Entry {
        MsgIcon icon;
        QString caption;
        QString text;
        bool isQuestion;
        Answer preset;  // of a question: the answer Enter gives
    };

    TestPrompter();   // installs itself
    ~TestPrompter() override;  // restores the message boxes

    void message(MsgIcon icon, const QString& caption, const QString& text) override;
    Answer question(MsgIcon icon, const QString& caption, const QString& text, bool withCancel,
                    Answer preset = Answer::Yes) override;

    void answer(Answer a) { m_answers.push_back(a); }
    const QList<Entry>& entries() const { return m_entries; }
    QStringList texts() const;
    bool saw(const QString& text) const { return texts().contains(text); }
    QString last() const { return m_entries.isEmpty() ? QString() : m_entries.last().text; }
    void clear() { m_entries.clear(); }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

private:
    QList<Entry> m_entries;
    std::deque<Answer> m_answers;
};
