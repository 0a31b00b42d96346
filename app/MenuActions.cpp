#include "MenuActions.h"

#include "MyItemObject.h"
#include "widgets/FormRegistry.h"

void RunSpecialItem(const TMyItemObject& item)
{
    if (item.classname == QStringLiteral("TfrmDjCg")) {
        OpenDjCg(item.menuid, item.menuname);
    } else if (item.classname == QStringLiteral("TfrmDjPd")) {
        OpenDjPd(item.menuid, item.menuname);
    } else if (item.classname == QStringLiteral("Yewh")) {
        StockTidyUp();
    }
}

// The purchase receipt and stock count forms start their new document here once
// they exist; until then the page opens (when its class is registered) empty.
void OpenDjCg(int menuid, const QString& caption)
{
    OpenChildForm(QStringLiteral("TfrmDjCg"), caption, menuid);
}

void OpenDjPd(int menuid, const QString& caption)
{
    OpenChildForm(QStringLiteral("TfrmDjPd"), caption, menuid);
}

// Filled in together with the stock balance rebuild it runs.
void StockTidyUp() {}
