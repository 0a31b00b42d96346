#pragma once

#include "core/DbError.h"
#include "core/RecordSet.h"

#include <QString>

class Connection;

// A refusal of the opening balances; errorIcon tells the page which icon the
// message box shows (information otherwise).
class QcyeRefused : public Refused {
public:
    QcyeRefused(const QString& text, bool errorIcon) : Refused(text), m_errorIcon(errorIcon) {}
    bool errorIcon() const { return m_errorIcon; }

private:
    bool m_errorIcon;
};

inline const QString kBusinessStarted = QStringLiteral("系统已开始业务，不允许操作");

// The opening balances: one bala row per goods item with its opening quantity
// and value, edited a row at a time. The rows are read with the goods they name
// in one joined query; a row whose code changes reads its goods row once. Every
// post and every deletion is written at once in a short transaction of its own,
// which first checks that no document exists (another workstation may have
// saved one meanwhile); a refused post leaves the row in edit with its values.
class QcyeBook {
public:
    explicit QcyeBook(Connection& conn);

    // spno, qcsl, qcje, pccode of bala, and _spname, _spmodal, _spdw, _barcode of goods.
    RecordSet qry;

    void open();
    bool businessStarted() const;

    // What Enter in the code cell does with the typed text.
    enum class Lookup {
        PickAll,     // empty text: the goods picker without a search text
        Unchanged,   // the row's own code: nothing
        Cleared,     // no goods item matches: the code was emptied
        Taken,       // one matches: it became the row's code
        PickAmong,   // several match: the picker with the text as its search
    };
    // Puts the row into edit for the last three outcomes.
    Lookup lookUp(const QString& text);
    // The row (put into edit) takes the code, and the goods columns follow.
    void setCode(const QString& spno);

    // Deletes the current row at once; QcyeRefused(kBusinessStarted) when a
    // document exists. Nothing happens without rows.
    void deleteCurrent();

private:
    void checkAndWrite();
    void readGoods(const QString& spno);

    Connection* m_conn;
    bool m_settingGoods = false;
};
