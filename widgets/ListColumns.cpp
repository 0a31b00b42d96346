/*
 * Makes a wrapping list show a fixed number of columns: SetListColumns switches the list to a
 * top-to-bottom wrapping flow and attaches a ColumnFitter owned by the list, which recomputes the
 * grid cell size on every viewport resize and after rows are inserted.
 */
#include "ListColumns.h"

#include <QEvent>
#include <QListWidget>

namespace {

class ColumnFitter : public QObject {
public:
    ColumnFitter(QListWidget* list, int columns) : QObject(list), m_list(list), m_columns(columns) {}

    // Example: a 400-pixel viewport with 3 columns gives 400/3 - 2 = 131; an item hinting 150 wide
    // widens every column to 162.
    void fit()
    {
        // A column is never narrower than its widest item, so no text is cut;
        // a list too narrow for all of them scrolls sideways instead.
        int w = qMax(40, m_list->viewport()->width() / m_columns - 2);
        int h = m_list->fontMetrics().height() + 8;
        for (int i = 0; i < m_list->count(); ++i) {
            const QSize hint = m_list->sizeHintForIndex(m_list->model()->index(i, 0));
            w = qMax(w, hint.width() + 12);
            h = qMax(h, hint.height() + 4);
        }
        m_list->setGridSize(QSize(w, h));
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Resize) {
            fit();
        }
        // The resize is never consumed, so the viewport still handles it.
        return QObject::eventFilter(obj, ev);
    }

private:
    QListWidget* m_list;
    int m_columns;
};

}  // namespace

void SetListColumns(QListWidget* list, int columns)
{
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    // A column count below 1 is taken as 1, so the width division never divides by zero.
    auto* fitter = new ColumnFitter(list, qMax(1, columns));
    list->viewport()->installEventFilter(fitter);
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, fitter, [fitter] { fitter->fit(); });
    fitter->fit();
}
