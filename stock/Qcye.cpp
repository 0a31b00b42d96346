#include "Qcye.h"

#include "core/Db.h"
#include "core/DbProc.h"
#include "core/NumberLimits.h"

namespace {
const QString F_SPNO = QStringLiteral("spno");
const QString F_QCSL = QStringLiteral("qcsl");
const QString F_QCJE = QStringLiteral("qcje");
const QString F_PCCODE = QStringLiteral("pccode");

// The batch method costs an opening stock as a batch of its own, named so.
QString openingBatch(const QString& spno)
{
    return QStringLiteral("000") + spno;
}
}  // namespace

QcyeBook::QcyeBook(Connection& conn) : qry(&conn), m_conn(&conn)
{
    qry.setSql(
        QStringLiteral("select b.spno, b.qcsl, b.qcje, b.pccode, g.spname as _spname, g.spmodal as _spmodal, "
                       "g.spdw as _spdw, g.barcode as _barcode "
                       "from bala b left join goods g on b.spno = g.spno order by b.spno"));
    qry.setUpdateTable(QStringLiteral("bala"), {F_SPNO});
    // A new row that was never touched is dropped when the grid moves off it.
    qry.setDropUntouchedInsert(true);
    qry.onNewRecord = [](RecordSet& rs) {
        rs.setValue(F_QCSL, 0.0);
        rs.setValue(F_QCJE, 0.0);
    };
    qry.onFieldChange = [this](RecordSet&, const QString& field) {
        if (!m_settingGoods && field.compare(F_SPNO, Qt::CaseInsensitive) == 0) {
            readGoods(qry.asString(F_SPNO));
        }
    };
    qry.beforePost = [this](RecordSet&) { checkAndWrite(); };
    // Each post was written by checkAndWrite: nothing stays pending.
    qry.afterPost = [](RecordSet& rs) { rs.commitUpdates(); };
}

void QcyeBook::open()
{
    qry.close();
    qry.open();
}

bool QcyeBook::businessStarted() const
{
    return HasDocuments(*m_conn);
}

void QcyeBook::readGoods(const QString& spno)
{
    QString name, modal, unit, barcode;
    if (!spno.isEmpty()) {
        Query q(*m_conn);
        q.exec(QStringLiteral("select spname, spmodal, spdw, barcode from goods where spno = :spno"),
               {{QStringLiteral(":spno"), spno}});
        if (q.next()) {
            name = q.str(QStringLiteral("spname"));
            modal = q.str(QStringLiteral("spmodal"));
            unit = q.str(QStringLiteral("spdw"));
            barcode = q.str(QStringLiteral("barcode"));
        }
    }
    m_settingGoods = true;
    qry.setValue(QStringLiteral("_spname"), name);
    qry.setValue(QStringLiteral("_spmodal"), modal);
    qry.setValue(QStringLiteral("_spdw"), unit);
    qry.setValue(QStringLiteral("_barcode"), barcode);
    m_settingGoods = false;
}

void QcyeBook::setCode(const QString& spno)
{
    if (qry.state() == RecordSet::State::Browse) {
        qry.edit();
    }
    qry.setValue(F_SPNO, spno);
}

QcyeBook::Lookup QcyeBook::lookUp(const QString& text)
{
    if (text.isEmpty()) {
        return Lookup::PickAll;
    }
    if (text == qry.asString(F_SPNO)) {
        return Lookup::Unchanged;
    }
    QString found;
    const int n = FindGoods(*m_conn, text, found);
    if (n > 1) {
        if (qry.state() == RecordSet::State::Browse) {
            qry.edit();
        }
        return Lookup::PickAmong;
    }
    setCode(n == 1 ? found : QString(""));
    return n == 1 ? Lookup::Taken : Lookup::Cleared;
}

void QcyeBook::checkAndWrite()
{
    const QString spno = qry.asString(F_SPNO);
    const bool inserting = qry.state() == RecordSet::State::Insert;
    const QString stored = inserting ? QString() : qry.oldValue(F_SPNO).toString();
    // The grid holds its editors to these limits; whoever else sets the row is
    // held to them here, before anything is written.
    double qcsl = 0;
    double qcje = 0;
    try {
        qcsl = requireNumberValue(NumberKind::Quantity, qry.value(F_QCSL), QStringLiteral("期初数量"));
        qcje = requireNumberValue(NumberKind::Money, qry.value(F_QCJE), QStringLiteral("期初金额"));
    } catch (const Refused& e) {
        throw QcyeRefused(e.text(), true);
    }
    // The checks and the write share one short transaction, so a document saved
    // on another workstation meanwhile is seen.
    Transaction tx(*m_conn);
    if (HasDocuments(*m_conn)) {
        throw QcyeRefused(kBusinessStarted, false);
    }
    if (spno.isEmpty()) {
        throw QcyeRefused(QStringLiteral("请选择商品"), true);
    }
    if (!RecordExists(*m_conn, QStringLiteral("goods"), F_SPNO, spno)) {
        throw QcyeRefused(QStringLiteral("商品不存在"), true);
    }
    // Codes compare as the database does (without letter case).
    const bool codeChanged = inserting || spno.compare(stored, Qt::CaseInsensitive) != 0;
    if (codeChanged && RecordExists(*m_conn, QStringLiteral("bala"), F_SPNO, spno)) {
        throw QcyeRefused(QStringLiteral("商品已存在"), false);
    }
    const Params values{{QStringLiteral(":spno"), spno},
                        {QStringLiteral(":qcsl"), qcsl},
                        {QStringLiteral(":qcje"), qcje},
                        {QStringLiteral(":pccode"), openingBatch(spno)},
                        {QStringLiteral(":old"), stored}};
    if (inserting) {
        m_conn->exec(QStringLiteral("insert into bala (spno, qcsl, qcje, pccode) "
                                    "values (:spno, :qcsl, :qcje, :pccode)"),
                     values);
    } else {
        m_conn->exec(QStringLiteral("update bala set spno = :spno, qcsl = :qcsl, qcje = :qcje, pccode = :pccode "
                                    "where spno = :old"),
                     values);
    }
    tx.commit();
    qry.setValue(F_PCCODE, openingBatch(spno));
}

void QcyeBook::deleteCurrent()
{
    if (!qry.isActive() || qry.isEmpty()) {
        return;
    }
    Transaction tx(*m_conn);
    if (HasDocuments(*m_conn)) {
        throw QcyeRefused(kBusinessStarted, false);
    }
    if (qry.state() == RecordSet::State::Insert) {
        // A new row not yet written: there is nothing to delete but the row itself.
        tx.commit();
        qry.cancel();
        return;
    }
    // The stored row goes, whatever was typed into it meanwhile.
    m_conn->exec(QStringLiteral("delete from bala where spno = :spno"),
                 {{QStringLiteral(":spno"), qry.oldValue(F_SPNO).toString()}});
    tx.commit();
    if (qry.state() == RecordSet::State::Edit) {
        qry.cancel();
    }
    qry.remove();
    qry.commitUpdates();
}
