#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Text files in the GBK code page, one line of text per line of the file (the
// receipt header and footer).

// The GBK bytes of the text; a character GBK lacks becomes "?", so a file never
// gets a broken byte. Nothing when there is no GBK codec.
std::optional<QByteArray> EncodeGbk(const QString& text);

// Raised when a text file cannot be written; the old file is left as it was.
class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The lines of a GBK text file: CR LF, LF or CR end a line, a final line break
// adds no empty line, empty lines inside are kept, bytes that are not GBK become
// U+FFFD. A missing or unreadable file gives no lines.
QStringList ReadGbkLines(const QString& path);

// Writes the lines in GBK (a character GBK lacks as "?"), each followed by CR LF,
// through a temporary file that replaces the old one only once it is complete.
// A failed write raises FileWriteError and leaves the old file.
void WriteGbkLines(const QString& path, const QStringList& lines);
