#include "MasterdataForms.h"

#include "TfrmGoodsMdy.h"
#include "widgets/FormRegistry.h"

void registerMasterdataForms(FormRegistry& registry)
{
    registry.add<TfrmGoodsMdy>(QStringLiteral("TfrmGoodsMdy"));
}
