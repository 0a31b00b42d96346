#include "GbkLines.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

QStringList ReadGbkLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The sentinel line feed makes a lead byte cut off at the end of the file an
    // invalid pair (shown as U+FFFD) instead of a byte the decoder silently keeps.
    const QByteArray bytes = f.readAll() + '\n';
    QStringDecoder gbk("GBK");
    QString text;
    if (gbk.isValid()) {
        text = gbk.decode(bytes);
        // The codec's table turns the single byte 0xFF, which is no GBK character,
        // into a private-use character; show it like any other invalid byte.
        text.replace(QChar(0xF8F5), QChar(QChar::ReplacementCharacter));
    } else {
        // Without a GBK codec ASCII still reads right; anything else shows as U+FFFD.
        text = QString::fromUtf8(bytes);
    }
    text.chop(1);

    QStringList lines;
    QString cur;
    bool pending = false;  // a line has started since the last break
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
            pending = false;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
        } else {
            cur += c;
            pending = true;
        }
    }
    if (pending) {
        lines << cur;
    }
    return lines;
}

std::optional<QByteArray> EncodeGbk(const QString& text)
{
    // The encoder's own replacement for a character it lacks is "?".
    QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
    if (!gbk.isValid()) {
        return std::nullopt;
    }
    return QByteArray(gbk.encode(text));
}

void WriteGbkLines(const QString& path, const QStringList& lines)
{
    const QString shown = QDir::toNativeSeparators(path);
    QByteArray data;
    for (const QString& line : lines) {
        const std::optional<QByteArray> bytes = EncodeGbk(line);
        if (!bytes) {
            throw FileWriteError(QStringLiteral("无法写入文件 %1").arg(shown));
        }
        data += *bytes;
        data += "\r\n";
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        throw FileWriteError(QStringLiteral("无法写入文件 %1").arg(shown));
    }
}
