/*
 * Draws a one-line label that fits its text into the present width: it drops the leading blanks
 * first, then shrinks the font one unit at a time, and last elides the end. fit() works this out
 * again on every call from the current text, font and textRect(). paintEvent draws the result,
 * shownText and shownFont return it, and event() uses its whole flag to decide whether a tooltip
 * with the full text appears. minimumSizeHint lets a layout narrow the label down to a lone
 * ellipsis.
 */
#include "widgets/FitLabel.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

FitLabel::FitLabel(QWidget* parent) : QLabel(parent) {}

QSize FitLabel::minimumSizeHint() const
{
    // As tall as a label, as narrow as its frame, indent and a "…".
    QSize s = QLabel::minimumSizeHint();
    const int frame = 2 * frameWidth() + 2 * qMax(0, margin());
    s.setWidth(frame + qMax(0, indent()) + fontMetrics().horizontalAdvance(QStringLiteral("…")));
    return s;
}

QRect FitLabel::textRect() const
{
    // The margins and the indent on the aligned side are taken off, so the room that is measured
    // matches the rectangle paintEvent draws into.
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int ind = qMax(0, indent());
    const Qt::Alignment a = QStyle::visualAlignment(layoutDirection(), alignment());
    if (a & Qt::AlignLeft) {
        r.setLeft(r.left() + ind);
    } else if (a & Qt::AlignRight) {
        r.setRight(r.right() - ind);
    }
    return r;
}

FitLabel::Fit FitLabel::fit() const
{
    const int room = textRect().width();
    Fit f{font(), text(), true};
    if (QFontMetrics(f.font).horizontalAdvance(f.text) <= room) {
        return f;
    }
    // The leading blanks only place the text; they are the first to go.
    int lead = 0;
    while (lead < f.text.size() && f.text.at(lead) == u' ') {
        ++lead;
    }
    f.text = f.text.mid(lead);
    if (QFontMetrics(f.font).horizontalAdvance(f.text) <= room) {
        return f;
    }
    // A font set in pixels shrinks in pixels, one set in points in points.
    const bool pixels = font().pixelSize() > 0;
    const qreal full = pixels ? font().pixelSize() : font().pointSizeF();
    // The size drops by 1 down to m_minScale of the full size; a 10 pt font with scale 0.6 tries
    // 9, 8, 7 and 6 pt.
    for (qreal size = full - 1; size >= full * m_minScale; size -= 1) {
        if (pixels) {
            f.font.setPixelSize(qRound(size));
        } else {
            f.font.setPointSizeF(size);
        }
        if (QFontMetrics(f.font).horizontalAdvance(f.text) <= room) {
            return f;
        }
    }
    // The text is still too wide at the smallest size tried, so the end is elided in that font (or
    // in the full font if no smaller size was tried) and whole turns false, which brings up the
    // tooltip.
    f.text = QFontMetrics(f.font).elidedText(f.text, Qt::ElideRight, room);
    f.whole = false;
    return f;
}

QString FitLabel::shownText() const
{
    return fit().text;
}

QFont FitLabel::shownFont() const
{
    return fit().font;
}

void FitLabel::paintEvent(QPaintEvent* e)
{
    // Only QFrame's painting runs, which draws the frame; QLabel's own text drawing is skipped, so
    // the fitted text is not drawn twice.
    QFrame::paintEvent(e);
    const Fit f = fit();
    QPainter p(this);
    p.setFont(f.font);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(textRect(), static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())), f.text);
}

bool FitLabel::event(QEvent* e)
{
    // This applies only when no tooltip was set by hand; while the text shows whole, the event is
    // ignored and any tooltip is hidden.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* he = static_cast<QHelpEvent*>(e);
        if (fit().whole) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(he->globalPos(), text(), this);
        }
        return true;
    }
    return QLabel::event(e);
}
