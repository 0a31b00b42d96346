/*
 * Makes a line edit with an embedded "..." button that calls the onPick callback; Alt+Down and
 * Enter on an empty box also pick, Backspace or Delete clear. setPick stores the code and the
 * shown text, and code() hands back the code only while that text is unchanged.
 */
#include "PickEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

PickEdit* PickEdit::reference(QWidget* parent, const QString& objectName)
{
    auto* e = new PickEdit(parent);
    e->setObjectName(objectName);
    e->setShowCode(true);
    e->setDirectInput(false);
    e->setEnterPicksWhenEmpty(true);
    return e;
}

PickEdit::PickEdit(QWidget* parent) : QLineEdit(parent)
{
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("btnPick"));
    m_button->setText(QStringLiteral("..."));
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, &PickEdit::pick);
    placeButton();
}

void PickEdit::setDirectInput(bool on)
{
    m_directInput = on;
    // Read-only keeps the text from being typed or pasted; the button and the
    // keys handled here still work.
    setReadOnly(!on);
}

void PickEdit::setPick(const QString& code, const QString& name)
{
    m_code = code;
    // With codes shown, code A1 and name Tea show as "[A1]Tea".
    m_pickedText = m_showCode ? QLatin1Char('[') + code + QLatin1Char(']') + name : name;
    setText(m_pickedText);
}

QString PickEdit::code() const
{
    // Once the text is edited away from the picked text the code reads as empty; without shown
    // codes the stored code is returned whatever the text.
    if (m_showCode && text() != m_pickedText) {
        return QString();
    }
    return m_code;
}

void PickEdit::clearPick()
{
    m_code.clear();
    m_pickedText.clear();
    clear();
}

void PickEdit::pick()
{
    // Does nothing while disabled or when no onPick callback is set.
    if (!isEnabled() || !onPick) {
        return;
    }
    onPick();
}

void PickEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) {
        pick();
        e->accept();
        return;
    }
    // Only a bare Backspace or Delete clears the pick (keypad keys count as bare); with Shift,
    // Ctrl or Alt the line edit handles the key.
    if (m_clearKeys && (key == Qt::Key_Backspace || key == Qt::Key_Delete) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        clearPick();
        e->accept();
        Q_EMIT cleared();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_enterPicks && text().isEmpty()) {
        pick();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Let the form move on to the next control.
        e->ignore();
    }
}

void PickEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    placeButton();
}

void PickEdit::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        m_button->setEnabled(isEnabled());
    }
}

void PickEdit::placeButton()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int h = qMax(0, height() - 2 * frame);
    // The button is at least square, widened to its text plus 8; the right text margin keeps typed
    // text from running under it.
    const int w = qMax(h, m_button->fontMetrics().horizontalAdvance(m_button->text()) + 8);
    m_button->setGeometry(width() - frame - w, frame, w, h);
    setTextMargins(0, 0, w, 0);
}
