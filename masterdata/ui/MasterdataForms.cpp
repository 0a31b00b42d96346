/*
 * Registers each master-data form class with the FormRegistry under a name equal to its class
 * name, one add call per form, so each can be opened by class name. Thirteen forms are added, and
 * a form not listed here cannot be opened that way.
 */
#include "MasterdataForms.h"

#include "TfrmBrand.h"
#include "TfrmColor.h"
#include "TfrmGoods.h"
#include "TfrmGoodsMdy.h"
#include "TfrmMember.h"
#include "TfrmMemberMdy.h"
#include "TfrmMemberType.h"
#include "TfrmSeller.h"
#include "TfrmSellerMdy.h"
#include "TfrmSize.h"
#include "TfrmSkType.h"
#include "TfrmGoodsType.h"
#include "TfrmSellerType.h"
#include "widgets/FormRegistry.h"

void registerMasterdataForms(FormRegistry& registry)
{
    // The string key must match the class name exactly, since callers open forms by that name.
    registry.add<TfrmGoods>(QStringLiteral("TfrmGoods"));
    registry.add<TfrmGoodsMdy>(QStringLiteral("TfrmGoodsMdy"));
    registry.add<TfrmColor>(QStringLiteral("TfrmColor"));
    registry.add<TfrmBrand>(QStringLiteral("TfrmBrand"));
    registry.add<TfrmSize>(QStringLiteral("TfrmSize"));
    registry.add<TfrmSeller>(QStringLiteral("TfrmSeller"));
    registry.add<TfrmMember>(QStringLiteral("TfrmMember"));
    registry.add<TfrmMemberMdy>(QStringLiteral("TfrmMemberMdy"));
    registry.add<TfrmMemberType>(QStringLiteral("TfrmMemberType"));
    registry.add<TfrmSellerMdy>(QStringLiteral("TfrmSellerMdy"));
    registry.add<TfrmSkType>(QStringLiteral("TfrmSkType"));
    registry.add<TfrmGoodsType>(QStringLiteral("TfrmGoodsType"));
    registry.add<TfrmSellerType>(QStringLiteral("TfrmSellerType"));
}
