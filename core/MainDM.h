#pragma once

#include "Db.h"

#include <QString>

#include <functional>
#include <memory>

// The data module: the program's one connection and the three scratch queries
// that shared procedures and forms borrow. Scratch queries exist because some
// algorithms keep three cursors open at once; none may be used by two at a time.
class TdmMain {
public:
    TdmMain();
    ~TdmMain();

    // Opens data/tarvex.mdb beside the executable. False (and lastError()) when
    // it cannot be opened, after reporting "连接数据库库失败(...)" through the
    // failure reporter; a missing file is never created.
    bool ConnectDatabase();
    // Opens a given file (tests, tools).
    bool ConnectDatabase(const QString& path);
    QString lastError() const { return m_lastError; }

    Connection conn;
    std::unique_ptr<Query> qryExec;
    std::unique_ptr<Query> qryExec2;
    std::unique_ptr<Query> qryExec3;

private:
    QString m_lastError;
};

// How the data module shows a failure (caption, text) with the error icon: the
// program installs its message box here, since this layer has none. Unset, a
// failure is only kept in lastError().
using FailureReporter = std::function<void(const QString& caption, const QString& text)>;
void setFailureReporter(FailureReporter reporter);

// The one data module of the running program (set while it exists).
extern TdmMain* dmMain;

// Who is logged in: set once by a successful log-in.
extern QString OperNo;
extern QString OperName;
