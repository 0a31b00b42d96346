/*
 * Registers each of the five stock forms under a string equal to its class name, so the registry
 * can open any of them by that name.
 */
#include "StockForms.h"

#include "TfrmCbCalc.h"
#include "TfrmKcQry.h"
#include "TfrmKcSumCb.h"
#include "TfrmQcye.h"
#include "TfrmSpMlb.h"
#include "widgets/FormRegistry.h"

void registerStockForms(FormRegistry& registry)
{
    registry.add<TfrmCbCalc>(QStringLiteral("TfrmCbCalc"));
    registry.add<TfrmKcQry>(QStringLiteral("TfrmKcQry"));
    registry.add<TfrmKcSumCb>(QStringLiteral("TfrmKcSumCb"));
    registry.add<TfrmSpMlb>(QStringLiteral("TfrmSpMlb"));
    registry.add<TfrmQcye>(QStringLiteral("TfrmQcye"));
}
