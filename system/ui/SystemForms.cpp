#include "SystemForms.h"

#include "TfrmAbout.h"
#include "widgets/FormRegistry.h"

void registerSystemForms(FormRegistry& registry)
{
    registry.add<TfrmAbout>(QStringLiteral("TfrmAbout"));
}
