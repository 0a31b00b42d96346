/*
 * Edits one stock document of a configured type. qryM holds its djm header row and qryD its djd
 * lines, both opened by :pid. The lines show goods texts and stock from the m_goods cache, which
 * is filled per document and refreshed per code as codes are typed. Line edits recompute the
 * amount and, through linesChanged, the header total. FDjMode is 1 for a new document, 2 while
 * modifying and 3 while browsing a saved one. Save checks every line, then in one transaction
 * stamps the lines, writes the header and lines and posts the stock balance; all notices go
 * through say.
 */
#include "DjDocument.h"

#include "DjFields.h"
#include "DjStockCheck.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/DbProc.h"
#include "core/DjStore.h"
#include "core/MainDM.h"
#include "core/MyFun.h"
#include "core/NumberLimits.h"
#include "core/TextLimits.h"

#include <utility>

namespace {
const QString F_PID = QStringLiteral("pid");
const QString F_INPRICE = QStringLiteral("inprice");
const QString F_PCCODE = QStringLiteral("pccode");
const QString F_SELLERNO = QStringLiteral("sellerno");
const QString F_PSN_DJ = QStringLiteral("psn_dj");
const QString F_HJJE = QStringLiteral("hjje");
const QString F_MM = QStringLiteral("mm");

// The values are compared by their text form rather than as variants, so the same text held under
// another type counts as unchanged.
bool sameText(const QVariant& a, const QVariant& b)
{
    return VarToStrDef(a) == VarToStrDef(b);
}

// Empty when the line's quantity, price and amount are numbers within their
// limits; otherwise the message. The grid holds its editors to the same limits;
// whoever else fills a line is held to them here.
QString lineNumbersError(const RecordSet& rs, int row)
{
    // The checks run in the order quantity, price, amount; the Refused thrown by the first one out
    // of limits becomes the message.
    try {
        requireNumberValue(NumberKind::Quantity, rs.valueAt(row, rs.fieldIndex(F_SL)), QStringLiteral("数量"));
        requireNumberValue(NumberKind::UnitPrice, rs.valueAt(row, rs.fieldIndex(F_PRICE)), QStringLiteral("单价"));
        requireNumberValue(NumberKind::Money, rs.valueAt(row, rs.fieldIndex(F_JE)), QStringLiteral("金额"));
    } catch (const Refused& e) {
        return e.text();
    }
    return QString();
}
}  // namespace

DjDocument::DjDocument(Connection& conn, Config config, QObject* parent)
    : QObject(parent),
      qryM(&conn),
      qryD(&conn),
      FDjType(config.djtype),
      m_conn(&conn),
      m_cfg(std::move(config)),
      m_reader(conn)
{
    qryM.setSql(QStringLiteral("select * from djm where pid = :pid"));
    qryM.setUpdateTable(QStringLiteral("djm"), {F_PID});
    defineLines();
}

// ---------------------------------------------------------------- lines

void DjDocument::defineLines()
{
    // Lines in their order, whatever order the database hands them back in.
    qryD.setSql(QStringLiteral("select * from djd where pid = :pid order by xh"));
    qryD.setUpdateTable(QStringLiteral("djd"), {F_PID, F_XH});
    qryD.setDropUntouchedInsert(true);

    // Each calculated text column reads the cached goods item for the line's code through a member
    // pointer; a line without a code shows Null instead of doing a look-up.
    auto view = [this](QString LineGoods::*member) {
        return [this, member](const RecordSet& rs, int row) -> QVariant {
            const QString spno = rs.valueAt(row, F_SPNO).toString();
            if (spno.isEmpty()) {
                return QVariant();
            }
            return goodsOf(spno).*member;
        };
    };
    qryD.addCalcField(QStringLiteral("_spname"), view(&LineGoods::spname));
    qryD.addCalcField(QStringLiteral("_spmodal"), view(&LineGoods::spmodal));
    qryD.addCalcField(QStringLiteral("_spdw"), view(&LineGoods::spdw));
    qryD.addCalcField(QStringLiteral("_colorname"), view(&LineGoods::colorname));
    qryD.addCalcField(QStringLiteral("_sizename"), view(&LineGoods::sizename));
    qryD.addCalcField(QStringLiteral("_kc"), [this](const RecordSet& rs, int row) -> QVariant {
        const QString spno = rs.valueAt(row, F_SPNO).toString();
        if (spno.isEmpty()) {
            return QVariant();
        }
        return goodsOf(spno).kc;
    });

    // A new line takes the header's pid and the next xh, with quantity 1 and price and amount 0.
    qryD.onNewRecord = [this](RecordSet& rs) {
        rs.setValue(F_PID, qryM.value(F_PID));
        rs.setValue(F_XH, FNextXh);
        rs.setValue(F_SL, 1.0);
        rs.setValue(F_PRICE, 0.0);
        rs.setValue(F_JE, 0.0);
    };
    qryD.onFieldChange = [this](RecordSet& rs, const QString& field) {
        // While FBusy is set, the document itself is writing the lines, and nothing is recomputed.
        if (FBusy) {
            return;
        }
        if (field == F_SPNO) {
            // The purchase price and the stock as they stand now, not as they
            // stood when the code first came into the document.
            const QString spno = rs.asString(F_SPNO);
            if (!spno.isEmpty()) {
                // readInto refreshes the cache entry for the code. The price is set only when the
                // goods item was found, so an unknown code keeps the price already there.
                const LineGoods& g = m_reader.readInto(m_goods, spno);
                if (g.found) {
                    rs.setValue(F_PRICE, g.inprice);
                }
            }
        } else if (field == F_SL || field == F_PRICE) {
            // Example: quantity 3 at a price of 12.34 gives an amount of 37.02.
            rs.setValue(F_JE, RoundFloat(rs.asFloat(F_SL) * rs.asFloat(F_PRICE), 2));
        }
    };
    qryD.beforePost = [this](RecordSet& rs) { lineBeforePost(rs); };
    qryD.afterPost = [this](RecordSet&) {
        if (!FBusy) {
            linesChanged();
        }
    };
}

void DjDocument::lineBeforePost(RecordSet& rs)
{
    if (FBusy) {
        return;
    }
    const QString spno = rs.asString(F_SPNO);
    if (spno.isEmpty()) {
        say({true, DjText::kCaptionError, QStringLiteral("请选择商品")});
        throw Aborted();
    }
    // Asked each time: the goods item may have been deleted since the line took it.
    if (!m_reader.exists(spno)) {
        say({true, DjText::kCaptionHint, QStringLiteral("商品不存在")});
        throw Aborted();
    }
    if (const QString error = lineNumbersError(rs, rs.recNo()); !error.isEmpty()) {
        say({true, DjText::kCaptionHint, error});
        throw Aborted();
    }
    // xh advances only for a new line that passed every check, so a refused line does not use up a
    // number.
    if (rs.state() == RecordSet::State::Insert) {
        ++FNextXh;
    }
}

void DjDocument::linesChanged()
{
    // Changing a line of a saved document that is being browsed switches the document to
    // modifying.
    if (FDjMode == 3) {
        Modify();
    }
    m_linesTouched = true;
    if (hasDj()) {
        // The header total follows the lines, as the rounded sum of their amounts.
        setMaster(F_HJJE, totalAmount());
    }
    Q_EMIT masterUpdated();
}

const LineGoods& DjDocument::goodsOf(const QString& spno) const
{
    return shownGoodsOf(m_goods, spno);
}

// Only codes already in the cache are re-read; codes the document does not show are left out.
void DjDocument::reloadGoods(const QStringList& spnos)
{
    for (const QString& spno : spnos) {
        // Texts and all: the goods were changed on purpose.
        if (m_goods.contains(shownGoodsKey(spno))) {
            m_goods.insert(shownGoodsKey(spno), m_reader.read(spno));
        }
    }
}

void DjDocument::loadGoodsOf(int pid)
{
    // The cache is rebuilt from scratch with one query for every goods item the document's lines
    // use, keyed the way goodsOf looks them up.
    m_goods.clear();
    Query q(*m_conn);
    q.exec(lineGoodsSql(QStringLiteral("g.spno in (select spno from djd where pid = :pid)")),
           {{QStringLiteral(":pid"), pid}});
    while (q.next()) {
        m_goods.insert(shownGoodsKey(q.str(QStringLiteral("goodsno"))), lineGoodsOf(q));
    }
    q.close();
}

double DjDocument::totalAmount() const
{
    double sum = 0;
    if (qryD.isActive()) {
        qryD.forEachRow([&](int row) { sum += qryD.valueAt(row, F_JE).toDouble(); });
    }
    // The sum is rounded through two-decimal text, the same way CheckoutPayments::UpdateSums
    // rounds its sum.
    return SafeStrToFloat(FloatToFixed(sum, 2));
}

void DjDocument::AppendLine()
{
    qryD.append();
}

void DjDocument::AddGoodsLine(const QString& spno, double sl)
{
    qryD.append();
    qryD.setValue(F_SPNO, spno);
    qryD.setValue(F_SL, sl);
    try {
        qryD.post();
    } catch (...) {
        // A line refused by its checks is cancelled so that no half-filled insert stays behind,
        // and the refusal goes on to the caller.
        if (qryD.state() == RecordSet::State::Insert) {
            qryD.cancel();
        }
        throw;
    }
}

void DjDocument::SetLineGoods(const QString& spno)
{
    qryD.edit();
    qryD.setValue(F_SPNO, spno);
}

DjDocument::CodeEntry DjDocument::EnterCode(const QString& text)
{
    if (text.isEmpty()) {
        return CodeEntry::Picker;
    }
    QString own;
    // The entry is compared with the line's own code. With enterComparesStored, that is the code
    // as stored, which a line not yet written lacks; otherwise it is the code as it stands now.
    // The same code changes nothing.
    if (!qryD.isEmpty()) {
        if (m_cfg.enterComparesStored) {
            if (qryD.rowStatus(qryD.recNo()) != RecordSet::RowStatus::Inserted) {
                own = VarToStrDef(qryD.oldValue(F_SPNO));
            }
        } else {
            own = qryD.asString(F_SPNO);
        }
    }
    if (text == own) {
        return CodeEntry::Nothing;
    }
    QString spno;
    const int found = FindGoods(*m_conn, text, spno);
    // Several matches open the picker with the typed text; one match sets its code, and no match
    // clears the line's code.
    if (found > 1) {
        return CodeEntry::PickerWithText;
    }
    SetLineGoods(found == 1 ? spno : QString());
    return CodeEntry::Set;
}

bool DjDocument::DeleteLine()
{
    if (!qryD.isActive() || qryD.isEmpty()) {
        return false;
    }
    // The line goes whatever was being typed into it.
    qryD.remove();
    qryD.last();
    FNextXh = qryD.isEmpty() ? 1 : static_cast<int>(qryD.asInteger(F_XH)) + 1;
    linesChanged();
    return true;
}

bool DjDocument::PostLine()
{
    if (!qryD.isActive()) {
        return true;
    }
    // A new line that nothing was typed into is dropped and counts as posted.
    if (qryD.state() == RecordSet::State::Insert && !qryD.modified()) {
        qryD.cancel();
        return true;
    }
    try {
        qryD.post();
    } catch (const Aborted&) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the document

bool DjDocument::hasDj() const
{
    return qryM.isActive() && !qryM.isEmpty();
}

int DjDocument::pid() const
{
    return hasDj() ? static_cast<int>(qryM.asInteger(F_PID)) : 0;
}

void DjDocument::setMaster(const QString& field, const QVariant& value)
{
    if (qryM.state() == RecordSet::State::Browse) {
        qryM.edit();
    }
    qryM.setValue(field, value);
    Q_EMIT masterUpdated();
}

QString DjDocument::sellerName() const
{
    if (!hasDj()) {
        return QString();
    }
    return VarToStrDef(m_conn->scalar(QStringLiteral("select sellername from seller where sellerno = :no"),
                                      {{QStringLiteral(":no"), qryM.asString(F_SELLERNO)}}));
}

void DjDocument::openMaster(int id, bool appendNew)
{
    qryM.close();
    qryM.setParam(QStringLiteral(":pid"), id);
    qryM.open();
    if (appendNew) {
        // A new header gets a pid and a number drawn outside any transaction; for a new document,
        // Save draws the final ones inside its own transaction.
        qryM.append();
        qryM.setValue(F_PID, NewPid(*m_conn));
        qryM.setValue(QStringLiteral("djtype"), FDjType);
        qryM.setValue(QStringLiteral("djno"), GetNextBillNo(*m_conn, FDjType));
        qryM.setValue(F_DJDATE, DateTimeText::fromDate(Clock::today()));
        qryM.setValue(F_PSN_DJ, OperName);
    }
}

void DjDocument::refreshStock(int pid)
{
    // Every cached stock is zeroed first, so a goods item without a bala row shows 0.
    for (LineGoods& g : m_goods) {
        g.kc = 0;
    }
    Query q(*m_conn);
    q.exec(QStringLiteral("select b.spno, ") + StockQtySql(QStringLiteral("b")) +
               QStringLiteral(" as kc from bala b where b.spno in (select spno from djd where pid = :pid)"),
           {{QStringLiteral(":pid"), pid}});
    while (q.next()) {
        // By position: a row for every goods item of the document.
        auto it = m_goods.find(shownGoodsKey(q.value(0).toString()));
        if (it != m_goods.end()) {
            const QVariant kc = q.value(1);
            it->kc = kc.isNull() ? 0.0 : kc.toDouble();
        }
    }
    q.close();
}

void DjDocument::openLines(int id, bool goodsKnown)
{
    qryD.close();
    if (goodsKnown) {
        // The goods were read when the lines were entered; only the stock moved.
        refreshStock(id);
    } else {
        loadGoodsOf(id);
    }
    qryD.setParam(QStringLiteral(":pid"), id);
    qryD.open();
    FNextXh = 1;
    // The next xh follows the last line's xh, and the cursor is put back on the first line.
    if (!qryD.isEmpty()) {
        qryD.last();
        FNextXh = static_cast<int>(qryD.asInteger(F_XH)) + 1;
        qryD.first();
    }
}

void DjDocument::LoadDj(int id)
{
    {
        // The header and the lines as they stood at one moment, whatever
        // another workstation saves or voids meanwhile.
        ReadSnapshot snapshot(*m_conn);
        // An id of 0 opens no stored header and appends a new one.
        openMaster(id, id == 0);
        openLines(id);
    }
    m_linesTouched = false;
    Q_EMIT documentChanged();
}

void DjDocument::NavigateDj(int n)
{
    QString sql = QStringLiteral("select pid from djm where djtype = :djtype");
    Params params{{QStringLiteral(":djtype"), FDjType}};
    const int current = pid();
    // n = 1 finds the first document of the type, 2 the one before the current, 3 the one after,
    // and any other value the last, all ordered by pid.
    switch (n) {
        case 1:
            sql += QStringLiteral(" order by pid limit 1");
            break;
        case 2:
            sql += QStringLiteral(" and pid < :pid order by pid desc limit 1");
            params.push_back({QStringLiteral(":pid"), current});
            break;
        case 3:
            sql += QStringLiteral(" and pid > :pid order by pid limit 1");
            params.push_back({QStringLiteral(":pid"), current});
            break;
        default:
            sql += QStringLiteral(" order by pid desc limit 1");
            break;
    }
    {
        ReadSnapshot snapshot(*m_conn);
        const QVariant found = m_conn->scalar(sql, params);
        // When there is no previous or next document, the current one is reopened. When the type
        // has no documents, id 0 opens an empty header and the lines are opened with -1, which
        // matches none.
        int id = (n == 2 || n == 3) ? current : 0;
        if (!found.isNull()) {
            id = VarToIntDef(found);
        }
        openMaster(id, false);
        openLines(hasDj() ? id : -1);
    }
    m_linesTouched = false;
    Q_EMIT documentChanged();
}

void DjDocument::Append()
{
    FDjMode = 1;
    LoadDj(0);
}

bool DjDocument::Modify()
{
    if (!hasDj()) {
        return false;
    }
    FDjMode = 2;
    if (qryM.state() == RecordSet::State::Browse) {
        qryM.edit();
    }
    // Modifying starts with no lines counted as touched; masterChanged then compares the header's
    // fields.
    m_linesTouched = false;
    Q_EMIT documentChanged();
    return true;
}

void DjDocument::Cancel()
{
    const int mode = FDjMode;
    const int id = pid();
    if (qryD.isActive()) {
        // Unsaved line changes and header edits are dropped before the document is reloaded.
        qryD.cancelUpdates();
    }
    if (qryM.isActive() && qryM.state() != RecordSet::State::Browse) {
        qryM.cancel();
    }
    FDjMode = 3;
    // A new document was never stored, so cancelling it shows the last document of the type
    // instead.
    if (mode == 1) {
        NavigateDj(4);
    } else {
        LoadDj(id);
    }
}

bool DjDocument::masterChanged() const
{
    if (!hasDj() || FDjMode == 3) {
        return false;
    }
    // A new document, or touched lines, counts as a change without comparing any fields.
    if (FDjMode == 1 || m_linesTouched) {
        return true;
    }
    for (const QString& f : qryM.fieldNames()) {
        if (!sameText(qryM.value(f), qryM.oldValue(f))) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- saving

void DjDocument::say(const DjNotice& notice)
{
    // Notices are kept while a save runs, passed to notify when one is set, and queued in
    // m_notices otherwise.
    if (m_keeping) {
        m_kept.append(notice);
    } else if (notify) {
        notify(notice);
    } else {
        m_notices.append(notice);
    }
}

void DjDocument::refuse(const DjNotice& notice)
{
    say(notice);
    throw Aborted();
}

void DjDocument::flushKept()
{
    // m_keeping is cleared before the kept notices are said again, so they reach notify or the
    // queue instead of returning to m_kept.
    m_keeping = false;
    const QList<DjNotice> kept = std::exchange(m_kept, {});
    for (const DjNotice& n : kept) {
        say(n);
    }
}

void DjDocument::stampLines(int pid, const QString& djno)
{
    const bool isNew = FDjMode == 1;
    const int pidField = qryD.fieldIndex(F_PID);
    const int xhField = qryD.fieldIndex(F_XH);
    const int priceField = qryD.fieldIndex(F_PRICE);
    const int inpriceField = qryD.fieldIndex(F_INPRICE);
    const int zkdField = qryD.fieldIndex(F_ZKD);
    const int pccodeField = qryD.fieldIndex(F_PCCODE);
    for (int row = 0; row < qryD.recordCount(); ++row) {
        // Only a new document's lines take the final pid; stored lines already carry theirs.
        if (isNew) {
            qryD.setRowValue(row, pidField, pid);
        }
        // What the cost methods read: the price paid, and a batch code that
        // stays with the line (a reversal copies it).
        qryD.setRowValue(row, inpriceField, qryD.valueAt(row, priceField));
        if (m_cfg.zeroDiscount) {
            qryD.setRowValue(row, zkdField, 0.0);
        }
        if (RecordSet::textOf(qryD.valueAt(row, pccodeField)).isEmpty()) {
            qryD.setRowValue(row, pccodeField,
                             FDjType + djno + QLatin1Char('-') +
                                 QString::number(RecordSet::integerOf(qryD.valueAt(row, xhField))));
        }
    }
}

void DjDocument::writeMaster(Transaction& tx, bool isNew)
{
    // When masterChanged finds nothing, a stored document's header skips these checks and is not
    // written.
    if (!isNew && !masterChanged()) {
        return;
    }
    if (qryM.asString(F_DJDATE).isEmpty()) {
        refuse({true, DjText::kCaptionError, QStringLiteral("请填写单据日期")});
    }
    if (m_cfg.withSeller && qryM.asString(F_SELLERNO).isEmpty()) {
        refuse({true, DjText::kCaptionError, QStringLiteral("请选择厂商")});
    }
    // The maker's name compares exactly, although the column ignores case.
    if (qryM.asString(F_PSN_DJ) != OperName &&
        OperName.compare(QStringLiteral("admin"), Qt::CaseInsensitive) != 0) {
        // An operator named admin, in any letter case, passes this check.
        refuse({true, DjText::kCaptionError, QStringLiteral("不能修改别人的单据")});
    }
    qryM.applyUpdates(tx);
    // Only a new document moves the numbering row. Its maxno becomes the number part after the
    // type's prefix, and nothing is updated when djparams has no row for the type.
    if (isNew) {
        Query p(*m_conn);
        p.exec(QStringLiteral("select prefix from djparams where djtype = :djtype"),
               {{QStringLiteral(":djtype"), FDjType}});
        if (p.next()) {
            const QString prefix = p.str(QStringLiteral("prefix"));
            p.close();
            m_conn->exec(
                QStringLiteral("update djparams set maxno = :maxno where djtype = :djtype"),
                {{QStringLiteral(":maxno"), NumAfterPrefix(qryM.asString(QStringLiteral("djno")), prefix)},
                 {QStringLiteral(":djtype"), FDjType}});
        }
        p.close();
    }
}

bool DjDocument::Save()
{
    if (!hasDj() || FDjMode == 3) {
        return false;
    }
    // The line being typed is posted first; a refusal by its checks ends the save with that line's
    // notice.
    if (!PostLine()) {
        return false;
    }
    if (qryD.isEmpty()) {
        say({true, DjText::kCaptionHint, QStringLiteral("请输入分录")});
        return false;
    }
    // Every line and the note are checked before anything is written: a line
    // filled without being posted through the checks, or a note from elsewhere.
    QString refusal;
    qryD.forEachRow([&](int row) {
        if (refusal.isEmpty()) {
            refusal = lineNumbersError(qryD, row);
        }
    });
    if (refusal.isEmpty()) {
        refusal = textLimitError(qryM.asString(F_MM), TextLimit::kNote, QStringLiteral("摘要"));
    }
    if (!refusal.isEmpty()) {
        say({true, DjText::kCaptionHint, refusal});
        return false;
    }
    // The cleaned note is written back into the header before the transaction, so the cleaned text
    // is what gets stored.
    if (const QString mm = qryM.asString(F_MM); mm != withoutControlCharacters(mm)) {
        setMaster(F_MM, withoutControlCharacters(mm));
    }
    const bool isNew = FDjMode == 1;
    // Batch codes stamped by an attempt that then failed carry a number that may
    // not be the one the next attempt draws.
    QVector<bool> hadCode(qryD.recordCount());
    const int pccodeField = qryD.fieldIndex(F_PCCODE);
    // Whether each line had a batch code before this attempt is recorded, so that a failure can
    // clear the codes this attempt stamped.
    qryD.forEachRow([&](int row) { hadCode[row] = !VarToStrDef(qryD.valueAt(row, pccodeField)).isEmpty(); });

    // Notices said inside the transaction are held until it ends; on failure, they are said before
    // the failure message.
    m_keeping = true;
    int pid = this->pid();
    try {
        Transaction tx(*m_conn);
        QString djno = qryM.asString(QStringLiteral("djno"));
        FBusy = true;
        try {
            if (isNew) {
                // A new document draws its final pid and number inside the transaction, replacing
                // the ones openMaster drew.
                pid = NewPid(tx);
                djno = GetNextBillNo(tx, FDjType);
            }
            stampLines(pid, djno);
        } catch (...) {
            FBusy = false;
            throw;
        }
        FBusy = false;
        // The header takes the new pid and number only after every line has been stamped.
        if (isNew) {
            setMaster(F_PID, pid);
            setMaster(QStringLiteral("djno"), djno);
        }
        // A goods item deleted after its line was posted is not written: one
        // key look-up per line, inside the transaction that writes them.
        const int spnoField = qryD.fieldIndex(F_SPNO);
        qryD.forEachRow([&](int row) {
            const QString spno = VarToStrDef(qryD.valueAt(row, spnoField));
            if (!m_reader.exists(spno)) {
                refuse(
                    {true, DjText::kCaptionHint, QStringLiteral("商品") + spno + QStringLiteral("不存在")});
            }
        });
        // The configured stock check runs inside the same transaction, before the header and lines
        // are written; countConfig sets it and receiptConfig leaves it empty.
        if (m_cfg.stockCheck) {
            m_cfg.stockCheck(*this, tx);
        }
        if (!isNew) {
            // A stored document is posted to the balance with 1 before its rows are rewritten and
            // with 2 after, all within one transaction.
            PostBala(tx, pid, 1);
        }
        writeMaster(tx, isNew);
        qryD.applyUpdates(tx);
        PostBala(tx, pid, 2);
        tx.commit();
    } catch (const std::exception& e) {
        // On failure, the batch codes stamped by this attempt are cleared. The header keeps the
        // pid and number it drew, and the next attempt draws them afresh.
        for (int row = 0; row < hadCode.size() && row < qryD.recordCount(); ++row) {
            if (!hadCode[row]) {
                qryD.setRowValue(row, pccodeField, QVariant());
            }
        }
        flushKept();
        say({true, DjText::kCaptionHint, DjText::kSaveFailed + errorText(e) + QLatin1Char(')')});
        return false;
    }
    flushKept();
    FDjMode = 3;
    // The saved lines are reopened with the goods cache as it stands; only the stock is read
    // again.
    openLines(pid, true);
    m_linesTouched = false;
    Q_EMIT documentChanged();
    return true;
}

// ---------------------------------------------------------------- voiding and red reversal

bool DjDocument::CanVoid()
{
    if (!hasDj()) {
        return false;
    }
    // Only the maker may void a document; unlike saving, there is no exception for admin.
    if (qryM.asString(F_PSN_DJ) != OperName) {
        say({true, DjText::kCaptionError, QStringLiteral("不能作废别人做的单子")});
        return false;
    }
    return true;
}

bool DjDocument::Void()
{
    if (!VoidDj(*m_conn, pid())) {
        say({true, DjText::kCaptionHint, QStringLiteral("作废失败")});
        return false;
    }
    // After voiding, the last document of the type is shown.
    NavigateDj(4);
    say({false, DjText::kCaptionHint, QStringLiteral("作废成功")});
    return true;
}

bool DjDocument::CanReverse()
{
    if (!hasDj()) {
        return false;
    }
    // As with voiding, only the maker may reverse a document.
    if (qryM.asString(F_PSN_DJ) != OperName) {
        say({true, DjText::kCaptionError, QStringLiteral("不能红冲别人做的单子")});
        return false;
    }
    return true;
}

bool DjDocument::Reverse()
{
    bool ok = false;
    try {
        // The id and number are drawn before the reversal's transaction; another
        // workstation saving in between takes them and the reversal refuses. It
        // is tried again with fresh ones only then; any other failure is final.
        // While other counters save without pause, waiting for the write lock
        // means losing the drawn id most times, so the retries are many; each
        // lost one means another workstation's save went through.
        constexpr int kAttempts = 100;
        for (int attempt = 0; attempt < kAttempts && !ok; ++attempt) {
            const QString no = GetNextBillNo(*m_conn, FDjType);
            const int newPid = NewPid(*m_conn);
            ok = RedReverseDj(*m_conn, pid(), newPid, no, FDjType);
            // A failed attempt is retried only when another workstation has since taken the pid or
            // the number. If the next pid and number are still the ones drawn, the failure is
            // final.
            if (!ok && NewPid(*m_conn) == newPid && GetNextBillNo(*m_conn, FDjType) == no) {
                break;
            }
        }
    } catch (const std::exception&) {
        // An exception from any step ends the retries as a failure.
        ok = false;
    }
    if (!ok) {
        say({true, DjText::kCaptionHint, QStringLiteral("红冲失败")});
        return false;
    }
    NavigateDj(4);
    say({false, DjText::kCaptionHint, QStringLiteral("红冲成功")});
    return true;
}

// ---------------------------------------------------------------- the two documents

DjDocument::Config receiptConfig()
{
    // Receipts use type 101, require a supplier, and store every line's discount as 0.
    DjDocument::Config c;
    c.djtype = QStringLiteral("101");
    c.withSeller = true;
    c.zeroDiscount = true;
    return c;
}

DjDocument::Config countConfig()
{
    // Counts use type 302; Enter compares the stored code, and the count stock check runs on save.
    DjDocument::Config c;
    c.djtype = QStringLiteral("302");
    c.enterComparesStored = true;
    c.stockCheck = &CheckCountStock;
    return c;
}
