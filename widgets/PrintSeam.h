#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Printing with a preview goes through this seam so tests can print to a PDF.
// `render` draws every page on the printer it is given.
class PrintSeam {
public:
    using Render = std::function<void(QPrinter& printer)>;
    virtual ~PrintSeam() = default;
    // Shows the pages in a preview from which the user may print them.
    virtual void preview(QWidget* parent, const QString& title, const Render& render) = 0;
};

PrintSeam& printSeam();
void setPrintSeam(PrintSeam* s);  // nullptr restores the preview dialog

// Renders instead into a PDF file (tests; no window is shown).
class PdfPrintSeam : public PrintSeam {
public:
    explicit PdfPrintSeam(const QString& pdfPath) : m_path(pdfPath) {}
    void preview(QWidget* parent, const QString& title, const Render& render) override;
    int previews() const { return m_previews; }
    QString path() const { return m_path; }

private:
    QString m_path;
    int m_previews = 0;
};
