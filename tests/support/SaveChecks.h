#pragma once

#include <functional>
#include <initializer_list>

class PickEdit;
class QLineEdit;
class TestPrompter;

// A code and a name typed into an add/modify dialog, a category picked (as
// "[" + code + "]" + name; empty: none), and the one message saving them gives.
struct CodeNameTypeCase {
    const char* no;
    const char* name;
    const char* type;
    const char* message;
};

// For each case: fills the three fields, saves (a question is answered No) and
// expects exactly the case's message; a message that is not a question is
// information.
void expectSaveMessages(TestPrompter& p, QLineEdit* no, QLineEdit* name, PickEdit* type,
                        const std::function<void()>& save, std::initializer_list<CodeNameTypeCase> cases);
