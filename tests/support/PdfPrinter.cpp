/*
 * Sends print jobs to PDF files and reads their text back with the pdftotext tool: PdfPrinters is
 * the printer seam for its lifetime and names each job's file, and pdfText and pdfWords run
 * pdftotext on the result.
 */
#include "PdfPrinter.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

std::unique_ptr<QPrinter> receiptPdfPrinter(const QString& file)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(file);
    // An 80 × 200 mm page with 4 mm margins leaves 72 mm of printable width.
    p->setPageSize(QPageSize(QSizeF(80, 200), QPageSize::Millimeter, QStringLiteral("receipt")));
    p->setPageMargins(QMarginsF(4, 4, 4, 4), QPageLayout::Millimeter);
    return p;
}

PdfPrinters::PdfPrinters(const QString& dir) : m_dir(dir)
{
    setPrinterSeam(this);
}

PdfPrinters::~PdfPrinters()
{
    setPrinterSeam(nullptr);
}

std::unique_ptr<QPrinter> PdfPrinters::openPrinter(int index)
{
    indices << index;
    // The number is the count of earlier jobs, so the first job writes receipt0.pdf and the second
    // receipt1.pdf; indices and files stay in step.
    files << QStringLiteral("%1/receipt%2.pdf").arg(m_dir).arg(files.size());
    return receiptPdfPrinter(files.last());
}

QString runPdfToText(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // A tool that cannot start, runs past 30 seconds or exits non-zero fails the test and yields
    // an empty string.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << args.join(QLatin1Char(' ')).toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& file)
{
    return runPdfToText({file, QStringLiteral("-")});
}

QList<Word> pdfWords(const QString& file)
{
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([-\d.]+)" yMin="[-\d.]+" xMax="([-\d.]+)" yMax="[-\d.]+">(.*?)</word>)re"));
    QList<Word> words;
    const QString xml = runPdfToText({QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Only the text and the xMin and xMax attributes are kept; the y values are matched but
    // dropped.
    for (auto it = re.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}
