/*
 * Registers the documents library's seven form classes in the given registry, each under its own
 * class name as the key.
 */
#include "DocumentsForms.h"

#include "TfrmDjCg.h"
#include "TfrmDjLs.h"
#include "TfrmDjPd.h"
#include "TfrmThDj.h"
#include "TfrmUpDj.h"
#include "widgets/FormRegistry.h"

void registerDocumentsForms(FormRegistry& registry)
{
    // The string is the key each form is registered under, and it repeats the class name exactly.
    registry.add<TfrmDjLs>(QStringLiteral("TfrmDjLs"));
    registry.add<TfrmDjCg>(QStringLiteral("TfrmDjCg"));
    registry.add<TfrmDjCgQry>(QStringLiteral("TfrmDjCgQry"));
    registry.add<TfrmDjPd>(QStringLiteral("TfrmDjPd"));
    registry.add<TfrmDjPdQry>(QStringLiteral("TfrmDjPdQry"));
    registry.add<TfrmUpDj>(QStringLiteral("TfrmUpDj"));
    registry.add<TfrmThDj>(QStringLiteral("TfrmThDj"));
}
