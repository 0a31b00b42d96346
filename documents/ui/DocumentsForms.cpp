#include "DocumentsForms.h"

#include "TfrmDjLs.h"
#include "TfrmThDj.h"
#include "TfrmUpDj.h"
#include "widgets/FormRegistry.h"

void registerDocumentsForms(FormRegistry& registry)
{
    registry.add<TfrmDjLs>(QStringLiteral("TfrmDjLs"));
    registry.add<TfrmUpDj>(QStringLiteral("TfrmUpDj"));
    registry.add<TfrmThDj>(QStringLiteral("TfrmThDj"));
}
