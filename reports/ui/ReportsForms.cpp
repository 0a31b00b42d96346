/*
 * Registers the six report pages with the form registry, each under a string equal to its class
 * name, so a page can be opened by that name.
 */
#include "ReportsForms.h"

#include "TfrmCgSpSum.h"
#include "TfrmDjLsQry.h"
#include "TfrmLsskQry.h"
#include "TfrmLsskSum.h"
#include "TfrmLsspQry.h"
#include "TfrmLsspSum.h"
#include "widgets/FormRegistry.h"

void registerReportsForms(FormRegistry& registry)
{
    registry.add<TfrmDjLsQry>(QStringLiteral("TfrmDjLsQry"));
    registry.add<TfrmLsskQry>(QStringLiteral("TfrmLsskQry"));
    registry.add<TfrmLsskSum>(QStringLiteral("TfrmLsskSum"));
    registry.add<TfrmLsspQry>(QStringLiteral("TfrmLsspQry"));
    registry.add<TfrmLsspSum>(QStringLiteral("TfrmLsspSum"));
    registry.add<TfrmCgSpSum>(QStringLiteral("TfrmCgSpSum"));
}
