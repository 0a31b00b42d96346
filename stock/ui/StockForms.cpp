#include "StockForms.h"

#include "widgets/FormRegistry.h"

void registerStockForms(FormRegistry& registry)
{
    (void)registry;
}
