/*
 * Reads and writes the preferences text. parse takes the language from line one and the folder
 * from line four, skipping the two reserved lines, and format writes them back in the same
 * four-line layout. load and save apply these to the application's own file; load gives the
 * defaults when that file cannot be opened.
 */
#include "shell/preferences.h"

#include "platform/folderitem.h"
#include "platform/numbers.h"
#include "platform/textstream.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>

namespace Preferences {

namespace {

// Earlier versions wrote every path as it stands, so a folder line that does
// not begin with the mark reads as it always did.
constexpr char kEncodedMark = '\0';

// Per-byte checks are enough: in UTF-8, every byte of a multibyte sequence has its high bit set,
// so no such byte can equal CR, LF or NUL.
bool splitsLine(char byte)
{
    return byte == '\r' || byte == '\n' || byte == '\0';
}

QByteArray folderLine(const QString &path)
{
    const QByteArray bytes = path.toUtf8();
    // A path without line ends is written unchanged, so a '%' in it, as in 50%, stays as typed.
    if (std::none_of(bytes.begin(), bytes.end(), splitsLine))
        return bytes;
    // Example: a path a, LF, b becomes NUL then a%0Ab; a '%' in such a path becomes %25, so
    // decoding returns the path exactly.
    QByteArray line(1, kEncodedMark);
    for (const char byte : bytes) {
        if (splitsLine(byte) || byte == '%')
            line += '%' + QByteArray::number(uchar(byte), 16).rightJustified(2, '0').toUpper();
        else
            line += byte;
    }
    return line;
}

QString folderFrom(const QByteArray &line)
{
    // A line without the mark, an empty one included, is read as plain UTF-8.
    if (!line.startsWith(kEncodedMark))
        return QString::fromUtf8(line);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(line.sliced(1)));
}

} // namespace

Values parse(QIODevice *device)
{
    // Every byte of the longest path may take three in the folder line.
    platform::LineReader reader(device, 4, 3 * platform::LineReader::kMaxLineBytes);
    Values values;
    values.lingua = platform::toInteger(platform::Val(reader.readLine()));
    // Lines two and three are reserved and read only to reach line four.
    reader.readLine();
    reader.readLine();
    values.cartpa = folderFrom(reader.readLine());
    return values;
}

Values parse(const QByteArray &text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return parse(&buffer);
}

QByteArray format(const Values &values)
{
    const QByteArray lines[] = {platform::Str(values.lingua).toUtf8(), {}, {}, folderLine(values.cartpa)};
    QByteArray text;
    for (const QByteArray &line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

Values load(const platform::FolderItem &file)
{
    QFile stream;
    // A file that cannot be opened gives the struct's defaults, language 1 and folder Browser, not
    // the language 0 that an empty text would give.
    if (!file.openOwnForReading(stream))
        return Values();
    return parse(&stream);
}

bool save(const platform::FolderItem &file, const Values &values)
{
    return file.writeOwnFile(format(values));
}

} // namespace Preferences
