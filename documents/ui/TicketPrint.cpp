/*
 * Prints or previews a sale's receipt. Both entry points share prepare: it opens the configured
 * printer, builds the font at the configured size, measures the width W on that printer and lays
 * the bill out into lines of that width. PrintTicket first applies the Mode and Ask settings, then
 * either previews or prints directly. PreviewTicket ignores those settings and always previews.
 */
#include "TicketPrint.h"

#include "TfrmPreview.h"
#include "core/MyFun.h"
#include "widgets/Prompter.h"

#include <QPrinter>

namespace {

struct Prepared {
    // Owns the opened printer; showPreview moves it on to the preview dialog.
    std::unique_ptr<QPrinter> printer;
    QFont font;
    // The layout width, measured on this printer with this font; the lines are built to it.
    int W = 0;
    QStringList lines;
};

// Steps shared by printing and previewing: choose the printer, take the face at
// the configured size, measure W on that printer and lay the receipt out.
Prepared prepare(const TicketBill& bill, const TicketSettings& settings)
{
    Prepared p;
    p.printer = printerSeam().openPrinter(SafeStrToInt(settings.Printer));
    p.font = TicketFont(SafeStrToInt(settings.Size));
    p.W = TicketWidth(*p.printer, p.font);
    p.lines = BuildTicket(p.W, bill, LoadTicketTexts(), settings);
    return p;
}

void showPreview(Prepared p, QWidget* parent)
{
    TfrmPreview dlg(parent);
    // The dialog takes over the printer and keeps the same font, so its output matches the layout.
    dlg.setPrinter(std::move(p.printer), p.font);
    dlg.setLines(p.lines, p.W);
    dlg.exec();
}

}  // namespace

void PrintTicket(const TicketBill& bill, QWidget* parent)
{
    const TicketSettings settings = LoadTicketSettings();
    // Mode "0" turns printing off before any question is asked or any printer is opened.
    if (settings.Mode == QStringLiteral("0")) {
        return;
    }
    // Asks only when Ask is "1"; answering No skips both printing and preview.
    if (settings.Ask == QStringLiteral("1") && !AskYesNo(QStringLiteral("打印票据吗？"))) {
        return;
    }
    Prepared p = prepare(bill, settings);
    if (settings.Preview == QStringLiteral("1")) {
        showPreview(std::move(p), parent);
    } else {
        PrintTicketLines(*p.printer, p.lines, p.font);
    }
}

void PreviewTicket(const TicketBill& bill, QWidget* parent)
{
    showPreview(prepare(bill, LoadTicketSettings()), parent);
}
