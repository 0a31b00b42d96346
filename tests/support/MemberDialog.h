#pragma once

#include "masterdata/ui/TfrmMember.h"
#include "masterdata/ui/TfrmMemberMdy.h"

// The member page with its add dialog writing into the page's list, as the
// page's 添加 makes it.
struct AddMemberDialog {
    TfrmMember page;
    TfrmMemberMdy dlg;
    AddMemberDialog()
    {
        page.LoadTypes();
        page.QueryMembers();
        dlg.Mode = 1;
        dlg.DataSet = page.qryM;
    }
};
