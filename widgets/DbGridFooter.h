#pragma once

#include <QWidget>

class DbGrid;

// The row under the grid's cells showing each column's footer (sums, counts, texts).
class DbGridFooter : public QWidget {
public:
    explicit DbGridFooter(DbGrid* grid);

    int rowHeight() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* ev) override;

private:
    DbGrid* m_grid;
};
