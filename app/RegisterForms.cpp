/*
 * Fills the form registry from each ui library in a fixed order: system, master data, documents,
 * stock, then reports, with each library adding its own forms.
 */
#include "RegisterForms.h"

#include "documents/ui/DocumentsForms.h"
#include "masterdata/ui/MasterdataForms.h"
#include "reports/ui/ReportsForms.h"
#include "stock/ui/StockForms.h"
#include "system/ui/SystemForms.h"
#include "widgets/FormRegistry.h"

void RegisterForms(FormRegistry& registry)
{
    registerSystemForms(registry);
    registerMasterdataForms(registry);
    registerDocumentsForms(registry);
    registerStockForms(registry);
    registerReportsForms(registry);
}
