#include "MasterdataForms.h"

#include "TfrmGoodsMdy.h"
#include "TfrmGoodsType.h"
#include "TfrmSellerType.h"
#include "widgets/FormRegistry.h"

void registerMasterdataForms(FormRegistry& registry)
{
    registry.add<TfrmGoodsMdy>(QStringLiteral("TfrmGoodsMdy"));
    registry.add<TfrmGoodsType>(QStringLiteral("TfrmGoodsType"));
    registry.add<TfrmSellerType>(QStringLiteral("TfrmSellerType"));
}
