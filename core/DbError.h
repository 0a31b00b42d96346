#pragma once

#include <QString>
#include <stdexcept>

// A statement failed. Carries the statement so a failure can be traced.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& statement = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement)
    {
    }
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};

// The program refuses an action; the text is what the user must see.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Ends an action without a further message: the user has been told already.
// The application-wide handler shows nothing for it; a failure message that
// quotes it reads "Operation aborted".
class Aborted : public std::runtime_error {
public:
    Aborted() : std::runtime_error("Operation aborted") {}
};

// Message text of any exception, for the error boxes.
QString errorText(const std::exception& e);
