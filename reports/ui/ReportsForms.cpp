#include "ReportsForms.h"

#include "widgets/FormRegistry.h"

void registerReportsForms(FormRegistry& registry)
{
    (void)registry;
}
