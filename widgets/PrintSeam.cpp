/*
 * Routes print previews through a replaceable seam: printSeam() returns whatever setPrintSeam
 * installed or, while nothing is installed, a built-in seam that opens a modal preview dialog.
 * PdfPrintSeam renders straight into a PDF file instead and counts how often it was asked.
 */
#include "PrintSeam.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

class PreviewDialogSeam : public PrintSeam {
public:
    void preview(QWidget* parent, const QString& title, const Render& render) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title);
        QPrintPreviewDialog dlg(&printer, parent);
        dlg.setWindowTitle(title);
        // The dialog requests pages whenever it repaints, and each request runs render on the
        // printer the dialog passes in.
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                         [&render](QPrinter* p) { render(*p); });
        dlg.resize(900, 700);
        dlg.exec();
    }
};

PrintSeam*& current()
{
    static PrintSeam* s = nullptr;
    return s;
}

}  // namespace

PrintSeam& printSeam()
{
    static PreviewDialogSeam dialogs;
    return current() != nullptr ? *current() : dialogs;
}

void setPrintSeam(PrintSeam* s)
{
    current() = s;
}

void PdfPrintSeam::preview(QWidget*, const QString& title, const Render& render)
{
    ++m_previews;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_path);
    printer.setDocName(title);
    render(printer);
}
