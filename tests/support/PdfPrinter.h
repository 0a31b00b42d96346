#pragma once

#include "widgets/ReceiptPrinter.h"

#include <QList>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <memory>

// A PDF printer with a receipt-printer page: 80 mm wide, 4 mm margins.
std::unique_ptr<QPrinter> receiptPdfPrinter(const QString& file);

// While it lives, print jobs go to PDF files receipt0.pdf, receipt1.pdf, ... in a
// folder (one that does not exist makes every job fail to start). Records the
// printer index each job asked for. `names` is the printer list it offers.
class PdfPrinters : public PrinterSeam {
public:
    explicit PdfPrinters(const QString& dir);
    ~PdfPrinters() override;

    QStringList printerNames() override { return names; }
    std::unique_ptr<QPrinter> openPrinter(int index) override;

    QStringList names{QStringLiteral("POS58"), QStringLiteral("Office")};
    QList<int> indices;
    QStringList files;

private:
    QString m_dir;
};

// What pdftotext writes for these arguments; fails the test when it cannot run.
QString runPdfToText(const QStringList& args);
// The text of a PDF file as poppler reads it.
QString pdfText(const QString& file);

// A word of a PDF as pdftotext -bbox places it.
struct Word {
    QString text;
    double xMin = 0;  // points in the PDF (a layout may count cells instead)
    double xMax = 0;
};
QList<Word> pdfWords(const QString& file);
