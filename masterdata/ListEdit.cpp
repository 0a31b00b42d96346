/*
 * Builds the row checks that list forms register, and carries out ListEdit's handling of one
 * record set. The constructor hooks runChecks into every post of that record set. runChecks goes
 * through a list of checks in order and stops at the first refusal, or at the first question
 * answered No, by throwing Aborted. deleteCurrent, closeQuery and refresh all act on the record
 * set's current row and report only through the notify and ask callbacks.
 */
#include "ListEdit.h"

#include "core/DbProc.h"

namespace RowChecks {

RowCheck emptyField(const QString& field, const QString& text, NoticeIcon icon)
{
    RowCheck c;
    // The field name is captured by value, so the check stays usable after the caller's string is
    // gone.
    c.applies = [field](Connection&, const RecordSet& rs) { return rs.asString(field).isEmpty(); };
    c.text = text;
    c.icon = icon;
    return c;
}

RowCheck codeTaken(const QString& table, const QString& field, const QString& text, NoticeIcon icon)
{
    RowCheck c;
    c.applies = [table, field](Connection& conn, const RecordSet& rs) {
        // The lookup runs only for a row in insert state. A row in edit is never looked up,
        // whatever its field now holds.
        return rs.state() == RecordSet::State::Insert && RecordExists(conn, table, field, rs.asString(field));
    };
    c.text = text;
    c.icon = icon;
    return c;
}

RowCheck refuseWhen(std::function<bool(Connection&, const RecordSet&)> applies, const QString& text,
                    NoticeIcon icon)
{
    RowCheck c;
    c.applies = std::move(applies);
    c.text = text;
    c.icon = icon;
    return c;
}

RowCheck askWhen(std::function<bool(Connection&, const RecordSet&)> applies, const QString& text)
{
    RowCheck c;
    c.kind = RowCheck::Kind::Ask;
    c.applies = std::move(applies);
    c.text = text;
    // Overrides the default caption "提示" that a refusal uses.
    c.caption = QStringLiteral("询问");
    return c;
}

RowCheck refuseWithMessage(std::function<QString(Connection&, const RecordSet&)> message, NoticeIcon icon)
{
    RowCheck c;
    // No applies is set. runChecks takes the message branch whenever message is set, so applies is
    // never called for this check.
    c.message = std::move(message);
    c.icon = icon;
    return c;
}

}  // namespace RowChecks

ListEdit::ListEdit(Connection& conn, RecordSet& rs, Notify notify, Ask ask)
    : m_conn(&conn), m_rs(&rs), m_notify(std::move(notify)), m_ask(std::move(ask))
{
    rs.setWriteThrough(true);
    rs.setDropUntouchedInsert(true);
    // Every post passes through runChecks first. An Aborted thrown there ends the post before
    // anything is written.
    rs.beforePost = [this](RecordSet&) { runChecks(postChecks); };
}

void ListEdit::runChecks(const std::vector<RowCheck>& checks) const
{
    for (const RowCheck& c : checks) {
        QString text = c.text;
        // A message check replaces c.text with the text it returns. An empty result means the
        // check passes, and applies is not consulted.
        if (c.message) {
            text = c.message(*m_conn, *m_rs);
            if (text.isEmpty()) {
                continue;
            }
        } else if (!c.applies(*m_conn, *m_rs)) {
            continue;
        }
        // A question answered Yes moves on to the next check. A refusal always shows its text and
        // then throws, so only the first refusal is ever shown.
        if (c.kind == RowCheck::Kind::Ask) {
            if (!m_ask(c.caption, text)) {
                throw Aborted();
            }
        } else {
            m_notify(c.icon, c.caption, text);
            throw Aborted();
        }
    }
}

bool ListEdit::deleteCurrent()
{
    RecordSet& rs = *m_rs;
    if (!rs.isActive()) {
        return false;
    }
    // This comes before the empty-list test, so a new row is simply cancelled. The result is still
    // false, because nothing stored was deleted.
    if (rs.state() == RecordSet::State::Insert) {
        rs.cancel();  // a row never stored goes without the checks
        return false;
    }
    if (rs.isEmpty()) {
        if (!emptyListText.isEmpty()) {
            m_notify(NoticeIcon::Information, QStringLiteral("提示"), emptyListText);
        }
        return false;
    }
    // The check has already shown its message, so the Aborted only needs to turn into false here.
    try {
        runChecks(deleteChecks);
    } catch (const Aborted&) {
        return false;
    }
    if (!m_ask(QStringLiteral("询问"), deleteQuestion)) {
        return false;
    }
    // Pending edits of the row are dropped before it is removed.
    if (rs.state() == RecordSet::State::Edit) {
        rs.cancel();
    }
    if (!reportDeleteFailure) {
        rs.remove();
        return true;
    }
    try {
        rs.remove();
    } catch (const std::exception& e) {
        m_notify(NoticeIcon::Error, QStringLiteral("提示"), QStringLiteral("删除失败(") + errorText(e) + QLatin1Char(')'));
        return false;
    }
    return true;
}

bool ListEdit::closeQuery()
{
    RecordSet& rs = *m_rs;
    // In browse state nothing is pending, so the form may close at once.
    if (!rs.isActive() || (rs.state() != RecordSet::State::Edit && rs.state() != RecordSet::State::Insert)) {
        return true;
    }
    if (!rs.modified()) {
        rs.cancel();
        return true;
    }
    if (m_ask(QStringLiteral("询问"), QStringLiteral("数据已修改，是否保存？"))) {
        // A refused or failed post throws out of closeQuery, so true is returned only when the
        // post succeeded.
        rs.post();
    } else {
        rs.cancel();
    }
    return true;
}

void ListEdit::refresh()
{
    RecordSet& rs = *m_rs;
    // The key is read before requery. An inactive or empty set gives a null QVariant, so no locate
    // is tried.
    const QVariant key = rs.isActive() && !rs.isEmpty() ? rs.value(keyField) : QVariant();
    rs.requery();
    if (!key.isNull()) {
        rs.locate(keyField, key);
    }
}
