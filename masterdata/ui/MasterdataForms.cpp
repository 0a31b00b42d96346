#include "MasterdataForms.h"

#include "TfrmBrand.h"
#include "TfrmColor.h"
#include "TfrmSize.h"
#include "widgets/FormRegistry.h"

void registerMasterdataForms(FormRegistry& registry)
{
    registry.add<TfrmColor>(QStringLiteral("TfrmColor"));
    registry.add<TfrmBrand>(QStringLiteral("TfrmBrand"));
    registry.add<TfrmSize>(QStringLiteral("TfrmSize"));
}
