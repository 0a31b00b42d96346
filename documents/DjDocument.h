#pragma once

#include "core/Db.h"
#include "core/RecordSet.h"
#include "documents/LineGoods.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Connection;
class Transaction;

// A message the document shows the user (the page turns it into a message box).
struct DjNotice {
    bool error = true;  // error icon, otherwise the information icon
    QString caption;
    QString text;
    bool operator==(const DjNotice&) const = default;
};

// A stock document being edited: a purchase receipt or a stock count. The master
// (qryM, one djm row) and the lines (qryD, cached until the save) with the three
// modes new (1), modify (2) and browse (3); the save writes everything in one
// transaction, drawing a new document's final id and number inside it.
//
// The document never shows a message itself: it hands every message to notify
// in the order the user must see them. Messages raised inside the save's
// transaction are handed on only after it was committed or rolled back, so no
// message box waits for the user while the database is locked.
class DjDocument : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString djtype;             // "101" receipt, "302" count
        bool withSeller = false;    // the master names a supplier, required when saving
        bool zeroDiscount = false;  // lines are written with zkd 0 (no discount)
        // Enter on the goods cell with the line's own code does nothing: the code
        // as it stands in the line (false) or as stored (true, empty for a new line).
        bool enterComparesStored = false;
        // Runs inside the save's transaction once the final id is stamped and
        // before the stored lines leave the stock balance; refuses with refuse().
        std::function<void(DjDocument&, Transaction&)> stockCheck;
    };

    DjDocument(Connection& conn, Config config, QObject* parent = nullptr);

    Connection& connection() const { return *m_conn; }
    const Config& config() const { return m_cfg; }

    RecordSet qryM;
    RecordSet qryD;

    int FDjMode = 3;
    QString FDjType;
    int FNextXh = 1;
    bool FBusy = false;

    // Where messages go; by default they are kept in notices().
    std::function<void(const DjNotice&)> notify;
    const QList<DjNotice>& notices() const { return m_notices; }
    void clearNotices() { m_notices.clear(); }

    // ---- the document
    bool hasDj() const;
    int pid() const;
    // Shows the document with that id (id 0 starts a new master); the mode stays.
    void LoadDj(int id);
    // First (1), previous (2), next (3) or last (4) document of the type; the mode stays.
    void NavigateDj(int n);
    // Starts a new document: mode 1.
    void Append();
    // Modify the document shown: mode 2. False without a document.
    bool Modify();
    // Throws away what was changed: mode 3, a new document replaced by the last one.
    void Cancel();
    // The save. True when it committed; otherwise its messages were handed on and
    // the document keeps its mode, master and lines for another attempt.
    bool Save();
    // Unsaved changes of the master (a new document always has them); a posted or
    // deleted line counts even when the total came out the same.
    bool masterChanged() const;

    // Voiding and red reversal: the owner rule first (its refusal handed on), the
    // question is the page's, then the action with its outcome message.
    bool CanVoid();
    bool Void();
    bool CanReverse();
    bool Reverse();

    // Sets a master field (the master is held in editing until the save).
    void setMaster(const QString& field, const QVariant& value);
    QString sellerName() const;

    // ---- lines
    // A new line with its defaults, left open for typing (the grid or 增行).
    void AppendLine();
    // A new line of one goods item, posted at once; lines are never merged.
    void AddGoodsLine(const QString& spno, double sl = 1);
    // Sets the current line's goods code (the line goes into editing).
    void SetLineGoods(const QString& spno);
    // Enter in the goods cell: how the typed text is taken.
    enum class CodeEntry { Nothing, Picker, Set, PickerWithText };
    CodeEntry EnterCode(const QString& text);
    // Deletes the current line; false without one.
    bool DeleteLine();
    // Posts a pending line; false when its checks refused it (the refusal was
    // handed on). An appended line nobody typed in is dropped.
    bool PostLine();

    // What the lines show of a goods item (the stock on hand includes this
    // document as stored): kept per goods code, so nothing is queried when the
    // grid repaints, and read again whenever a line takes the code.
    const LineGoods& goodsOf(const QString& spno) const;
    // Reads again what the lines show of these goods items (the ones read
    // before), after they were changed elsewhere.
    void reloadGoods(const QStringList& spnos);
    // Sum of the lines' amounts as the footer shows it (two decimals).
    double totalAmount() const;
    // Raises a refusal inside the save: the notice is shown after the roll back,
    // then the failure message.
    void refuse(const DjNotice& notice);
    // A notice to hand on (kept back while the save's transaction is open).
    void say(const DjNotice& notice);

Q_SIGNALS:
    // The document shown changed (loaded, saved, cancelled, mode changed).
    void documentChanged();
    // The master's fields or the total changed.
    void masterUpdated();

private:
    void defineLines();
    void openMaster(int id, bool appendNew);
    // With goodsKnown the goods of every line are in the cache already and only
    // their stock is read again.
    void openLines(int id, bool goodsKnown = false);
    void loadGoodsOf(int pid);
    void refreshStock(int pid);
    void lineBeforePost(RecordSet& rs);
    void linesChanged();
    void stampLines(int pid, const QString& djno);
    void writeMaster(Transaction& tx, bool isNew);
    void flushKept();

    Connection* m_conn;
    Config m_cfg;
    QList<DjNotice> m_notices;
    QList<DjNotice> m_kept;
    bool m_keeping = false;
    bool m_linesTouched = false;
    ShownGoods m_goods;
    LineGoodsReader m_reader;
};

// The two stock documents: the purchase receipt ("101", with a supplier) and the
// stock count ("302", with its stock check).
DjDocument::Config receiptConfig();
DjDocument::Config countConfig();

// The texts of the document pages.
namespace DjText {
inline const QString kCaptionHint = QStringLiteral("提示");
inline const QString kCaptionError = QStringLiteral("错误");
inline const QString kSaveFailed = QStringLiteral("单据保存失败(");
}  // namespace DjText
