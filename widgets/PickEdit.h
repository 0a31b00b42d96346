#pragma once

#include <QLineEdit>

#include <functional>

class QToolButton;

// An edit with a button that opens a picker. The picker itself is the caller's:
// the button, Alt+Down and (when asked) Enter in the empty field call onPick,
// which shows the picker and, on OK, hands the result back with setPick().
//
// The field shows the chosen name, or with showCode "[" + code + "]" + name;
// either way the code is kept aside as it was picked, never read back out of
// the text (a code may itself hold "]" or "[").
class PickEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PickEdit(QWidget* parent = nullptr);
    // A reference that is only chosen: shows "[" + code + "]" + name, takes no
    // typing, and Enter in the empty field opens the picker.
    static PickEdit* reference(QWidget* parent, const QString& objectName);

    // The caller's picker.
    std::function<void()> onPick;

    // Whether the field takes typing (default true).
    void setDirectInput(bool on);
    bool directInput() const { return m_directInput; }
    // Backspace or Delete empty the field and its code (default false).
    void setClearKeys(bool on) { m_clearKeys = on; }
    bool clearKeys() const { return m_clearKeys; }
    // Enter while the field is empty opens the picker (default false). Enter in a
    // field with text is left to the form (it usually moves to the next control).
    void setEnterPicksWhenEmpty(bool on) { m_enterPicks = on; }
    bool enterPicksWhenEmpty() const { return m_enterPicks; }
    // Show "[" + code + "]" + name (default false: the name only).
    void setShowCode(bool on) { m_showCode = on; }
    bool showCode() const { return m_showCode; }

    // A chosen reference.
    void setPick(const QString& code, const QString& name);
    // The code handed to setPick. Empty once the field was emptied, and with
    // showCode also once its text is no longer the one setPick showed.
    QString code() const;
    // Empties the text and the code.
    void clearPick();

    QToolButton* button() const { return m_button; }

public Q_SLOTS:
    // What the button does.
    void pick();

Q_SIGNALS:
    // The user emptied the field with Backspace or Delete.
    void cleared();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void placeButton();

    QToolButton* m_button = nullptr;
    QString m_code;
    QString m_pickedText;  // the text setPick showed
    bool m_directInput = true;
    bool m_clearKeys = false;
    bool m_enterPicks = false;
    bool m_showCode = false;
};
