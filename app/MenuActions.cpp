/*
 * Carries out the navigation items that run an action instead of opening a form. Two of them open
 * a document page through the child-form opener and start a new document only on a page it hands
 * back. The third asks for confirmation, tidies the stock balance over the main connection and
 * reports the outcome.
 */
#include "MenuActions.h"

#include "MyItemObject.h"
#include "core/MainDM.h"
#include "documents/ui/TfrmDjBase.h"
#include "stock/CostCalc.h"
#include "widgets/FormRegistry.h"
#include "widgets/Prompter.h"

void RunSpecialItem(const TMyItemObject& item)
{
    // Class names are compared exactly, so any other spelling falls through and nothing happens.
    if (item.classname == QStringLiteral("TfrmDjCg")) {
        OpenDjCg(item.menuid, item.menuname);
    } else if (item.classname == QStringLiteral("TfrmDjPd")) {
        OpenDjPd(item.menuid, item.menuname);
    } else if (item.classname == QStringLiteral("Yewh")) {
        StockTidyUp();
    }
}

namespace {

// A page that was just created starts a new document; an open page (nothing
// returned) is only shown again.
void startNewDocument(QWidget* created)
{
    if (auto* page = qobject_cast<TfrmDjBase*>(created)) {
        page->btnAppendClick();
    }
}

}  // namespace

void OpenDjCg(int menuid, const QString& caption)
{
    startNewDocument(OpenChildForm(QStringLiteral("TfrmDjCg"), caption, menuid));
}

void OpenDjPd(int menuid, const QString& caption)
{
    startNewDocument(OpenChildForm(QStringLiteral("TfrmDjPd"), caption, menuid));
}

void StockTidyUp()
{
    if (!AskYesNo(QStringLiteral("确认要进行库存整理吗？"))) {
        return;
    }
    try {
        TidyStockBalance(dmMain->conn);
    } catch (const std::exception& e) {
        // Any std::exception from the tidy-up ends here; the success message is shown only when
        // none was thrown.
        ShowError(QStringLiteral("整理失败(") + errorText(e) + QStringLiteral(")"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("整理成功"));
}
