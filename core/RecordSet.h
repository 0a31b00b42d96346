#pragma once

#include "Db.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

// A client-side row set: the dataset behaviour the forms rely on.
//
// Rows are read once into memory (open) or built in code (addField + append).
// Edits are cached: post() keeps the change in memory, applyUpdates() writes all
// pending inserts, changes and deletions inside the caller's transaction, and the
// rows are marked clean only when that transaction commits. cancelUpdates()
// throws the pending changes away.
class RecordSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class RowStatus { Unchanged, Inserted, Modified };

    using Hook = std::function<void(RecordSet&)>;
    using CalcFn = std::function<QVariant(const RecordSet&, int row)>;

    explicit RecordSet(Connection* conn = nullptr, QObject* parent = nullptr);
    ~RecordSet() override;

    // ---- definition
    void setConnection(Connection* conn) { m_conn = conn; }
    Connection* connection() const { return m_conn; }
    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value);
    void clearParams() { m_params.clear(); }
    // Rows written back go to this table; keyFields identify a row. Only fields
    // that are columns of the table are written.
    void setUpdateTable(const QString& table, const QStringList& keyFields);
    // A field defined in code (for record sets without SQL, or extra fields).
    void addField(const QString& name, QMetaType::Type type = QMetaType::QString);
    // A field computed per row; its type, when given, is what fieldType says
    // of it (a grid lays out a column of numbers before any row holds one).
    void addCalcField(const QString& name, CalcFn fn, QMetaType::Type type = QMetaType::UnknownType);

    // ---- opening
    void open();    // runs the SQL with the parameters and reads every row (see setFetchOnDemand)
    void openEmpty();  // makes the record set active with its defined fields and no rows
    // Makes the record set active with its defined fields and these rows, each
    // holding one value per field in the order the fields were added; nothing is
    // pending (for result sets built in code).
    void openRows(QVector<QVector<QVariant>> rows);
    void close();
    void requery() { open(); }
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // A long read-only list may read its rows as they are needed: open() then
    // reads the first `pageRows` rows, the grid asks for more as it scrolls
    // (fetchMore), and whatever needs every row (recordCount, last, moving or
    // reading past the rows read, walking, locating, sorting, any edit) reads
    // the rest first, so it sees exactly the rows a whole read gives. All rows
    // come from the one statement open() runs, so they are those of one state
    // of the file, whatever other workstations write meanwhile. The statement
    // stays open between pages only while the program is busy elsewhere: the
    // rest is read in short steps whenever the program is idle, and at once
    // before this connection begins a transaction, writes, hands out its
    // handle or closes; a failure of that read stays with the list (fetchAll
    // throws it) and does not stop the save or the copy that came first.
    // Opened inside a transaction, the list is read whole.
    // 0 (default): open() reads every row.
    void setFetchOnDemand(int pageRows) { m_pageRows = qMax(0, pageRows); }
    int fetchOnDemand() const { return m_pageRows; }
    // Whether the rest is read while the program is idle (on by default). Off
    // only where the views alone are to read on, as a test of the grid's own
    // reading does; the statement then stays open until a page needs it read.
    void setReadRestWhenIdle(bool on);
    // Rows read so far; all of them once nothing is left to read.
    int loadedCount() const { return static_cast<int>(m_rows.size()); }
    bool allFetched() const { return m_reader == nullptr && !m_readError; }
    // Reads up to `rows` more rows (emits rowsFetched).
    void fetchMore(int rows);
    // Reads every row not read yet. A read that failed throws its failure
    // again here until the list is opened again: its rows are not all there.
    void fetchAll() const;

    // ---- fields
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const;  // -1 when missing (case-insensitive)
    // True for stored and calculated fields.
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0 || calcIndex(name) >= 0; }
    QMetaType::Type fieldType(const QString& name) const;

    // ---- navigation
    int recordCount() const
    {
        fetchAll();
        return static_cast<int>(m_rows.size());
    }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_cur; }  // -1 when empty
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    // Runs fn on every row without moving what the user sees.
    void forEachRow(const std::function<void(int row)>& fn) const;
    // Finds the first row whose field equals value; moves there when found.
    bool locate(const QString& field, const QVariant& value);
    // Orders the rows in memory by a stored or calculated field: numbers as
    // numbers, texts without regard to letter case, empty values first; rows
    // that compare equal keep their order. The current record stays current.
    void sortRows(const QString& field, bool descending = false);

    // ---- values of the current row
    QVariant value(const QString& field) const;
    QString asString(const QString& field) const;   // null -> ""
    double asFloat(const QString& field) const;     // null -> 0
    qint64 asInteger(const QString& field) const;   // null -> 0
    // How asString and asInteger read a value, for values taken by position.
    static QString textOf(const QVariant& v);
    static qint64 integerOf(const QVariant& v);
    bool isNull(const QString& field) const { return value(field).isNull(); }
    // The value as read from the database (or last applied); null for an inserted row.
    QVariant oldValue(const QString& field) const;
    // Requires Edit or Insert state. A text loses its control characters.
    void setValue(const QString& field, const QVariant& value);
    // Values of any row.
    QVariant valueAt(int row, const QString& field) const;
    // A value the caller has written to the database itself: the row's current
    // and stored value both take it, and the row stays as clean or as changed as
    // it was. Emits rowChanged.
    void setStoredValue(int row, const QString& field, const QVariant& value);
    // The same by field position (fieldIndex), for loops over many rows.
    const QVariant& valueAt(int row, int field) const { return m_rows[row].cur[field]; }
    void setStoredValue(int row, int field, const QVariant& value);
    RowStatus rowStatus(int row) const;

    // ---- editing
    void edit();
    void append();   // a new row at the end, in Insert state
    void insert();   // a new row before the current one, in Insert state
    void post();
    void cancel();
    void remove();   // deletes the current row (cached, or at once when writing through)
    void emptyRows();  // removes every row without caching deletions (for in-memory sets)

    // Whether the row being edited or inserted was changed since edit() or
    // append()/insert(); the defaults a new row gets from onNewRecord do not count.
    bool modified() const { return m_modified; }
    // Leaving a new row that was never changed (moving, appending another) drops
    // it instead of posting it. Off by default.
    void setDropUntouchedInsert(bool on) { m_dropUntouched = on; }
    bool dropUntouchedInsert() const { return m_dropUntouched; }
    // Each post and each deletion is written to the update table at once, in a
    // short transaction of its own (the connection must not be in one). A write
    // the database refuses throws and leaves the row as it was: still in edit or
    // insert with what was typed, or still in the list. Off by default (cached).
    void setWriteThrough(bool on) { m_writeThrough = on; }
    bool writeThrough() const { return m_writeThrough; }

    // Sets a field of one row that the program fills in itself (a save stamping
    // its lines), without moving to the row or going through edit and post and
    // their hooks; browsing, with cached updates only. The value is taken as
    // setValue takes it, and the row counts as changed once it holds a value
    // that differs from the stored one (an inserted row stays inserted), as a
    // post finds. Emits rowChanged.
    void setRowValue(int row, int field, const QVariant& value);

    bool updatesPending() const;
    // Writes pending changes inside tx; the changes are forgotten only when tx commits.
    void applyUpdates(Transaction& tx);
    void cancelUpdates();
    // Forgets pending changes as if they had been written (after a successful apply).
    void commitUpdates();

    // ---- hooks
    Hook onNewRecord;   // fill defaults of a new row
    Hook beforePost;    // throw (e.g. Refused) to refuse the post
    Hook afterPost;
    Hook afterDelete;
    Hook afterScroll;
    Hook afterCancel;
    // Called after a field of the current row was set (also by a hook itself, so
    // one change can lead to another, as a price to an amount).
    std::function<void(RecordSet&, const QString& field)> onFieldChange;

Q_SIGNALS:
    void reset();                 // opened, closed or rows rebuilt
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void rowsFetched(int first, int last);  // read on demand, appended at the end
    void currentRowChanged(int row);
    void stateChanged();

private:
    struct Row {
        QVector<QVariant> cur;
        QVector<QVariant> old;
        RowStatus status = RowStatus::Unchanged;
    };
    struct CalcField {
        QString name;
        CalcFn fn;
        QMetaType::Type type;
    };

    int requireField(const QString& name) const;
    void requireActive() const;
    // Posts a pending edit, or drops an untouched insert when asked to; returns
    // the position of a dropped row, -1 otherwise.
    int checkBrowse(const char* what);
    // Writes one row (an insert, a change, or a deletion) to the update table.
    struct Writer;
    void writeRowNow(const Row& r, bool deleted);
    void setCurrent(int row, bool force = false);
    // No rows and nothing waiting to be written, browsing; the views start over.
    void browseNoRows();
    Row newRow() const;
    QStringList tableColumns() const;
    int calcIndex(const QString& name) const;

    Connection* m_conn = nullptr;
    QString m_sql;
    Params m_params;
    QString m_table;
    QStringList m_keys;
    QStringList m_fields;
    QVector<QMetaType::Type> m_types;
    QVector<CalcField> m_calc;
    // Rows read on demand are added to a list the caller may see as constant.
    mutable QVector<Row> m_rows;
    int m_pageRows = 0;
    // The statement of the rows not read yet, standing on the next one; null
    // once read to its end.
    mutable std::unique_ptr<RowReader> m_reader;
    int m_readerColumns = 0;
    mutable std::optional<DbError> m_readError;
    bool m_readWhenIdle = true;
    QTimer* m_idleRead = nullptr;
    // Reads up to `count` rows (all when negative), stopping early once
    // `budgetMs` have passed (when given).
    void readRows(int count, qint64 budgetMs = -1) const;
    void readWhileIdle();
    void startIdleRead();
    // Lets go of the statement of the rows not read yet, and of its failure.
    void dropReader();
    // The reader's row, stored and current values alike.
    static Row readRow(const RowReader& q, int sqlCount, int fieldCount);
    // The row a value is set in, read first when it lies beyond the rows read;
    // DbError when there is no such row or field.
    Row& rowToSet(int row, int field);
    QVector<Row> m_deleted;
    State m_state = State::Inactive;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    // Edit state: the row as it was before edit(), restored by cancel().
    Row m_editBackup;
    int m_insertedAt = -1;
    bool m_modified = false;
    bool m_dropUntouched = false;
    bool m_writeThrough = false;
    QVector<QPair<QString, QMetaType::Type>> m_extraFields;
    QHash<QString, int> m_index;  // lower-case name -> field position
    mutable QStringList m_tableColumnsCache;
    // Per column of the update table: whether it is declared a number column.
    mutable QVector<bool> m_numericColumnsCache;
};
