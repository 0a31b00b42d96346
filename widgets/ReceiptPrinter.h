#pragma once

// Plain-text printing on the receipt printer: the printer chosen by its index in
// the system's printer list, a monospace face whose Chinese glyphs take exactly
// two ASCII cells, and the width W in characters from the printer's page.

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class QPrinter;

// The printing layer failed: no such printer, no printer at all, or the job
// could not be started. It reaches the caller; nothing is printed.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Where print jobs go. The real one opens the system's printers; tests hand out
// PDF printers.
class PrinterSeam {
public:
    virtual ~PrinterSeam() = default;
    // The names of the installed printers in the system's order; an index into
    // this list is what openPrinter takes.
    virtual QStringList printerNames() = 0;
    // A printer for one job: the one at index in the system's printer list, -1 the
    // default printer. Throws PrintError when there is no such printer.
    virtual std::unique_ptr<QPrinter> openPrinter(int index) = 0;
};

PrinterSeam& printerSeam();
void setPrinterSeam(PrinterSeam* seam);  // nullptr restores the system's printers

// The name of the printer at index in names (-1: defaultName). Throws PrintError
// when the index is outside the list or there is no default printer.
QString SelectPrinterName(const QStringList& names, const QString& defaultName, int index);

// The receipt face at size points.
QFont TicketFont(int size);

// W: the printer's printable width in device pixels divided (integer division) by
// the width of "a" in the receipt face on that printer. 0 when the face has no width.
int TicketWidth(QPrinter& printer, const QFont& font);

// Prints the lines top to bottom, one job without a title, a new page when one is
// full. Throws PrintError when the job cannot be started.
void PrintTicketLines(QPrinter& printer, const QStringList& lines, const QFont& font);

// Prints lines on the printer with that index at that size (the receipt's test
// print uses it).
void PrintPlainText(int printerIndex, int size, const QStringList& lines);
