/*
 * Runs an xlrd script under a python3 found once per process and parses the JSON it prints into a
 * Sheet. The script gets the workbook path and the sheet index on its command line. Tests call
 * pythonWithXlrd first, so they can skip when no interpreter can import xlrd, and then pass that
 * interpreter to read. A Sheet holds either an error text or the parsed object, and its accessors
 * index straight into the "rows" array, so callers check error before reading cells.
 */
#pragma once

// Reads an .xls file back with an independent reader (python3's xlrd), so the
// tests check the files the way another program sees them.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace xlsread {

// A python3 that can import xlrd, or nothing.
inline std::optional<QString> pythonWithXlrd()
{
    // Function-local statics cache the probe, so it runs at most once per test process; a failed
    // search is cached too, as an empty optional.
    static std::optional<QString> found;
    static bool searched = false;
    if (!searched) {
        searched = true;
        // The name on PATH is tried first, then the absolute path; the first interpreter that
        // imports xlrd and exits with 0 is kept.
        for (const QString& exe : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
            QProcess p;
            p.start(exe, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
            // A candidate that takes longer than 20 s, crashes or fails the import is passed over,
            // and found stays empty for it.
            if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
                found = exe;
                break;
            }
        }
    }
    return found;
}

// Every cell of one sheet: type (xlrd: 0 empty, 1 text, 2 number), value,
// number format and boldness; the merged ranges; the sheet count and names.
inline const char* kScript = R"PY(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(int(sys.argv[2]))
rows = []
for r in range(sh.nrows):
    row = []
    for c in range(sh.ncols):
        cell = sh.cell(r, c)
        xf = book.xf_list[cell.xf_index]
        row.append({"t": cell.ctype, "v": cell.value,
                    "f": book.format_map[xf.format_key].format_str,
                    "b": bool(book.font_list[xf.font_index].bold)})
    rows.append(row)
out = {"sheets": book.nsheets, "names": book.sheet_names(), "name": sh.name, "rows": rows,
       "merged": [list(m) for m in sh.merged_cells], "codepage": book.codepage}
sys.stdout.write(json.dumps(out, ensure_ascii=False))
)PY";

// Each accessor rereads the rows array from doc on every call and checks no bounds of its own, so
// callers keep r below rowCount.
struct Sheet {
    QString error;  // empty when read
    QJsonObject doc;
    QJsonArray rows() const { return doc.value(QStringLiteral("rows")).toArray(); }
    int rowCount() const { return static_cast<int>(rows().size()); }
    QJsonObject cell(int r, int c) const { return rows().at(r).toArray().at(c).toObject(); }
    int type(int r, int c) const { return cell(r, c).value(QStringLiteral("t")).toInt(); }
    QString text(int r, int c) const { return cell(r, c).value(QStringLiteral("v")).toString(); }
    double number(int r, int c) const { return cell(r, c).value(QStringLiteral("v")).toDouble(); }
    QString format(int r, int c) const { return cell(r, c).value(QStringLiteral("f")).toString(); }
    bool bold(int r, int c) const { return cell(r, c).value(QStringLiteral("b")).toBool(); }
};

// The script runs through -c, so inside it sys.argv[1] is the path and sys.argv[2] the sheet
// index; sheet defaults to the first.
inline Sheet read(const QString& python, const QString& path, int sheet = 0)
{
    Sheet s;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script writes with ensure_ascii=False, so sheet names and Chinese texts leave as raw
    // characters; UTF-8 output keeps them intact for fromJson.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kScript), path, QString::number(sheet)});
    // A run longer than 60 s and a non-zero exit both end here; stderr carries Python's traceback
    // when there is one.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        s.error = QString::fromUtf8(p.readAllStandardError());
        // A timed-out or killed run can leave stderr empty, and the fixed text keeps error
        // non-empty, so callers can still tell failure from success.
        if (s.error.isEmpty()) {
            s.error = QStringLiteral("xlrd did not finish");
        }
        return s;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &err);
    // Output that is not valid JSON, such as a cut-off write, is reported with the parser's
    // message, and doc stays empty.
    if (err.error != QJsonParseError::NoError) {
        s.error = err.errorString();
        return s;
    }
    s.doc = doc.object();
    return s;
}

}  // namespace xlsread
