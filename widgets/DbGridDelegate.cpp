/*
 * Builds, fills and commits the in-cell editors of a DbGrid and styles how its cells are drawn.
 * createEditor picks a widget from the column's editor kind and remembers it in m_editor.
 * setEditorData loads the cell's EditRole value into it. setModelData turns the text or choice
 * back into a value and hands it to the model, raising the grid's m_commitFailed when a row move,
 * a limit check, a conversion or the model's setData fails. paint and initStyleOption narrow
 * partly shown cells and apply column and onDrawCell colours. eventFilter sends the edit-button
 * shortcut and a bare Enter to the grid before Qt's own handling.
 */
#include "DbGridDelegate.h"

#include "DbGrid.h"
#include "PickEdit.h"
#include "Prompter.h"
#include "ShopApplication.h"
#include "core/DateTimeText.h"
#include "core/MyFun.h"
#include "core/ValueTypes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using dbgrid::isDateFormat;

// The grid is the Qt parent, so the delegate is destroyed with it and m_grid stays valid for the
// delegate's whole life.
DbGridDelegate::DbGridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget* DbGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const DbGridColumn& col = m_grid->column(index.column());
    QWidget* ed = nullptr;
    switch (col.editor()) {
        case EditorKind::Number: {
            auto* le = new QLineEdit(parent);
            // With no numberKind the pattern allows an optional sign, digits and at most one
            // point; it also matches an empty entry, so the field can be cleared.
            QString pattern = col.numberKind() ? numberInputPattern(*col.numberKind())
                                               : QStringLiteral("^[-+]?[0-9]*\\.?[0-9]*$");
            // A whole-number field takes no point: nothing typed is cut off.
            const RecordSet* rs = m_grid->dataSet();
            // The check applies only when the grid has a record set holding the column's field;
            // otherwise the kind-based or generic pattern stays.
            if (rs != nullptr && rs->fieldIndex(col.fieldName()) >= 0 &&
                isWholeNumberType(rs->fieldType(col.fieldName()))) {
                // Replaces any numberKind pattern: "-12" can still be typed, but "12.5" and "+12"
                // no longer can.
                pattern = QStringLiteral("^-?[0-9]*$");
            }
            // The validator is parented to the line edit, so it is deleted with the editor.
            le->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), le));
            // Right alignment matches how the model aligns numeric cells that have no alignment of
            // their own.
            le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ed = le;
            break;
        }
        case EditorKind::Date: {
            auto* de = new QDateEdit(parent);
            de->setCalendarPopup(true);
            // A column format that isDateFormat accepts is reused, so the editor reads like the
            // cell; any other format falls back to year-month-day order.
            de->setDisplayFormat(isDateFormat(col.displayFormat()) ? col.displayFormat()
                                                                   : QStringLiteral("yyyy-MM-dd"));
            ed = de;
            break;
        }
        case EditorKind::Combo: {
            auto* cb = new QComboBox(parent);
            // Items follow pickList order. setEditorData and setModelData map positions through
            // keyList when it is set, so the two lists must line up index by index.
            cb->addItems(col.pickList());
            ed = cb;
            break;
        }
        case EditorKind::Pick: {
            auto* pe = new PickEdit(parent);
            pe->setDirectInput(col.directInput);
            DbGrid* grid = m_grid;
            // The lambda captures the grid pointer rather than the delegate, so the picker's
            // button goes straight to the grid's edit-button handling.
            pe->onPick = [grid] { grid->clickEditButton(); };
            ed = pe;
            break;
        }
        case EditorKind::Text:
        default:
            ed = new QLineEdit(parent);
            break;
    }
    // The length cap applies only to Text and Pick editors; a Number editor is also a QLineEdit
    // but is limited by its validator instead. A Pick editor gets the cap only when PickEdit casts
    // to QLineEdit.
    if (auto* le = qobject_cast<QLineEdit*>(ed);
        le != nullptr && col.maxLength > 0 &&
        (col.editor() == EditorKind::Text || col.editor() == EditorKind::Pick)) {
        le->setMaxLength(col.maxLength);
    }
    // m_editor is a QPointer, so it becomes null by itself if the editor is deleted without going
    // through destroyEditor.
    m_editor = ed;
    Q_UNUSED(option);
    return ed;
}

void DbGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The pointer is cleared only when the editor being destroyed is the remembered one, so a
    // newer editor created before an older one goes away stays tracked.
    if (m_editor == editor) {
        m_editor = nullptr;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void DbGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const DbGridColumn& col = m_grid->column(index.column());
    const QVariant v = index.data(Qt::EditRole);
    if (auto* de = qobject_cast<QDateEdit*>(editor)) {
        const QDate d = DateTimeText::toDate(v);
        // When toDate gives no valid date, the editor opens on today instead of on an invalid
        // date.
        de->setDate(d.isValid() ? d : QDate::currentDate());
    } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        const QString s = v.isNull() ? QString() : v.toString();
        // The stored value is matched against keyList when there is one, else against the shown
        // pickList. A value found in neither gives index -1, which leaves the combo with no
        // selection.
        const QStringList& keys = col.keyList().isEmpty() ? col.pickList() : col.keyList();
        cb->setCurrentIndex(static_cast<int>(keys.indexOf(s)));
    } else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
        if (v.isNull()) {
            le->clear();
        } else if (v.typeId() == QMetaType::Double) {
            // Doubles are formatted by FormatFloatText with an empty format rather than by
            // QVariant's own conversion.
            le->setText(FormatFloatText(v.toDouble(), QString()));
        } else {
            le->setText(v.toString());
        }
    }
}

void DbGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const DbGridColumn& col = m_grid->column(index.column());
    QVariant v;
    // Any std::exception raised while building the value is reported through the grid and marks
    // the commit failed; nothing reaches the model.
    try {
        if (auto* de = qobject_cast<QDateEdit*>(editor)) {
            // The date changes; the stored time of day stays.
            const QDateTime old = DateTimeText::toDateTime(index.data(Qt::EditRole));
            // Example: a stored 14:30 stays 14:30 after the day is changed, while a cell with no
            // readable date-time gets 00:00.
            const QTime t = old.isValid() ? old.time() : QTime(0, 0);
            v = DateTimeText::fromDateTime(QDateTime(de->date(), t));
        } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
            const int i = cb->currentIndex();
            // With no selection nothing is written and m_commitFailed is left alone, so the cell
            // keeps its value.
            if (i < 0) {
                return;
            }
            // The chosen position is mapped to what the field stores: with keyList set, position 2
            // writes keyList[2]. value() gives an empty string past the end of the list.
            v = col.keyList().isEmpty() ? col.pickList().value(i) : col.keyList().value(i);
        } else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
            const QString text = le->text();
            // A column with an onSetText hook, except a Number editor, takes the text itself
            // instead of the model. Unchanged text does nothing; otherwise the record set is first
            // moved to the edited row and the hook gets the raw text. Every path in this branch
            // returns before model->setData.
            if (col.onSetText && col.editor() != EditorKind::Number) {
                const QVariant shown = index.data(Qt::EditRole);
                if (text == (shown.isNull() ? QString() : shown.toString())) {
                    return;
                }
                // If the record set cannot be moved to this row, the commit is marked failed and
                // the hook is never called, so it cannot write into another record.
                if (!m_grid->moveDataSetTo(index.row())) {
                    m_grid->m_commitFailed = true;
                    return;
                }
                col.onSetText(text);
                return;
            }
            if (col.editor() == EditorKind::Number) {
                // Whitespace-only input counts as empty: it skips the limit check and is stored as
                // a null value.
                const bool empty = text.trimmed().isEmpty();
                double typed = 0;
                if (!empty) {
                    typed = typedNumber(text);
                }
                // Held to its limits on the typed number, before an integer field could cut it.
                const QString refusal =
                    col.numberKind() && !empty
                        ? numberLimitError(*col.numberKind(), typed, lowerTitle(col.title()))
                        : QString();
                // A limit refusal is shown to the user as an information message rather than
                // passed to reportError, and it stops the commit.
                if (!refusal.isEmpty()) {
                    prompter().message(MsgIcon::Information, QStringLiteral("提示"), refusal);
                    m_grid->m_commitFailed = true;
                    return;
                }
                if (empty) {
                    v = QVariant();
                } else if (isWholeNumberType(m_grid->dataSet()->fieldType(col.fieldName()))) {
                    try {
                        v = static_cast<qlonglong>(SafeStrToInt(text));
                    } catch (const ConvertError&) {
                        throw Refused(notANumber(text));
                    }
                } else {
                    v = typed;
                }
            } else {
                // Text and Pick editors without a hook store the text as typed, an empty string
                // included.
                v = text;
            }
        }
    } catch (const std::exception& e) {
        m_grid->reportError(e);
        m_grid->m_commitFailed = true;
        return;
    }
    // A false from the model's setData also marks the commit failed.
    if (!model->setData(index, v, Qt::EditRole)) {
        m_grid->m_commitFailed = true;
    }
}

void DbGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex&) const
{
    // The editor covers the whole cell rectangle, not the narrower shown span that paint uses.
    editor->setGeometry(option.rect);
}

void DbGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    // A cell cut by the viewport's edge is laid out in the part that shows,
    // so its figure ends in "…" there: cut anywhere else, "153.00" would
    // read as "15" or "3.00".
    const auto [left, width] = m_grid->shownSpan(index.column());
    // The option is used unchanged when the grid reports no shown span (width 0 or less) or the
    // span equals the full cell. Example: a cell at left -40 and width 100 with a shown span of
    // (0, 60) is painted into 0..60, so the elision falls inside the view.
    if (width <= 0 || (left == option.rect.left() && width == option.rect.width())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem shown(option);
    shown.rect.setLeft(left);
    shown.rect.setWidth(width);
    QStyledItemDelegate::paint(painter, shown, index);
}

void DbGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A value wider than its cell ends in "…" rather than being cut anywhere.
    option->textElideMode = Qt::ElideRight;
    // Indexes beyond the grid's columns keep the default style, with only the elision mode set.
    if (index.column() >= m_grid->columnCount()) {
        return;
    }
    const DbGridColumn& col = m_grid->column(index.column());
    CellStyle st;
    st.selected = option->state.testFlag(QStyle::State_Selected);
    // Column colours apply only to unselected cells, so the selection highlight stays visible.
    // onDrawCell still sees st.selected and may set colours either way.
    if (!st.selected) {
        st.font = col.fontColor;
        st.background = col.color;
    }
    if (m_grid->onDrawCell) {
        m_grid->onDrawCell(index.row(), col, st);
    }
    if (st.font.isValid()) {
        // A font colour on a selected cell, which only onDrawCell can set, goes into
        // HighlightedText so that it shows on the highlight.
        option->palette.setColor(st.selected ? QPalette::HighlightedText : QPalette::Text, st.font);
    }
    // A background never replaces the selection highlight, even one set by onDrawCell.
    if (st.background.isValid() && !st.selected) {
        option->backgroundBrush = st.background;
    }
}

bool DbGridDelegate::eventFilter(QObject* obj, QEvent* ev)
{
    // A picker opened by the Enter hook takes the focus: the typed text must
    // not be stored behind the hook's back.
    if (ev->type() == QEvent::FocusOut && m_grid->m_inEditorEnter) {
        return false;
    }
    auto* editor = qobject_cast<QWidget*>(obj);
    if (editor != nullptr && ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        // The shortcut is looked up on the grid's current column, not on the index the editor was
        // created for.
        const int col = m_grid->currentColumn();
        if (col >= 0) {
            const DbGridColumn& c = m_grid->column(col);
            // Only a column with an onEditButton handler and a non-empty shortcut reacts. The
            // whole key combination, modifiers included, must equal the shortcut, and the key is
            // then consumed.
            if (c.onEditButton && !c.editButtonShortcut.isEmpty() &&
                QKeySequence(ke->keyCombination()) == c.editButtonShortcut) {
                m_grid->clickEditButton();
                return true;
            }
        }
        // Only a bare Return or Enter goes to editorEnter. When it returns true the key is
        // consumed; otherwise the base filter commits and closes as usual.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            ke->modifiers() == Qt::NoModifier) {
            if (m_grid->editorEnter(editor)) {
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(obj, ev);
}
