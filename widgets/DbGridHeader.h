#pragma once

#include <QHeaderView>

class DbGrid;
class DbGridColumn;

// Draws titles holding "|" on two levels, the upper part shared by neighbours.
class DbGridHeader : public QHeaderView {
public:
    explicit DbGridHeader(DbGrid* grid);

    bool twoLevels() const;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

private:
    // Draws a header cell over `area`, painting only inside `clip`.
    void drawCell(QPainter* painter, const QRect& area, const QRect& clip, const QString& text,
                  Qt::Alignment align, const DbGridColumn* col = nullptr) const;

    DbGrid* m_grid;
};
