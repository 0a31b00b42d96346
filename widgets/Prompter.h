#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through the prompter, so tests can record
// what the user would have seen and answer questions from a script.
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class Answer { Yes, No, Cancel, Ok };

class Prompter {
public:
    virtual ~Prompter() = default;
    // A notice with one OK button.
    virtual void message(MsgIcon icon, const QString& caption, const QString& text) = 0;
    // A question with Yes and No (and Cancel when withCancel); `preset` is the
    // answer that Enter gives (Yes or No).
    virtual Answer question(MsgIcon icon, const QString& caption, const QString& text, bool withCancel,
                            Answer preset = Answer::Yes) = 0;
};

// The prompter in use (the message-box one unless a test installed its own).
Prompter& prompter();
void setPrompter(Prompter* p);  // nullptr restores the message-box prompter

// Short forms for the common boxes.
inline void ShowInfo(const QString& text, const QString& caption = QStringLiteral("提示"))
{
    prompter().message(MsgIcon::Information, caption, text);
}
inline void ShowError(const QString& text, const QString& caption = QStringLiteral("提示"))
{
    prompter().message(MsgIcon::Error, caption, text);
}
inline bool AskYesNo(const QString& text, const QString& caption = QStringLiteral("询问"))
{
    return prompter().question(MsgIcon::Question, caption, text, false) == Answer::Yes;
}
// As AskYesNo, for a step the operator should think twice about: Enter answers No.
inline bool AskNoYes(const QString& text, const QString& caption = QStringLiteral("询问"))
{
    return prompter().question(MsgIcon::Question, caption, text, false, Answer::No) == Answer::Yes;
}
