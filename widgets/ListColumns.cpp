#include "ListColumns.h"

#include <QEvent>
#include <QListWidget>

namespace {

class ColumnFitter : public QObject {
public:
    ColumnFitter(QListWidget* list, int columns) : QObject(list), m_list(list), m_columns(columns) {}

    void fit()
    {
        const int w = qMax(40, m_list->viewport()->width() / m_columns - 2);
        m_list->setGridSize(QSize(w, m_list->fontMetrics().height() + 8));
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Resize) {
            fit();
        }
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
    auto* fitter = new ColumnFitter(list, qMax(1, columns));
    list->viewport()->installEventFilter(fitter);
    fitter->fit();
}
