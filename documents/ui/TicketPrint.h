#pragma once

// Printing the receipt after a sale or for a reprint, and its preview.

#include "documents/Ticket.h"
#include "widgets/ReceiptPrinter.h"

class QWidget;

// After a sale or for a reprint: prints the receipt as [Print] of jxct.ini says
// (Mode, Ask, Preview, Printer, Size, Temp), with "票头.txt" and "票尾.txt".
// Settings that are not integers raise ConvertError; printer failures PrintError.
void PrintTicket(const TicketBill& bill, QWidget* parent = nullptr);

// Always lays the receipt out and shows the preview, which prints on its button.
void PreviewTicket(const TicketBill& bill, QWidget* parent = nullptr);
