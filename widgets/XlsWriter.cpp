/*
 * Builds an Excel 97-2003 workbook in memory and writes it through libgsf as the Workbook stream
 * of an OLE compound file. The setters only record cells, widths and merges per sheet, and collect
 * shared strings, number formats and styles for the whole workbook. Nothing is encoded until
 * workbookStream writes the globals (fonts, formats, XFs, sheet directory, shared string table and
 * its index) and then appends each sheet's stream, patching the sheet offsets once they are known.
 * Bytes does the little-endian encoding and Stream frames records with an id and a length.
 */
#include "XlsWriter.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace {

// Record identifiers of the BIFF8 records written here.
enum : quint16 {
    kBOF = 0x0809,
    kEOF = 0x000A,
    kCODEPAGE = 0x0042,
    kWINDOW1 = 0x003D,
    kDATEMODE = 0x0022,
    kFONT = 0x0031,
    kFORMAT = 0x041E,
    kXF = 0x00E0,
    kSTYLE = 0x0293,
    kBOUNDSHEET = 0x0085,
    kSST = 0x00FC,
    kCONTINUE = 0x003C,
    kEXTSST = 0x00FF,
    kDIMENSIONS = 0x0200,
    kCOLINFO = 0x007D,
    kLABELSST = 0x00FD,
    kNUMBER = 0x0203,
    kMERGEDCELLS = 0x00E5,
    kWINDOW2 = 0x023E,
};

// Largest record body BIFF8 allows; longer data goes on in CONTINUE records.
constexpr int kMaxBody = 8224;
// Style XFs every workbook carries before its cell XFs.
constexpr int kStyleXfCount = 15;
// Format indices below 164 are built in; formatIndex hands out 164, 165 and so on to formats in
// the order they are first seen.
constexpr int kFirstCustomFormat = 164;

// Appends little-endian integers, IEEE doubles and BIFF8 strings to a byte array.
class Bytes {
public:
    void u8(quint8 v) { m_data.append(static_cast<char>(v)); }
    void u16(quint16 v)
    {
        u8(static_cast<quint8>(v & 0xFF));
        u8(static_cast<quint8>(v >> 8));
    }
    void u32(quint32 v)
    {
        u16(static_cast<quint16>(v & 0xFFFF));
        u16(static_cast<quint16>(v >> 16));
    }
    void f64(double d)
    {
        // The double's bits are copied unchanged and written low half first.
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        u32(static_cast<quint32>(bits & 0xFFFFFFFFu));
        u32(static_cast<quint32>(bits >> 32));
    }
    void raw(const QByteArray& b) { m_data.append(b); }
    // Unicode text with an 8-bit length, always stored as UTF-16.
    void str8(const QString& s)
    {
        // Longer names are cut to 255 characters, the most an 8-bit length holds; the 0x01 flag
        // marks uncompressed 16-bit characters.
        const QString t = s.left(255);
        u8(static_cast<quint8>(t.size()));
        u8(0x01);
        utf16(t);
    }
    // Unicode text with a 16-bit length, always stored as UTF-16.
    void str16(const QString& s)
    {
        u16(static_cast<quint16>(s.size()));
        u8(0x01);
        utf16(s);
    }
    void utf16(const QString& s)
    {
        for (QChar c : s) {
            u16(c.unicode());
        }
    }
    const QByteArray& data() const { return m_data; }
    int size() const { return static_cast<int>(m_data.size()); }

private:
    QByteArray m_data;
};

class Stream {
public:
    // Writes one record; returns the stream position of its body.
    int record(quint16 id, const QByteArray& body)
    {
        // The SST is split into parts before it reaches here and MERGEDCELLS is written in chunks,
        // so those bodies stay under the limit.
        if (body.size() > kMaxBody) {
            throw std::logic_error("BIFF record too long");
        }
        m_out.u16(id);
        m_out.u16(static_cast<quint16>(body.size()));
        // The returned position lets callers patch fields later, as is done with BOUNDSHEET's
        // offset.
        const int at = m_out.size();
        m_out.raw(body);
        return at;
    }
    int record(quint16 id, const Bytes& body) { return record(id, body.data()); }
    int pos() const { return m_out.size(); }
    QByteArray bytes() const { return m_out.data(); }

private:
    Bytes m_out;
};

QByteArray bofBody(quint16 type)
{
    Bytes b;
    b.u16(0x0600);      // BIFF8
    b.u16(type);        // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB);      // build
    b.u16(0x07CC);      // year
    b.u32(0x00000000);  // file history
    b.u32(0x00000006);  // lowest version that can read all records
    return b.data();
}

QByteArray fontBody(bool bold)
{
    Bytes b;
    b.u16(240);  // 12 pt, in twips
    b.u16(bold ? 0x0001 : 0x0000);
    b.u16(0x7FFF);  // window text colour
    b.u16(bold ? 700 : 400);
    b.u16(0);    // no super/subscript
    b.u8(0);     // no underline
    b.u8(0);     // family
    b.u8(0x86);  // GBK character set, so Chinese shows in the intended face
    b.u8(0);
    b.str8(QStringLiteral("宋体"));
    return b.data();
}

QByteArray xfBody(int font, int format, bool styleXf)
{
    Bytes b;
    b.u16(static_cast<quint16>(font));
    b.u16(static_cast<quint16>(format));
    // Style XFs: locked, style, parent 0xFFF. Cell XFs: locked, parent style 0.
    b.u16(styleXf ? 0xFFF5 : 0x0001);
    b.u8(0x20);  // general horizontal alignment, bottom vertical
    b.u8(0);     // no rotation
    b.u8(0);
    // Style XFs other than Normal leave all but the font to Normal; cell XFs set everything.
    b.u8(styleXf ? 0xF4 : 0xFC);
    b.u32(0);  // no borders
    b.u32(0);
    b.u16(static_cast<quint16>(64 | (65 << 7)));  // automatic pattern colours
    return b.data();
}

}  // namespace

XlsWriter::XlsWriter(const QString& firstSheetName)
{
    m_sheets.append(Sheet{firstSheetName, {}, {}, {}});
}

// Sheet indices count from 0, and the first sheet, made by the constructor, is 0.
int XlsWriter::addSheet(const QString& name)
{
    m_sheets.append(Sheet{name, {}, {}, {}});
    m_current = static_cast<int>(m_sheets.size()) - 1;
    return m_current;
}

void XlsWriter::setSheet(int index)
{
    if (index < 0 || index >= m_sheets.size()) {
        throw std::out_of_range("no such sheet");
    }
    m_current = index;
}

// Returns 0 for General and the built-in 1 and 2 for "0" and "0.00". Any other text gets a custom
// index, reused when the same text comes again: "#,##0" followed by "0.0%" gives 164 and 165.
int XlsWriter::formatIndex(const QString& format)
{
    if (format.isEmpty()) {
        return 0;
    }
    if (format == QLatin1String("0")) {
        return 1;
    }
    if (format == QLatin1String("0.00")) {
        return 2;
    }
    for (const auto& f : m_formats) {
        if (f.second == format) {
            return f.first;
        }
    }
    const int idx = kFirstCustomFormat + static_cast<int>(m_formats.size());
    m_formats.append({idx, format});
    return idx;
}

int XlsWriter::styleIndex(const QString& format, bool bold)
{
    // Styles are shared across sheets; the returned XF index is 15 plus the style's position, so
    // the first style used is XF 15.
    const Style s{formatIndex(format), bold};
    const qsizetype i = m_styles.indexOf(s);
    if (i >= 0) {
        return kStyleXfCount + static_cast<int>(i);
    }
    m_styles.append(s);
    return kStyleXfCount + static_cast<int>(m_styles.size()) - 1;
}

void XlsWriter::checkCell(int row, int col) const
{
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols) {
        throw std::out_of_range("cell outside an Excel 97-2003 worksheet");
    }
}

void XlsWriter::putCell(const Cell& c)
{
    m_sheets[m_current].cells.append(c);
}

void XlsWriter::setText(int row, int col, const QString& text, bool bold)
{
    checkCell(row, col);
    // The text is cut to 32767 characters before the lookup, so two texts that differ only past
    // that point share an entry.
    const QString t = text.left(32767);
    // Equal texts share one SST entry; m_stringUses counts every use, for the SST's total count.
    int idx = m_stringIndex.value(t, -1);
    if (idx < 0) {
        idx = static_cast<int>(m_strings.size());
        m_strings << t;
        m_stringIndex.insert(t, idx);
    }
    ++m_stringUses;
    // Text cells always use the General format.
    putCell(Cell{row, col, styleIndex(QString(), bold), idx, 0.0});
}

void XlsWriter::setNumber(int row, int col, double value, const QString& format, bool bold)
{
    checkCell(row, col);
    putCell(Cell{row, col, styleIndex(format, bold), -1, value});
}

void XlsWriter::setColumnWidth(int col, int pixels)
{
    // Row 0 only lets checkCell test the column.
    checkCell(0, col);
    m_sheets[m_current].widths.insert(col, pixels);
}

void XlsWriter::mergeCells(int firstRow, int firstCol, int lastRow, int lastCol)
{
    checkCell(firstRow, firstCol);
    checkCell(lastRow, lastCol);
    m_sheets[m_current].merges.append({firstRow, firstCol, lastRow, lastCol});
}

QByteArray XlsWriter::sheetStream(const Sheet& sheet, bool active) const
{
    // Cells in row order; a cell set twice keeps its last value.
    QVector<Cell> cells = sheet.cells;
    // stable_sort keeps the order of writes within a cell, so the merge of duplicates below keeps
    // the last write.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    QVector<Cell> unique;
    unique.reserve(cells.size());
    for (const Cell& c : cells) {
        if (!unique.isEmpty() && unique.last().row == c.row && unique.last().col == c.col) {
            unique.last() = c;
        } else {
            unique.append(c);
        }
    }

    Stream s;
    s.record(kBOF, bofBody(0x0010));
    {
        // DIMENSIONS takes the first used row and column and one past the last; an empty sheet
        // writes all zeros. For example, cells at (2,1) and (5,4) give rows 2 to 6 and columns 1
        // to 5.
        int rMin = 0, rMax = 0, cMin = 0, cMax = 0;
        if (!unique.isEmpty()) {
            rMin = unique.first().row;
            rMax = unique.last().row + 1;
            cMin = INT_MAX;
            for (const Cell& c : unique) {
                cMin = std::min(cMin, c.col);
                cMax = std::max(cMax, c.col + 1);
            }
        }
        Bytes b;
        b.u32(static_cast<quint32>(rMin));
        b.u32(static_cast<quint32>(rMax));
        b.u16(static_cast<quint16>(cMin));
        b.u16(static_cast<quint16>(cMax));
        b.u16(0);
        s.record(kDIMENSIONS, b);
    }
    for (auto it = sheet.widths.cbegin(); it != sheet.widths.cend(); ++it) {
        Bytes b;
        b.u16(static_cast<quint16>(it.key()));
        b.u16(static_cast<quint16>(it.key()));
        // Width in 1/256 of the width of a digit (about 7 pixels).
        b.u16(static_cast<quint16>(std::clamp(it.value() * 256 / 7, 256, 255 * 256)));
        // Columns with a width use XF 15, the first cell XF, which workbookStream always writes.
        b.u16(kStyleXfCount);
        b.u16(0);
        b.u16(0);
        s.record(kCOLINFO, b);
    }
    for (const Cell& c : unique) {
        Bytes b;
        b.u16(static_cast<quint16>(c.row));
        b.u16(static_cast<quint16>(c.col));
        b.u16(static_cast<quint16>(c.xf));
        if (c.sst >= 0) {
            b.u32(static_cast<quint32>(c.sst));
            s.record(kLABELSST, b);
        } else {
            b.f64(c.number);
            s.record(kNUMBER, b);
        }
    }
    // Up to 1000 ranges per record keeps the body at 2 + 8000 bytes, under the 8224 limit.
    for (int i = 0; i < sheet.merges.size(); i += 1000) {
        const int n = std::min(1000, static_cast<int>(sheet.merges.size()) - i);
        Bytes b;
        b.u16(static_cast<quint16>(n));
        for (int k = i; k < i + n; ++k) {
            // MERGEDCELLS stores first row, last row, first column, last column, unlike the
            // struct's order.
            b.u16(static_cast<quint16>(sheet.merges[k].r1));
            b.u16(static_cast<quint16>(sheet.merges[k].r2));
            b.u16(static_cast<quint16>(sheet.merges[k].c1));
            b.u16(static_cast<quint16>(sheet.merges[k].c2));
        }
        s.record(kMERGEDCELLS, b);
    }
    {
        Bytes b;
        // Grid, headers, zeros, automatic grid colour, outline; the first sheet
        // is also selected and shown.
        b.u16(active ? 0x06B6 : 0x00B6);
        b.u16(0);
        b.u16(0);
        b.u16(64);
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        s.record(kWINDOW2, b);
    }
    s.record(kEOF, QByteArray());
    return s.bytes();
}

QByteArray XlsWriter::workbookStream() const
{
    const QStringList& strings = m_strings;

    // The SST split into record bodies; where each string starts.
    QVector<QByteArray> sstParts;
    QVector<QPair<int, int>> stringAt;  // (part, offset in the part's body)
    {
        QByteArray cur;
        Bytes head;
        // The SST header holds the total uses, then the count of unique strings.
        head.u32(m_stringUses);
        head.u32(static_cast<quint32>(strings.size()));
        cur = head.data();
        for (const QString& s : strings) {
            // The length, the flags and the first character stay together.
            if (cur.size() + 3 + 2 > kMaxBody) {
                sstParts << cur;
                cur.clear();
            }
            // Offsets are relative to the part's body; EXTSST converts them to stream positions.
            stringAt.append({static_cast<int>(sstParts.size()), static_cast<int>(cur.size())});
            Bytes h;
            h.u16(static_cast<quint16>(s.size()));
            h.u8(0x01);
            cur += h.data();
            Bytes chars;
            chars.utf16(s);
            QByteArray rest = chars.data();
            while (!rest.isEmpty()) {
                // Room is rounded down to an even number so a UTF-16 character is never split
                // across records. With no room left, the part is closed and the next one starts
                // with the repeated 0x01 flag byte.
                const int room = (kMaxBody - static_cast<int>(cur.size())) & ~1;
                if (room <= 0) {
                    sstParts << cur;
                    cur = QByteArray(1, '\x01');  // a continued string repeats its flags
                    continue;
                }
                const int take = std::min(room, static_cast<int>(rest.size()));
                cur += rest.left(take);
                rest.remove(0, take);
                // A new part is opened only while characters remain, so a string that ends exactly
                // at a part's end leaves cur full, and the next string's check starts a fresh
                // part.
                if (!rest.isEmpty()) {
                    sstParts << cur;
                    cur = QByteArray(1, '\x01');
                }
            }
        }
        sstParts << cur;
    }

    // ---- workbook globals
    Stream g;
    g.record(kBOF, bofBody(0x0005));
    {
        Bytes b;
        b.u16(1200);  // UTF-16
        g.record(kCODEPAGE, b);
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0x4000);
        b.u16(0x2000);
        b.u16(0x0038);  // scroll bars and sheet tabs shown
        b.u16(0);       // active sheet
        b.u16(0);       // first visible tab
        b.u16(1);       // selected sheets
        b.u16(600);     // tab bar width
        g.record(kWINDOW1, b);
    }
    {
        Bytes b;
        b.u16(0);  // 1900 date system
        g.record(kDATEMODE, b);
    }
    // Fonts 0-3 are the default font (index 4 does not exist); font 5 is bold.
    for (int i = 0; i < 4; ++i) {
        g.record(kFONT, fontBody(false));
    }
    g.record(kFONT, fontBody(true));
    for (const auto& f : m_formats) {
        Bytes b;
        b.u16(static_cast<quint16>(f.first));
        b.str16(f.second);
        g.record(kFORMAT, b);
    }
    g.record(kXF, [] {
        QByteArray d = xfBody(0, 0, true);
        // Byte 9 is the flags byte that styleXf sets in xfBody.
        d[9] = 0x00;  // the Normal style defines every attribute
        return d;
    }());
    for (int i = 1; i < kStyleXfCount; ++i) {
        g.record(kXF, xfBody(0, 0, true));
    }
    // With no cells at all, one General cell XF is still written, so XF 15 exists for COLINFO.
    QVector<Style> styles = m_styles;
    if (styles.isEmpty()) {
        styles.append({0, false});
    }
    for (const Style& s : styles) {
        // Written in m_styles order, so each style's XF index matches what styleIndex returned.
        g.record(kXF, xfBody(s.bold ? 5 : 0, s.format, false));
    }
    {
        Bytes b;
        b.u16(0x8000);  // built-in style, XF 0
        b.u8(0x00);     // Normal
        b.u8(0xFF);
        g.record(kSTYLE, b);
    }
    QVector<int> sheetOffsetAt;
    for (const Sheet& sh : m_sheets) {
        Bytes b;
        b.u32(0);  // stream position of the sheet's BOF, patched below
        b.u8(0);   // visible
        b.u8(0);   // worksheet
        b.str8(sh.name);
        // Remembers where each sheet's offset field lies, to be patched once the globals are
        // complete.
        sheetOffsetAt << g.record(kBOUNDSHEET, b);
    }
    QVector<int> partStart;  // stream position of each SST/CONTINUE record
    for (int i = 0; i < sstParts.size(); ++i) {
        partStart << g.pos();
        g.record(i == 0 ? kSST : kCONTINUE, sstParts[i]);
    }
    {
        const int n = static_cast<int>(strings.size());
        // At least 8 strings per bucket, and more once there are 1024 or more, which keeps the
        // index at 128 entries at most. For example, 300 strings give 8 per bucket and 38 entries.
        const int perBucket = std::max(8, n / 128 + 1);
        Bytes b;
        b.u16(static_cast<quint16>(perBucket));
        for (int i = 0; i < n; i += perBucket) {
            const auto [part, off] = stringAt[i];
            // Each entry gives the stream position of the string's start and its offset within its
            // record, both counting the 4-byte record header.
            b.u32(static_cast<quint32>(partStart[part] + 4 + off));
            b.u16(static_cast<quint16>(4 + off));
            b.u16(0);
        }
        g.record(kEXTSST, b);
    }
    g.record(kEOF, QByteArray());

    QByteArray out = g.bytes();
    for (int i = 0; i < m_sheets.size(); ++i) {
        // out.size() is where this sheet's BOF will start, since the sheets are appended one after
        // another.
        qToLittleEndian<quint32>(static_cast<quint32>(out.size()), out.data() + sheetOffsetAt[i]);
        // Only the first sheet is written selected, matching the active sheet 0 in WINDOW1.
        out += sheetStream(m_sheets[i], i == 0);
    }
    return out;
}

void XlsWriter::save(const QString& path) const
{
    const QByteArray stream = workbookStream();
    // gsf_init is called on every save, before any libgsf objects are made.
    gsf_init();
    GError* err = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &err);
    if (sink == nullptr) {
        const QString msg = err != nullptr ? QString::fromUtf8(err->message) : path;
        if (err != nullptr) {
            g_error_free(err);
        }
        throw std::runtime_error(msg.toStdString());
    }
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* book = gsf_outfile_new_child(ole, "Workbook", FALSE);
    // Closing happens even after a failed write, and every close result is folded into ok.
    bool ok = book != nullptr && gsf_output_write(book, static_cast<size_t>(stream.size()),
                                                  reinterpret_cast<const guint8*>(stream.constData()));
    if (book != nullptr) {
        ok = gsf_output_close(book) && ok;
        g_object_unref(book);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    QString msg;
    // A sink error replaces the generic message with the text libgsf reports.
    if (const GError* e = gsf_output_error(sink)) {
        msg = QString::fromUtf8(e->message);
        ok = false;
    }
    // Closes the sink only if the compound file's close left it open.
    if (!gsf_output_is_closed(sink)) {
        ok = gsf_output_close(sink) && ok;
    }
    g_object_unref(sink);
    if (!ok) {
        throw std::runtime_error(
            (msg.isEmpty() ? QStringLiteral("Cannot write ") + path : msg).toStdString());
    }
}
