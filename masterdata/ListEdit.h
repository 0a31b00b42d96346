#pragma once

// What every list/edit form of the master data does with its record set: the
// checks before a row is posted, deleting the current row after its checks and
// a question, each post and deletion written at once, the question when the
// form closes with changes, and a refresh that stays on the current row.
//
// Each form keeps its own texts, checks and statements; the messages reach the
// user through the two callbacks the form's window gives (no widgets here).

#include "core/Db.h"
#include "core/RecordSet.h"

#include <QString>

#include <functional>
#include <vector>

enum class NoticeIcon { Information, Error };

// One check of the current row: a refusal with its message, or a question that
// stops the action when answered No.
struct RowCheck {
    enum class Kind { Refuse, Ask };
    Kind kind = Kind::Refuse;
    // True when the row is refused (or the question must be asked).
    std::function<bool(Connection&, const RecordSet&)> applies;
    QString text;
    // In place of applies and text: a refusal whose words depend on the row,
    // refused when the message is not empty.
    std::function<QString(Connection&, const RecordSet&)> message;
    NoticeIcon icon = NoticeIcon::Error;
    QString caption = QStringLiteral("提示");
};

namespace RowChecks {
// The field is empty (null or "", not trimmed).
RowCheck emptyField(const QString& field, const QString& text, NoticeIcon icon = NoticeIcon::Error);
// Only for a new row: table already has a row whose field equals the row's.
RowCheck codeTaken(const QString& table, const QString& field, const QString& text,
                   NoticeIcon icon = NoticeIcon::Error);
RowCheck refuseWhen(std::function<bool(Connection&, const RecordSet&)> applies, const QString& text,
                    NoticeIcon icon = NoticeIcon::Error);
// Asked under "询问"; No stops.
RowCheck askWhen(std::function<bool(Connection&, const RecordSet&)> applies, const QString& text);
// Refused with the message when it is not empty.
RowCheck refuseWithMessage(std::function<QString(Connection&, const RecordSet&)> message,
                           NoticeIcon icon = NoticeIcon::Error);
}  // namespace RowChecks

class ListEdit {
public:
    using Notify = std::function<void(NoticeIcon, const QString& caption, const QString& text)>;
    using Ask = std::function<bool(const QString& caption, const QString& text)>;

    // Sets the record set to write through, drop an untouched new row when it is
    // left, and run postChecks before every post. The record set must outlive this.
    ListEdit(Connection& conn, RecordSet& rs, Notify notify, Ask ask);

    Connection& conn() const { return *m_conn; }
    RecordSet& rs() const { return *m_rs; }

    // The field that identifies a row (refresh finds the row again by it).
    QString keyField;

    // Before every post, in this order. A refusal shows its text and ends the post
    // with Aborted; the row stays in edit or insert.
    std::vector<RowCheck> postChecks;

    // ---- deleting
    // Shown ("提示", information) when there is nothing to delete; empty: an empty
    // list does nothing.
    QString emptyListText;
    // Before the question, in this order (in-use checks and the like).
    std::vector<RowCheck> deleteChecks;
    QString deleteQuestion = QStringLiteral("确认要删除吗？");
    // "删除失败(" + text + ")" ("提示", error icon) when the deletion fails;
    // otherwise the failure goes on to the caller.
    bool reportDeleteFailure = false;

    // Runs the checks (shown through the callbacks); throws Aborted after a
    // refusal or a No.
    void runChecks(const std::vector<RowCheck>& checks) const;

    // Deletes the current row after the checks and the question. True when deleted.
    bool deleteCurrent();

    // Whether the form may close. With an edit or a new row that holds changes
    // it asks "数据已修改，是否保存？": Yes posts (a refused or failed post keeps
    // the form: Aborted or the error goes on), No drops the changes. An untouched
    // new row, or an edit without changes, is dropped without a question.
    bool closeQuery();

    // Reads the rows again and goes back to the row that has the current row's
    // key (the first row when it is gone).
    void refresh();

private:
    Connection* m_conn;
    RecordSet* m_rs;
    Notify m_notify;
    Ask m_ask;
};
