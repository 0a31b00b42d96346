#include "ReceiptPrinter.h"

#include "core/MyFun.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class SystemPrinters : public PrinterSeam {
public:
    QStringList printerNames() override { return QPrinterInfo::availablePrinterNames(); }
    std::unique_ptr<QPrinter> openPrinter(int index) override
    {
        const QString name = SelectPrinterName(QPrinterInfo::availablePrinterNames(),
                                               QPrinterInfo::defaultPrinterName(), index);
        return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    }
};

SystemPrinters g_systemPrinters;
PrinterSeam* g_seam = nullptr;

// The receipt faces, best first. Zen Hei Mono draws a Chinese glyph exactly two
// ASCII cells wide, so the byte widths of the layout are the widths on screen and
// paper; Micro Hei Mono (ASCII 0.6 em, Chinese 1 em) is the fallback.
const char* const kTicketFaces[] = {"WenQuanYi Zen Hei Mono", "WenQuanYi Micro Hei Mono"};

}  // namespace

PrinterSeam& printerSeam()
{
    return g_seam != nullptr ? *g_seam : g_systemPrinters;
}

void setPrinterSeam(PrinterSeam* seam)
{
    g_seam = seam;
}

QString SelectPrinterName(const QStringList& names, const QString& defaultName, int index)
{
    if (index == -1) {
        if (defaultName.isEmpty()) {
            throw PrintError(QStringLiteral("当前没有选择默认打印机"));
        }
        return defaultName;
    }
    if (index < 0 || index >= names.size()) {
        throw PrintError(QStringLiteral("打印机序号超出范围"));
    }
    return names.at(index);
}

QFont TicketFont(int size)
{
    const QStringList installed = QFontDatabase::families();
    QString face = QString::fromLatin1(kTicketFaces[0]);
    for (const char* candidate : kTicketFaces) {
        if (installed.contains(QString::fromLatin1(candidate))) {
            face = QString::fromLatin1(candidate);
            break;
        }
    }
    QFont f(face);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    if (size > 0) {
        f.setPointSize(size);
    }
    return f;
}

int TicketWidth(QPrinter& printer, const QFont& font)
{
    const QFontMetrics fm(font, &printer);
    const int a = fm.horizontalAdvance(QLatin1Char('a'));
    if (a <= 0) {
        return 0;
    }
    const int page = static_cast<int>(printer.pageRect(QPrinter::DevicePixel).width());
    return page / a;
}

void PrintTicketLines(QPrinter& printer, const QStringList& lines, const QFont& font)
{
    printer.setDocName(QString());
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString name = printer.printerName();
        throw PrintError(QStringLiteral("无法开始打印") +
                         (name.isEmpty() ? QString() : QStringLiteral("（打印机：") + name + QStringLiteral("）")));
    }
    painter.setFont(font);
    const QFontMetrics fm(font, &printer);
    const int cell = fm.horizontalAdvance(QLatin1Char('a'));
    const int step = fm.lineSpacing();
    const int pageHeight = static_cast<int>(printer.pageRect(QPrinter::DevicePixel).height());
    int top = 0;
    for (const QString& line : lines) {
        if (top > 0 && top + step > pageHeight) {
            printer.newPage();
            top = 0;
        }
        // Each character starts at its own cell (one per GBK byte), so the columns
        // line up on paper even in a face whose Chinese glyphs are not exactly two
        // cells wide.
        int cells = 0;
        for (qsizetype i = 0; i < line.size();) {
            const qsizetype n = (line.at(i).isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
            const QString ch = line.mid(i, n);
            painter.drawText(cells * cell, top + fm.ascent(), ch);
            cells += GbkLength(ch);
            i += n;
        }
        top += step;
    }
    painter.end();
}

void PrintPlainText(int printerIndex, int size, const QStringList& lines)
{
    std::unique_ptr<QPrinter> printer = printerSeam().openPrinter(printerIndex);
    PrintTicketLines(*printer, lines, TicketFont(size));
}

