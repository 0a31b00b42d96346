#include "DbGrid.h"

#include "GridFind.h"

#include "PickEdit.h"
#include "Prompter.h"
#include "ShopApplication.h"
#include "core/DateTimeText.h"
#include "core/MyFun.h"
#include "core/ValueTypes.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <cmath>
#include <utility>

// ---------------------------------------------------------------- formatting

namespace {

// Room a footer cell leaves on each side of its text, and what the style keeps
// free on each side of a cell's text (a little more, so a tooltip is never missing).
constexpr int kFooterPad = 3;
constexpr int kCellPad = 4;

// A number to add into a footer sum: text that is no number counts as 0.
double sumValue(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) {
        return 0.0;
    }
    if (isNumberValue(v)) {
        return v.toDouble();
    }
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

// A format made of date and time letters ("yyyy-MM-dd") rather than digits.
bool isDateFormat(const QString& f)
{
    return f.contains(QLatin1Char('y')) || f.contains(QLatin1Char('d')) || f.contains(QLatin1Char('M')) ||
           f.contains(QLatin1Char('H'));
}

// Number of decimals a numeric display format asks for ("0.00" -> 2, "0" -> 0).
int formatDecimals(const QString& f)
{
    const qsizetype dot = f.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        return 0;
    }
    int n = 0;
    for (qsizetype i = dot + 1; i < f.size(); ++i) {
        if (f[i] == QLatin1Char('0') || f[i] == QLatin1Char('#')) {
            ++n;
        } else {
            break;
        }
    }
    return n;
}

// The part of a column's cells the viewport shows, as a left edge and a width;
// a grid that is not on screen shows its columns whole.
std::pair<int, int> shownSpan(const DbGrid* grid, int col)
{
    const int width = grid->columnWidth(col);
    const int left = grid->horizontalHeader()->sectionViewportPosition(col);
    if (!grid->isVisible()) {
        return {left, width};
    }
    const int from = qMax(left, 0);
    const int to = qMin(left + width, grid->viewport()->width());
    return {from, qMax(0, to - from)};
}

}  // namespace

bool isNumberValue(const QVariant& v)
{
    return isNumberType(v.typeId());
}

QString upperTitle(const QString& title)
{
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : title.left(bar);
}

QString lowerTitle(const QString& title)
{
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    return bar < 0 ? title : title.mid(bar + 1);
}

QString notANumber(const QString& text)
{
    return QStringLiteral("“%1”不是有效的数字").arg(text.trimmed());
}

// The number typed into a number cell; a text that is no number is refused in
// words the user reads, and "-0" is taken as 0 (it would show with its sign).
double typedNumber(const QString& text)
{
    double d = 0;
    try {
        d = SafeStrToFloat(text);
    } catch (const ConvertError&) {
        throw Refused(notANumber(text));
    }
    return d == 0 ? 0.0 : d;
}

QString FormatFloatText(double value, const QString& format)
{
    if (format.isEmpty()) {
        if (std::isfinite(value) && std::floor(value) == value && std::abs(value) < 1e15) {
            return QString::number(static_cast<qint64>(value));
        }
        return QString::number(value, 'g', 15);
    }
    return FloatToFixed(value, formatDecimals(format));
}

// ---------------------------------------------------------------- column

void DbGridColumn::changed(bool layout)
{
    if (m_grid != nullptr) {
        m_grid->columnChanged(m_index, layout);
    }
}

void DbGridColumn::setFieldName(const QString& field)
{
    m_field = field;
    if (m_grid != nullptr) {
        m_grid->probeFields();
        m_grid->recalcFooters();
    }
    changed();
}

void DbGridColumn::setTitle(const QString& title)
{
    m_title = title;
    changed(true);
}

void DbGridColumn::setTitleAlignment(Qt::Alignment a)
{
    m_titleAlign = a;
    changed();  // only the title is drawn again; widths and order stay
}

int DbGridColumn::width() const
{
    return m_width;
}

void DbGridColumn::setWidth(int w)
{
    m_width = w;
    changed(true);
}

void DbGridColumn::setAlignment(Qt::Alignment a)
{
    m_align = a;
    m_alignSet = true;
    changed();
}

void DbGridColumn::setDisplayFormat(const QString& f)
{
    m_format = f;
    if (m_grid != nullptr) {
        m_grid->recalcFooters();
    }
    changed();
}

void DbGridColumn::setReadOnly(bool ro)
{
    m_readOnly = ro;
    changed();
}

void DbGridColumn::setVisible(bool v)
{
    m_visible = v;
    changed(true);
}

void DbGridColumn::setEditor(EditorKind k)
{
    m_editor = k;
    changed();
}

void DbGridColumn::setNumberKind(NumberKind kind)
{
    m_numberKind = kind;
    m_editor = EditorKind::Number;
    changed();
}

void DbGridColumn::setPickList(const QStringList& items, const QStringList& keys)
{
    m_items = items;
    m_keys = keys;
    m_editor = EditorKind::Combo;
    changed();
}

void DbGridColumn::setFooter(FooterKind kind, const QString& textOrFormat)
{
    m_footerKind = kind;
    if (kind == FooterKind::Text) {
        m_footerText = textOrFormat;
    } else if (kind == FooterKind::Sum) {
        m_footerFormat = textOrFormat;
    }
    if (m_grid != nullptr) {
        m_grid->recalcFooters();
    }
}

void DbGridColumn::setFooterFormat(const QString& f)
{
    m_footerFormat = f;
    if (m_grid != nullptr) {
        m_grid->recalcFooters();
    }
}

// ---------------------------------------------------------------- header

// Draws titles holding "|" on two levels, the upper part shared by neighbours.
class DbGridHeader : public QHeaderView {
public:
    explicit DbGridHeader(DbGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

    bool twoLevels() const
    {
        for (int i = 0; i < m_grid->columnCount(); ++i) {
            if (m_grid->column(i).visible() && m_grid->column(i).title().contains(QLatin1Char('|'))) {
                return true;
            }
        }
        return false;
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        const int line = fontMetrics().height() + 8;
        s.setHeight(twoLevels() ? 2 * line : line);
        return s;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        if (logical < 0 || logical >= m_grid->columnCount()) {
            return;
        }
        const DbGridColumn& col = m_grid->column(logical);
        const QString upper = upperTitle(col.title());
        QString lower = lowerTitle(col.title());
        if (m_grid->sortColumn() == logical) {
            lower += m_grid->sortDescending() ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
        }
        if (!twoLevels() || upper.isEmpty()) {
            drawCell(painter, rect, rect, lower, col.titleAlignment(), &col);
            return;
        }
        const int half = rect.height() / 2;
        // The shared upper band runs over the neighbours with the same upper part.
        int first = logical;
        int last = logical;
        auto sameUpper = [&](int i) {
            return i >= 0 && i < m_grid->columnCount() && !isSectionHidden(i) &&
                   upperTitle(m_grid->column(i).title()) == upper;
        };
        for (int v = visualIndex(logical) - 1; v >= 0; --v) {
            const int i = logicalIndex(v);
            if (isSectionHidden(i)) {
                continue;
            }
            if (!sameUpper(i)) {
                break;
            }
            first = i;
        }
        for (int v = visualIndex(logical) + 1; v < count(); ++v) {
            const int i = logicalIndex(v);
            if (isSectionHidden(i)) {
                continue;
            }
            if (!sameUpper(i)) {
                break;
            }
            last = i;
        }
        const int x0 = sectionViewportPosition(first);
        const int x1 = sectionViewportPosition(last) + sectionSize(last);
        const QRect band(x0, rect.top(), x1 - x0, half);
        drawCell(painter, band, QRect(rect.left(), rect.top(), rect.width(), half), upper, Qt::AlignCenter);
        const QRect low(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
        drawCell(painter, low, low, lower, col.titleAlignment(), &col);
    }

private:
    // Draws a header cell over `area`, painting only inside `clip`.
    void drawCell(QPainter* painter, const QRect& area, const QRect& clip, const QString& text,
                  Qt::Alignment align, const DbGridColumn* col = nullptr) const
    {
        painter->save();
        painter->setClipRect(clip);
        if (col != nullptr && col->bold) {
            QFont f = painter->font();
            f.setBold(true);
            painter->setFont(f);
        }
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = area;
        opt.section = 0;
        opt.text = text;
        opt.textAlignment = align;
        opt.position = QStyleOptionHeader::Middle;
        opt.state |= QStyle::State_Raised;
        if (isEnabled()) {
            opt.state |= QStyle::State_Enabled;
        }
        if (col != nullptr && col->titleColor.isValid()) {
            opt.palette.setColor(QPalette::ButtonText, col->titleColor);
        }
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    }

    DbGrid* m_grid;
};

// ---------------------------------------------------------------- footer

class DbGridFooter : public QWidget {
public:
    explicit DbGridFooter(DbGrid* grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("footer"));
        setAutoFillBackground(true);
    }

    int rowHeight() const
    {
        const int h = fontMetrics().height() + 6;
        return m_grid->rowHeight() > 0 ? qMax(h, m_grid->rowHeight()) : h;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const QHeaderView* hh = m_grid->horizontalHeader();
        const QColor line = palette().color(QPalette::Mid);
        for (int i = 0; i < m_grid->columnCount(); ++i) {
            if (hh->isSectionHidden(i)) {
                continue;
            }
            const QRect cell(hh->sectionViewportPosition(i), 0, hh->sectionSize(i), height());
            if (cell.right() < 0 || cell.left() > width()) {
                continue;
            }
            p.setPen(line);
            p.drawLine(cell.topRight(), cell.bottomRight());
            const auto [shownLeft, shownWidth] = shownSpan(m_grid, i);
            const QRect shown(shownLeft, 0, shownWidth, height());
            const DbGridColumn& col = m_grid->column(i);
            Qt::Alignment align = col.alignment();
            if (!col.hasAlignment() &&
                (col.footerKind() == FooterKind::Sum || col.footerKind() == FooterKind::Count)) {
                align = Qt::AlignRight | Qt::AlignVCenter;
            }
            p.setPen(palette().color(QPalette::ButtonText));
            QString text;
            try {
                // A number that does not fit is never cut silently: it ends in "…".
                text = m_grid->footerShownText(i);
            } catch (const std::exception&) {
                // Painting must not throw; whoever reads the total sees the error.
            }
            p.drawText(shown.adjusted(kFooterPad, 0, -kFooterPad, 0), static_cast<int>(align | Qt::AlignVCenter),
                       text);
        }
        p.setPen(line);
        p.drawLine(0, 0, width(), 0);
    }

    bool event(QEvent* ev) override
    {
        if (ev->type() == QEvent::ToolTip) {
            auto* he = static_cast<QHelpEvent*>(ev);
            const int col = m_grid->horizontalHeader()->logicalIndexAt(he->pos().x());
            QString tip;
            try {
                tip = m_grid->footerToolTip(col);
            } catch (const std::exception&) {
            }
            if (tip.isEmpty()) {
                QToolTip::hideText();
                ev->ignore();
            } else {
                QToolTip::showText(he->globalPos(), tip, this);
            }
            return true;
        }
        return QWidget::event(ev);
    }

private:
    DbGrid* m_grid;
};

// ---------------------------------------------------------------- delegate

class DbGridDelegate : public QStyledItemDelegate {
public:
    explicit DbGridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* currentEditor() const { return m_editor.data(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const DbGridColumn& col = m_grid->column(index.column());
        QWidget* ed = nullptr;
        switch (col.editor()) {
            case EditorKind::Number: {
                auto* le = new QLineEdit(parent);
                QString pattern = col.numberKind() ? numberInputPattern(*col.numberKind())
                                                   : QStringLiteral("^[-+]?[0-9]*\\.?[0-9]*$");
                // A whole-number field takes no point: nothing typed is cut off.
                const RecordSet* rs = m_grid->dataSet();
                if (rs != nullptr && rs->fieldIndex(col.fieldName()) >= 0 &&
                    isWholeNumberType(rs->fieldType(col.fieldName()))) {
                    pattern = QStringLiteral("^-?[0-9]*$");
                }
                le->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), le));
                le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                ed = le;
                break;
            }
            case EditorKind::Date: {
                auto* de = new QDateEdit(parent);
                de->setCalendarPopup(true);
                de->setDisplayFormat(isDateFormat(col.displayFormat()) ? col.displayFormat()
                                                                       : QStringLiteral("yyyy-MM-dd"));
                ed = de;
                break;
            }
            case EditorKind::Combo: {
                auto* cb = new QComboBox(parent);
                cb->addItems(col.pickList());
                ed = cb;
                break;
            }
            case EditorKind::Pick: {
                auto* pe = new PickEdit(parent);
                pe->setDirectInput(col.directInput);
                DbGrid* grid = m_grid;
                pe->onPick = [grid] { grid->clickEditButton(); };
                ed = pe;
                break;
            }
            case EditorKind::Text:
            default:
                ed = new QLineEdit(parent);
                break;
        }
        m_editor = ed;
        Q_UNUSED(option);
        return ed;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (m_editor == editor) {
            m_editor = nullptr;
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const DbGridColumn& col = m_grid->column(index.column());
        const QVariant v = index.data(Qt::EditRole);
        if (auto* de = qobject_cast<QDateEdit*>(editor)) {
            const QDate d = DateTimeText::toDate(v);
            de->setDate(d.isValid() ? d : QDate::currentDate());
        } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
            const QString s = v.isNull() ? QString() : v.toString();
            const QStringList& keys = col.keyList().isEmpty() ? col.pickList() : col.keyList();
            cb->setCurrentIndex(static_cast<int>(keys.indexOf(s)));
        } else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
            if (v.isNull()) {
                le->clear();
            } else if (v.typeId() == QMetaType::Double) {
                le->setText(FormatFloatText(v.toDouble(), QString()));
            } else {
                le->setText(v.toString());
            }
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const DbGridColumn& col = m_grid->column(index.column());
        QVariant v;
        try {
            if (auto* de = qobject_cast<QDateEdit*>(editor)) {
                // The date changes; the stored time of day stays.
                const QDateTime old = DateTimeText::toDateTime(index.data(Qt::EditRole));
                const QTime t = old.isValid() ? old.time() : QTime(0, 0);
                v = DateTimeText::fromDateTime(QDateTime(de->date(), t));
            } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
                const int i = cb->currentIndex();
                if (i < 0) {
                    return;
                }
                v = col.keyList().isEmpty() ? col.pickList().value(i) : col.keyList().value(i);
            } else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
                const QString text = le->text();
                if (col.onSetText && col.editor() != EditorKind::Number) {
                    const QVariant shown = index.data(Qt::EditRole);
                    if (text == (shown.isNull() ? QString() : shown.toString())) {
                        return;
                    }
                    if (!m_grid->moveDataSetTo(index.row())) {
                        m_grid->m_commitFailed = true;
                        return;
                    }
                    col.onSetText(text);
                    return;
                }
                if (col.editor() == EditorKind::Number) {
                    const bool empty = text.trimmed().isEmpty();
                    double typed = 0;
                    if (!empty) {
                        typed = typedNumber(text);
                    }
                    // Held to its limits on the typed number, before an integer field could cut it.
                    const QString refusal = col.numberKind() && !empty
                                                ? numberLimitError(*col.numberKind(), typed, lowerTitle(col.title()))
                                                : QString();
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
                    v = text;
                }
            }
        } catch (const std::exception& e) {
            m_grid->reportError(e);
            m_grid->m_commitFailed = true;
            return;
        }
        if (!model->setData(index, v, Qt::EditRole)) {
            m_grid->m_commitFailed = true;
        }
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A cell cut by the viewport's edge is laid out in the part that shows,
        // so its figure ends in "…" there: cut anywhere else, "153.00" would
        // read as "15" or "3.00".
        const auto [left, width] = shownSpan(m_grid, index.column());
        if (width <= 0 || (left == option.rect.left() && width == option.rect.width())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem shown(option);
        shown.rect.setLeft(left);
        shown.rect.setWidth(width);
        QStyledItemDelegate::paint(painter, shown, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A value wider than its cell ends in "…" rather than being cut anywhere.
        option->textElideMode = Qt::ElideRight;
        if (index.column() >= m_grid->columnCount()) {
            return;
        }
        const DbGridColumn& col = m_grid->column(index.column());
        CellStyle st;
        st.selected = option->state.testFlag(QStyle::State_Selected);
        if (!st.selected) {
            st.font = col.fontColor;
            st.background = col.color;
        }
        if (m_grid->onDrawCell) {
            m_grid->onDrawCell(index.row(), col, st);
        }
        if (st.font.isValid()) {
            option->palette.setColor(st.selected ? QPalette::HighlightedText : QPalette::Text, st.font);
        }
        if (st.background.isValid() && !st.selected) {
            option->backgroundBrush = st.background;
        }
    }

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        // A picker opened by the Enter hook takes the focus: the typed text must
        // not be stored behind the hook's back.
        if (ev->type() == QEvent::FocusOut && m_grid->m_inEditorEnter) {
            return false;
        }
        auto* editor = qobject_cast<QWidget*>(obj);
        if (editor != nullptr && ev->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            const int col = m_grid->currentColumn();
            if (col >= 0) {
                const DbGridColumn& c = m_grid->column(col);
                if (c.onEditButton && !c.editButtonShortcut.isEmpty() &&
                    QKeySequence(ke->keyCombination()) == c.editButtonShortcut) {
                    m_grid->clickEditButton();
                    return true;
                }
            }
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
                ke->modifiers() == Qt::NoModifier) {
                if (m_grid->editorEnter(editor)) {
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(obj, ev);
    }

private:
    DbGrid* m_grid;
    mutable QPointer<QWidget> m_editor;
};

// ---------------------------------------------------------------- model

DbGridModel::DbGridModel(DbGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int DbGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DbGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_grid->columnCount()) {
        return QVariant();
    }
    // Painting must not throw: a value that cannot be had shows as empty.
    try {
        return cellData(index, role);
    } catch (const std::exception&) {
        return QVariant();
    }
}

QVariant DbGridModel::cellData(const QModelIndex& index, int role) const
{
    switch (role) {
        case Qt::DisplayRole:
            return m_grid->cellText(index.row(), index.column());
        case Qt::EditRole:
            return m_grid->cellValue(index.row(), index.column());
        case Qt::FontRole: {
            if (!m_grid->column(index.column()).bold) {
                return QVariant();
            }
            QFont f = m_grid->font();
            f.setBold(true);
            return f;
        }
        case Qt::ToolTipRole: {
            // A value too wide for its cell is drawn with "…"; the tooltip shows it whole.
            const QString text = m_grid->cellText(index.row(), index.column());
            const int room = shownSpan(m_grid, index.column()).second - 2 * kCellPad;
            if (!text.isEmpty() && m_grid->fontMetrics().horizontalAdvance(text) > room) {
                return text;
            }
            const QString& hint = m_grid->column(index.column()).hint;
            return hint.isEmpty() ? QVariant() : QVariant(hint);
        }
        case Qt::TextAlignmentRole: {
            const DbGridColumn& col = m_grid->column(index.column());
            if (col.hasAlignment()) {
                return QVariant::fromValue(col.alignment() | Qt::AlignVCenter);
            }
            const QVariant v = m_grid->cellValue(index.row(), index.column());
            return QVariant::fromValue(isNumberValue(v) ? (Qt::AlignRight | Qt::AlignVCenter)
                                                        : (Qt::AlignLeft | Qt::AlignVCenter));
        }
        default:
            return QVariant();
    }
}

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || m_rs == nullptr || !m_rs->isActive() ||
        !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const DbGridColumn& col = m_grid->column(index.column());
    try {
        // An editor of another row handing back what it showed (it lost the focus
        // because the record set moved on) must not move the record set back: that
        // would post, or drop, the row the user has just gone to.
        const QVariant old = m_rs->valueAt(index.row(), col.fieldName());
        const bool bothEmpty =
            (old.isNull() || old.toString().isEmpty()) &&
            (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()));
        bool same = bothEmpty;
        if (!same && !old.isNull() && !value.isNull()) {
            if (isNumberValue(old) && isNumberValue(value)) {
                same = old.toDouble() == value.toDouble();
            } else {
                same = old.toString() == value.toString() && old.typeId() == value.typeId();
            }
        }
        if (same) {
            return true;  // nothing typed: the row stays as it was
        }
        if (m_rs->recNo() != index.row() && !m_grid->moveDataSetTo(index.row())) {
            return false;
        }
        if (m_rs->state() == RecordSet::State::Browse) {
            m_rs->edit();
        }
        m_rs->setValue(col.fieldName(), value);
    } catch (const std::exception& e) {
        m_grid->reportError(e);
        return false;
    }
    return true;
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() < m_grid->columnCount()) {
        const DbGridColumn& col = m_grid->column(index.column());
        // Only stored fields take typing; calculated ones are shown.
        if (!m_grid->readOnly() && !col.readOnly() && m_rs != nullptr && m_rs->isActive() &&
            m_rs->fieldIndex(col.fieldName()) >= 0) {
            f |= Qt::ItemIsEditable;
        }
    }
    return f;
}

QVariant DbGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_grid->columnCount()) {
        return m_grid->column(section).title();
    }
    return QVariant();
}

void DbGridModel::attach(RecordSet* rs)
{
    for (const auto& c : m_conns) {
        disconnect(c);
    }
    m_conns.clear();
    m_rs = rs;
    if (rs != nullptr) {
        m_conns.push_back(connect(rs, &RecordSet::reset, this, [this] {
            if (!m_grid->updating()) {
                resetAll();
            }
        }));
        m_conns.push_back(connect(rs, &RecordSet::rowInserted, this, [this](int row) {
            if (!m_grid->updating()) {
                onRowInserted(row);
            }
        }));
        m_conns.push_back(connect(rs, &RecordSet::rowRemoved, this, [this](int row) {
            if (!m_grid->updating()) {
                onRowRemoved(row);
            }
        }));
        m_conns.push_back(connect(rs, &RecordSet::rowChanged, this, [this](int row) {
            if (!m_grid->updating()) {
                onRowChanged(row);
            }
        }));
        m_conns.push_back(connect(rs, &RecordSet::currentRowChanged, m_grid,
                                  [this](int row) { m_grid->syncFromDataSet(row); }));
        m_conns.push_back(connect(rs, &QObject::destroyed, this, [this] {
            m_rs = nullptr;
            resetAll();
        }));
    }
    resetAll();
}

void DbGridModel::resetAll()
{
    beginResetModel();
    m_rows = (m_rs != nullptr && m_rs->isActive()) ? m_rs->recordCount() : 0;
    m_cols = m_grid->columnCount();
    endResetModel();
    m_grid->probeFields();
    m_grid->recalcFooters();
    m_grid->applyColumnLayout();
    if (m_rs != nullptr && m_rs->isActive()) {
        m_grid->syncFromDataSet(m_rs->recNo());
    }
}

void DbGridModel::release()
{
    for (const auto& c : m_conns) {
        disconnect(c);
    }
    m_conns.clear();
    beginResetModel();
    m_rs = nullptr;
    m_rows = 0;
    m_cols = 0;
    endResetModel();
}

void DbGridModel::columnsChanged()
{
    resetAll();
}

void DbGridModel::columnAppended()
{
    const int n = m_grid->columnCount();
    beginInsertColumns(QModelIndex(), m_cols, n - 1);
    m_cols = n;
    endInsertColumns();
    m_grid->probeFields();
    m_grid->recalcFooters();
    m_grid->applyColumn(n - 1);
    // The first column gives the current row a cell to stand on.
    if (m_rs != nullptr && m_rs->isActive() && !m_grid->currentIndex().isValid()) {
        m_grid->syncFromDataSet(m_rs->recNo());
    }
}

void DbGridModel::columnChanged(int col)
{
    if (m_rows > 0 && col < m_cols) {
        Q_EMIT dataChanged(index(0, col), index(m_rows - 1, col));
    }
    Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
}

void DbGridModel::onRowInserted(int row)
{
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    endInsertRows();
    m_grid->recalcFooters();
}

void DbGridModel::onRowRemoved(int row)
{
    if (row < 0 || row >= m_rows) {
        resetAll();
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
    m_grid->recalcFooters();
}

void DbGridModel::onRowChanged(int row)
{
    if (row >= 0 && row < m_rows && m_cols > 0) {
        Q_EMIT dataChanged(index(row, 0), index(row, m_cols - 1));
    }
    m_grid->recalcFooters();
}

// ---------------------------------------------------------------- grid

DbGrid::DbGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("grid"));
    m_footer = new DbGridFooter(this);
    m_footer->hide();
    m_delegate = new DbGridDelegate(this);
    m_model = new DbGridModel(this);
    setHorizontalHeader(new DbGridHeader(this));
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical >= 0 && logical < columnCount()) {
            m_columns[logical]->m_width = size;
        }
        m_footer->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (logical >= 0 && logical < columnCount() && column(logical).titleButton) {
            sortByColumn(logical);
        }
    });
    updateEditTriggers();
}

DbGrid::~DbGrid()
{
    // The view must stop asking for cells before the columns go: the model
    // empties itself, which is much cheaper than taking it off the view.
    m_closing = true;
    m_model->release();
}

QWidget* DbGrid::footerWidget() const
{
    return m_footer;
}

void DbGrid::setDataSet(RecordSet* rs)
{
    m_rs = rs;
    m_model->attach(rs);
    disconnect(m_sortReset);
    m_sortCol = -1;
    if (rs != nullptr) {
        m_sortReset = connect(rs, &RecordSet::reset, this, [this] {
            if (!m_sorting && m_sortCol >= 0) {
                m_sortCol = -1;
                horizontalHeader()->viewport()->update();
            }
        });
    }
}

void DbGrid::sortByColumn(int col)
{
    if (col < 0 || col >= columnCount() || m_rs == nullptr || !m_rs->isActive() ||
        !m_rs->hasField(column(col).fieldName())) {
        return;
    }
    const bool desc = col == m_sortCol && !m_sortDesc;
    m_sorting = true;
    try {
        m_rs->sortRows(column(col).fieldName(), desc);
    } catch (...) {
        m_sorting = false;
        throw;
    }
    m_sorting = false;
    m_sortCol = col;
    m_sortDesc = desc;
    horizontalHeader()->viewport()->update();
}

DbGridColumn& DbGrid::addColumn(const QString& field, const QString& title, int width)
{
    auto col = std::unique_ptr<DbGridColumn>(new DbGridColumn(this, columnCount()));
    col->m_field = field;
    col->m_title = title;
    col->m_width = width;
    m_columns.push_back(std::move(col));
    // Grids of many columns are built one column at a time: no start-over per column.
    m_model->columnAppended();
    return *m_columns.back();
}

DbGridColumn* DbGrid::columnByField(const QString& field)
{
    for (auto& c : m_columns) {
        if (c->fieldName().compare(field, Qt::CaseInsensitive) == 0) {
            return c.get();
        }
    }
    return nullptr;
}

DbGridColumn* DbGrid::columnByTitle(const QString& title)
{
    for (auto& c : m_columns) {
        if (c->title() == title) {
            return c.get();
        }
    }
    return nullptr;
}

void DbGrid::clearColumns()
{
    m_columns.clear();
    m_model->columnsChanged();
}

void DbGrid::columnChanged(int col, bool layout)
{
    if (layout) {
        applyColumn(col);
        horizontalHeader()->viewport()->update();
        updateGeometries();
    }
    m_model->columnChanged(col);
    m_footer->update();
}

void DbGrid::applyColumnLayout()
{
    for (int i = 0; i < columnCount(); ++i) {
        applyColumn(i);
    }
    updateGeometries();
}

void DbGrid::applyColumn(int col)
{
    if (col < 0 || col >= columnCount() || col >= m_model->columnCount()) {
        return;
    }
    const DbGridColumn& c = column(col);
    setColumnHidden(col, !c.visible());
    if (c.visible() && horizontalHeader()->sectionSize(col) != c.m_width) {
        setColumnWidth(col, c.m_width);
    }
}

void DbGrid::probeFields()
{
    m_known.assign(m_columns.size(), false);
    if (m_rs == nullptr || !m_rs->isActive()) {
        return;
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
        m_known[i] = m_rs->hasField(m_columns[i]->fieldName());
    }
}

bool DbGrid::fieldKnown(int col) const
{
    return col >= 0 && static_cast<size_t>(col) < m_known.size() && m_known[col];
}

// ---------------------------------------------------------------- cells

QVariant DbGrid::cellValue(int row, int col) const
{
    if (m_rs == nullptr || !m_rs->isActive() || !fieldKnown(col) || row < 0 || row >= m_rs->recordCount()) {
        return QVariant();
    }
    return m_rs->valueAt(row, column(col).fieldName());
}

QString DbGrid::cellText(int row, int col) const
{
    const QVariant v = cellValue(row, col);
    if (v.isNull() || !v.isValid()) {
        return QString();
    }
    const DbGridColumn& c = column(col);
    if (!c.keyList().isEmpty()) {
        const qsizetype i = c.keyList().indexOf(v.toString());
        if (i >= 0) {
            return c.pickList().value(i);
        }
    }
    const QString& f = c.displayFormat();
    if (isNumberValue(v)) {
        if (!f.isEmpty() && isDateFormat(f)) {
            return v.toString();
        }
        return FormatFloatText(v.toDouble(), f);
    }
    if (!f.isEmpty() && isDateFormat(f)) {
        const QDateTime dt = DateTimeText::toDateTime(v);
        return dt.isValid() ? dt.toString(f) : v.toString();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        return DateTimeText::fromDateTime(v.toDateTime());
    }
    if (v.typeId() == QMetaType::QDate) {
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    return v.toString();
}

int DbGrid::currentColumn() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

void DbGrid::setCurrentColumn(int col)
{
    const int row = m_rs != nullptr ? m_rs->recNo() : -1;
    if (row >= 0 && row < m_model->rowCount() && col >= 0 && col < columnCount()) {
        setCurrentIndex(m_model->index(row, col));
    }
}

// ---------------------------------------------------------------- footer

void DbGrid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    m_footer->setVisible(on);
    updateGeometries();
}

void DbGrid::setSumsActive(bool on)
{
    m_sumsActive = on;
    recalcFooters();
}

void DbGrid::recalcFooters()
{
    // Sums are worked out when they are next read or drawn, so appending many
    // rows costs one pass, not one per row.
    m_footerDirty = true;
    m_footer->update();
}

void DbGrid::computeFooters() const
{
    if (!m_footerDirty || updating()) {
        return;
    }
    std::vector<double> values(m_columns.size(), 0.0);
    if (m_rs != nullptr && m_rs->isActive() && m_sumsActive) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const DbGridColumn& c = *m_columns[i];
            if (c.footerKind() == FooterKind::Count) {
                values[i] = m_rs->recordCount();
            } else if (c.footerKind() == FooterKind::Sum && fieldKnown(static_cast<int>(i))) {
                double sum = 0.0;
                const QString field = c.fieldName();
                m_rs->forEachRow([&](int row) { sum += sumValue(m_rs->valueAt(row, field)); });
                values[i] = sum;
            }
        }
    }
    m_footerValues = std::move(values);
    m_footerDirty = false;
}

double DbGrid::footerValue(int col) const
{
    computeFooters();
    return col >= 0 && static_cast<size_t>(col) < m_footerValues.size() ? m_footerValues[col] : 0.0;
}

QString DbGrid::footerShownText(int col) const
{
    const QString text = footerText(col);
    if (col < 0 || col >= columnCount()) {
        return text;
    }
    // Like a cell, a total cut by the grid's edge ends in "…" where it is cut.
    const int room = shownSpan(this, col).second - 2 * kFooterPad;
    return m_footer->fontMetrics().elidedText(text, Qt::ElideRight, room);
}

QString DbGrid::footerToolTip(int col) const
{
    const QString text = footerText(col);
    return footerShownText(col) == text ? QString() : text;
}

QString DbGrid::footerText(int col) const
{
    if (col < 0 || col >= columnCount()) {
        return QString();
    }
    const DbGridColumn& c = column(col);
    switch (c.footerKind()) {
        case FooterKind::Text:
            return c.footerValueText();
        case FooterKind::Sum:
        case FooterKind::Count: {
            if (m_rs == nullptr || !m_rs->isActive() || !m_sumsActive) {
                return QString();
            }
            if (c.footerKind() == FooterKind::Count) {
                return QString::number(static_cast<qint64>(footerValue(col)));
            }
            const QString f = c.footerFormat().isEmpty() ? c.displayFormat() : c.footerFormat();
            return FormatFloatText(footerValue(col), isDateFormat(f) ? QString() : f);
        }
        case FooterKind::None:
        default:
            return QString();
    }
}

// ---------------------------------------------------------------- look

void DbGrid::setRowHeight(int h)
{
    m_rowHeight = h;
    verticalHeader()->setMinimumSectionSize(qMin(h, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(h);
    updateGeometries();
}

void DbGrid::setReadOnly(bool ro)
{
    m_readOnly = ro;
    updateEditTriggers();
    if (ro && state() == EditingState) {
        if (QWidget* ed = m_delegate->currentEditor()) {
            closeEditor(ed, QAbstractItemDelegate::NoHint);
        }
    }
}

void DbGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && selectionModel() != nullptr) {
        selectionModel()->select(cur, QItemSelectionModel::ClearAndSelect |
                                          (on ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    }
}

void DbGrid::setAlwaysShowEditor(bool on)
{
    m_alwaysShowEditor = on;
}

void DbGrid::updateEditTriggers()
{
    setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                               : (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed));
}

void DbGrid::beginUpdate()
{
    ++m_suspend;
}

void DbGrid::endUpdate()
{
    if (m_suspend > 0 && --m_suspend == 0) {
        m_model->resetAll();
    }
}

void DbGrid::setFillColumn(int col, int minWidth)
{
    setFillColumns(col < 0 ? QList<int>() : QList<int>{col}, minWidth);
}

void DbGrid::setFillColumns(const QList<int>& cols, int minWidth)
{
    m_fillColumns = cols;
    m_fillWeights.clear();
    for (int col : cols) {
        m_fillWeights << (col >= 0 && col < columnCount() ? qMax(1, column(col).width()) : 1);
    }
    m_fillMin = minWidth;
    fitFillColumn();
}

void DbGrid::fitFillColumn()
{
    QList<int> fill;
    QList<int> weight;
    int weights = 0;
    for (int i = 0; i < m_fillColumns.size(); ++i) {
        const int col = m_fillColumns[i];
        if (col >= 0 && col < columnCount() && col < m_model->columnCount() && !isColumnHidden(col)) {
            fill << col;
            weight << m_fillWeights[i];
            weights += m_fillWeights[i];
        }
    }
    if (fill.isEmpty()) {
        return;
    }
    const QHeaderView* hh = horizontalHeader();
    int spare = viewport()->width();
    for (int i = 0; i < hh->count(); ++i) {
        if (!fill.contains(i) && !hh->isSectionHidden(i)) {
            spare -= hh->sectionSize(i);
        }
    }
    // Each takes its part of what is still left, so the last one gets the rest.
    for (int i = 0; i < fill.size(); ++i) {
        const int col = fill[i];
        const int share = static_cast<int>(qint64(spare) * weight[i] / weights);
        spare -= share;
        weights -= weight[i];
        const int width = qMax(m_fillMin, share);
        if (hh->sectionSize(col) != width) {
            setColumnWidth(col, width);
        }
    }
}

void DbGrid::doItemsLayout()
{
    m_inLayoutPass = true;
    QTableView::doItemsLayout();
    m_inLayoutPass = false;
}

void DbGrid::updateGeometries()
{
    if (m_closing) {
        return;
    }
    if (!isVisible() && !m_inLayoutPass) {
        // A grid being built or filled off screen is laid out once, when shown
        // or on the next pass of the event loop, not after every step.
        scheduleDelayedItemsLayout();
        return;
    }
    QTableView::updateGeometries();
    fitFillColumn();
    if (m_footer == nullptr) {
        return;
    }
    const QMargins vm = viewportMargins();
    const int fh = m_footerVisible ? m_footer->rowHeight() : 0;
    if (vm.bottom() != fh) {
        setViewportMargins(vm.left(), vm.top(), vm.right(), fh);
    }
    if (m_footerVisible) {
        const QRect vg = viewport()->geometry();
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), fh);
        m_footer->raise();
        m_footer->update();
    }
}

void DbGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0) {
        m_footer->update();
    }
}

// ---------------------------------------------------------------- current row

void DbGrid::reportError(const std::exception& e)
{
    HandleUncaughtError(e);
}

void DbGrid::syncFromDataSet(int row)
{
    if (m_syncing > 0 || updating()) {
        return;
    }
    ++m_syncing;
    // The record set moved on its own: a half-typed cell of the old row is dropped.
    if (state() == EditingState) {
        if (QWidget* ed = m_delegate->currentEditor()) {
            closeEditor(ed, QAbstractItemDelegate::NoHint);
        }
    }
    if (row >= 0 && row < m_model->rowCount()) {
        int col = currentColumn();
        if (col < 0 || isColumnHidden(col)) {
            col = firstCellColumn();
        }
        if (col >= 0) {
            setCurrentIndex(m_model->index(row, col));
        }
    } else if (selectionModel() != nullptr) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    }
    --m_syncing;
    m_footer->update();
}

bool DbGrid::moveDataSetTo(int row)
{
    if (m_rs == nullptr || !m_rs->isActive()) {
        return false;
    }
    if (m_rs->recNo() == row) {
        return true;
    }
    ++m_syncing;
    bool ok = true;
    try {
        // A new row the user left without typing anything is dropped, not posted.
        if (m_rs->state() == RecordSet::State::Insert && !m_rs->modified()) {
            const int at = m_rs->recNo();
            m_rs->cancel();
            if (row > at) {
                --row;
            }
        }
        m_rs->moveTo(row);
    } catch (const std::exception& e) {
        ok = false;
        --m_syncing;
        syncFromDataSet(m_rs->recNo());
        reportError(e);
        return false;
    }
    --m_syncing;
    if (m_rs->recNo() != currentIndex().row()) {
        syncFromDataSet(m_rs->recNo());
    }
    return ok && m_rs->recNo() == row;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    m_footer->update();
    if (m_syncing > 0 || !current.isValid() || m_rs == nullptr) {
        return;
    }
    if (m_rs->recNo() != current.row()) {
        if (!moveDataSetTo(current.row())) {
            return;
        }
    }
    if (m_alwaysShowEditor && !m_readOnly && hasFocus() && (m_model->flags(current) & Qt::ItemIsEditable)) {
        QTableView::edit(current);
    }
}

void DbGrid::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    const QModelIndex cur = currentIndex();
    if (m_alwaysShowEditor && !m_readOnly && cur.isValid() && state() != EditingState &&
        (m_model->flags(cur) & Qt::ItemIsEditable)) {
        QTableView::edit(cur);
    }
}

// ---------------------------------------------------------------- editing

bool DbGrid::commitEdit()
{
    QWidget* ed = m_delegate->currentEditor();
    if (ed == nullptr || state() != EditingState) {
        return true;
    }
    m_commitFailed = false;
    commitData(ed);
    closeEditor(ed, QAbstractItemDelegate::NoHint);
    return !m_commitFailed;
}

int DbGrid::firstCellColumn() const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (!isColumnHidden(i)) {
            return i;
        }
    }
    return -1;
}

int DbGrid::nextCellColumn(int from) const
{
    for (int i = from + 1; i < columnCount(); ++i) {
        if (!isColumnHidden(i)) {
            return i;
        }
    }
    return -1;
}

void DbGrid::moveToNextCell()
{
    if (m_rs == nullptr || !m_rs->isActive() || !commitEdit()) {
        return;
    }
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) {
        const int c = firstCellColumn();
        if (c >= 0 && m_model->rowCount() > 0) {
            setCurrentIndex(m_model->index(qMax(0, m_rs->recNo()), c));
        }
        return;
    }
    const int next = nextCellColumn(cur.column());
    if (next >= 0) {
        setCurrentIndex(m_model->index(cur.row(), next));
        return;
    }
    const int first = firstCellColumn();
    if (cur.row() + 1 < m_model->rowCount()) {
        setCurrentIndex(m_model->index(cur.row() + 1, first));
    } else if (m_allowAppend && !m_readOnly &&
               !(m_rs->state() == RecordSet::State::Insert && !m_rs->modified())) {
        try {
            m_rs->append();
        } catch (const std::exception& e) {
            syncFromDataSet(m_rs->recNo());
            reportError(e);
            return;
        }
        setCurrentColumn(first);
    }
}

bool DbGrid::editorEnter(QWidget* editor)
{
    const int col = currentColumn();
    if (col < 0) {
        return false;
    }
    const DbGridColumn& c = column(col);
    QPointer<QWidget> ed(editor);
    if (c.onEditorEnter) {
        QString text;
        if (auto* le = qobject_cast<QLineEdit*>(editor)) {
            text = le->text();
        } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
            text = cb->currentText();
        }
        bool handled = false;
        try {
            if (!moveDataSetTo(currentIndex().row())) {
                return true;
            }
            m_inEditorEnter = true;
            handled = c.onEditorEnter(text);
            m_inEditorEnter = false;
        } catch (const std::exception& e) {
            m_inEditorEnter = false;
            reportError(e);
            return true;
        }
        if (handled) {
            if (ed != nullptr) {
                closeEditor(ed, QAbstractItemDelegate::NoHint);
            }
        } else if (!commitEdit()) {
            return true;
        }
    } else if (!commitEdit()) {
        return true;
    }
    if (m_enterMoves) {
        moveToNextCell();
    }
    return true;
}

void DbGrid::clickEditButton()
{
    const int col = currentColumn();
    if (col < 0 || !column(col).onEditButton || m_rs == nullptr || !m_rs->isActive()) {
        return;
    }
    if (!moveDataSetTo(currentIndex().row())) {
        return;
    }
    const QModelIndex cur = currentIndex();
    const QVariant before = cellValue(cur.row(), col);
    try {
        column(col).onEditButton();
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    // The picker may have changed the field: the open editor shows the new value.
    QWidget* ed = m_delegate->currentEditor();
    const QModelIndex now = currentIndex();
    if (ed != nullptr && state() == EditingState && now.isValid() && now == cur) {
        const QVariant after = cellValue(now.row(), col);
        if (after != before) {
            m_delegate->setEditorData(ed, now);
        }
    }
}

int DbGrid::findText(const QString& text, int col, int fromRow)
{
    const int rows = m_model->rowCount();
    if (text.isEmpty() || rows == 0) {
        return -1;
    }
    for (int i = 0; i < rows; ++i) {
        const int row = (std::max(fromRow, 0) + i) % rows;
        for (int c = 0; c < columnCount(); ++c) {
            if ((col >= 0 && c != col) || (col < 0 && isColumnHidden(c))) {
                continue;
            }
            if (cellText(row, c).contains(text, Qt::CaseInsensitive)) {
                setCurrentIndex(m_model->index(row, c));
                return currentRow() == row ? row : -1;
            }
        }
    }
    return -1;
}

void DbGrid::showFindDialog()
{
    GridFindDialog dlg(this, this);
    dlg.exec();
}

void DbGrid::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_F && e->modifiers() == Qt::ControlModifier) {
        showFindDialog();
        e->accept();
        return;
    }
    const int col = currentColumn();
    if (col >= 0 && column(col).onEditButton && !column(col).editButtonShortcut.isEmpty() &&
        QKeySequence(e->keyCombination()) == column(col).editButtonShortcut) {
        clickEditButton();
        e->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (m_enterMoves) {
            moveToNextCell();
            e->accept();
        } else {
            e->ignore();
        }
        return;
    }
    if (key == Qt::Key_Down && e->modifiers() == Qt::NoModifier && m_allowAppend && !m_readOnly &&
        m_rs != nullptr && m_rs->isActive() && currentIndex().row() == m_model->rowCount() - 1) {
        if (m_rs->state() == RecordSet::State::Insert) {
            e->accept();  // a new row is already waiting at the end
            return;
        }
        if (commitEdit()) {
            const int c = currentColumn();
            try {
                m_rs->append();
            } catch (const std::exception& ex) {
                syncFromDataSet(m_rs->recNo());
                reportError(ex);
            }
            setCurrentColumn(c);
        }
        e->accept();
        return;
    }
    if (key == Qt::Key_Escape && m_rs != nullptr && m_rs->isActive() &&
        (m_rs->state() == RecordSet::State::Edit || m_rs->state() == RecordSet::State::Insert)) {
        try {
            m_rs->cancel();
        } catch (const std::exception& ex) {
            reportError(ex);
        }
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}
