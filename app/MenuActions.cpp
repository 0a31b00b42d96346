#include "MenuActions.h"

#include "MyItemObject.h"
#include "core/MainDM.h"
#include "stock/CostCalc.h"
#include "widgets/Prompter.h"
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

void StockTidyUp()
{
    if (!AskYesNo(QStringLiteral("确认要进行库存整理吗？"))) {
        return;
    }
    try {
        TidyStockBalance(dmMain->conn);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("整理失败(") + errorText(e) + QStringLiteral(")"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("整理成功"));
}
