#pragma once

class QKeyEvent;
class QWidget;

// On forms that take typed input, Enter moves to the next control. Controls that
// use Enter themselves (a grid moving between its cells, a pick field opening its
// picker) accept it; any other Enter reaches the form, whose keyPressEvent hands
// it here. Moves the focus to the next control in tab order and returns true for
// Enter or the keypad's Enter without modifiers; false for any other key.
bool EnterToNextControl(QWidget* form, QKeyEvent* e);
