#pragma once

#include <QLabel>

// A one-line label that never widens its window for a long text. When the text
// is wider than the label, the blanks it starts with go first, then the font
// shrinks (down to `minimumScale` of its size), and only then the end gives way to "…"
// with the whole text as tooltip: a figure is never cut off silently.
// `text()` is always the whole text.
class FitLabel : public QLabel {
    Q_OBJECT
public:
    explicit FitLabel(QWidget* parent = nullptr);

    void setMinimumScale(qreal scale) { m_minScale = scale; }

    QSize minimumSizeHint() const override;

    // What the label draws at its present width, and in which font.
    QString shownText() const;
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct Fit {
        QFont font;
        QString text;
        bool whole = true;
    };
    Fit fit() const;
    QRect textRect() const;

    qreal m_minScale = 0.6;
};
