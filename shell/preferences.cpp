#include "shell/preferences.h"

#include "platform/folderitem.h"
#include "platform/numbers.h"
#include "platform/textstream.h"

#include <QBuffer>
#include <QFile>

namespace Preferences {

Values parse(QIODevice *device)
{
    platform::LineReader reader(device, 4);
    Values values;
    values.lingua = platform::toInteger(platform::Val(reader.readLine()));
    reader.readLine();
    reader.readLine();
    values.cartpa = reader.readTextLine();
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
    QByteArray text;
    for (const QString &line : {platform::Str(values.lingua), QString(), QString(), values.cartpa}) {
        text += line.toUtf8();
        text += '\n';
    }
    return text;
}

Values load(const platform::FolderItem &file)
{
    QFile stream;
    if (!file.openOwnForReading(stream))
        return Values();
    return parse(&stream);
}

bool save(const platform::FolderItem &file, const Values &values)
{
    return file.writeOwnFile(format(values));
}

} // namespace Preferences
