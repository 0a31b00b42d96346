#pragma once

#include <QString>

#include <optional>

class Connection;

// An operator as the log-in dialog reads it.
struct OperatorRow {
    QString operno;
    QString opername;
    QString pwd;  // the stored hash; "" when the operator has no password
};

// Looks an operator up by the code as typed (bound, never pasted into SQL).
std::optional<OperatorRow> FindOperator(Connection& conn, const QString& code);
