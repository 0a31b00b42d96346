/*
 * Shows the program's notices and questions in modal message boxes over the active window, with
 * their own button captions. A test can swap in its own Prompter through setPrompter; prompter()
 * falls back to the built-in box prompter while none is set. Carriage-return line breaks are
 * turned into line feeds before the box shows them.
 */
#include "Prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The program's texts break lines with a carriage return alone; a message box
// breaks them only at a line feed.
QString shownText(QString text)
{
    // The pair is replaced first so that it stays one break; the next step alone would turn "\r\n"
    // into two line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::Icon toIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

class BoxPrompter : public Prompter {
public:
    void message(MsgIcon icon, const QString& caption, const QString& text) override
    {
        QMessageBox box(toIcon(icon), caption, shownText(text), QMessageBox::NoButton, QApplication::activeWindow());
        QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        // Escape also closes the box as OK, so the box has no outcome other than OK.
        box.setEscapeButton(ok);
        box.exec();
    }

    Answer question(MsgIcon icon, const QString& caption, const QString& text, bool withCancel,
                    Answer preset) override
    {
        QMessageBox box(toIcon(icon), caption, shownText(text), QMessageBox::NoButton, QApplication::activeWindow());
        QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        QPushButton* cancel = nullptr;
        if (withCancel) {
            cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        }
        // Enter gives No only when preset is No; any other preset, Cancel or Ok included, makes
        // Yes the default.
        box.setDefaultButton(preset == Answer::No ? no : yes);
        // Without Cancel, Escape answers No.
        box.setEscapeButton(withCancel ? cancel : no);
        box.exec();
        if (box.clickedButton() == yes) {
            return Answer::Yes;
        }
        if (withCancel && box.clickedButton() == cancel) {
            return Answer::Cancel;
        }
        // Any result other than Yes or the Cancel button counts as No.
        return Answer::No;
    }
};

Prompter*& current()
{
    static Prompter* p = nullptr;
    return p;
}

}  // namespace

Prompter& prompter()
{
    static BoxPrompter box;
    return current() != nullptr ? *current() : box;
}

void setPrompter(Prompter* p)
{
    current() = p;
}
