#include "platform/textstream.h"

#include <QIODevice>

namespace platform {

namespace {

// No more than the device still holds: a document is a few hundred bytes,
// and a 64 KB buffer for each read costs fresh pages every time, which
// readers on several threads then queue for.
QByteArray readChunk(QIODevice *device)
{
    constexpr qint64 kChunk = 64 * 1024;
    const qint64 size = device->isSequential() ? kChunk : qBound<qint64>(1, device->bytesAvailable(), kChunk);
    return device->read(size);
}

} // namespace

LineReader::LineReader(QIODevice *device, qsizetype maxLineBytes)
    : m_device(device), m_max(maxLineBytes)
{
}

bool LineReader::fill()
{
    if (m_eof || !m_device)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const QByteArray chunk = readChunk(m_device);
    if (chunk.isEmpty()) {
        m_eof = true;
        return false;
    }
    m_buffer.append(chunk);
    return true;
}

bool LineReader::atEnd() const
{
    return m_eof && m_pos >= m_buffer.size();
}

// Whether the text holds a carriage return that no line feed follows. A
// device that can seek is scanned to its end and put back; one that cannot is
// judged by what the first read brings.
void LineReader::decideLineEnds()
{
    m_ends = Ends::LineFeed;
    auto loneCr = [](const QByteArray &bytes, qsizetype from, bool last) {
        for (qsizetype i = bytes.indexOf('\r', from); i >= 0; i = bytes.indexOf('\r', i + 1)) {
            if (i + 1 < bytes.size() ? bytes.at(i + 1) != '\n' : last)
                return true;
        }
        return false;
    };
    if (!m_device)
        return;
    if (m_device->isSequential()) {
        fill();
        if (loneCr(m_buffer, m_pos, m_eof) || (!m_buffer.contains('\n') && m_buffer.contains('\r')))
            m_ends = Ends::CarriageReturn;
        return;
    }
    const qint64 start = m_device->pos();
    char previous = 0;
    for (;;) {
        const QByteArray chunk = readChunk(m_device);
        if (chunk.isEmpty())
            break;
        if ((previous == '\r' && chunk.at(0) != '\n') || loneCr(chunk, 0, false)) {
            m_ends = Ends::CarriageReturn;
            break;
        }
        previous = chunk.back();
    }
    if (m_ends == Ends::LineFeed && previous == '\r')
        m_ends = Ends::CarriageReturn;
    m_device->seek(start);
}

QByteArray LineReader::readLine()
{
    QByteArray line;
    readLineInto(line);
    return line;
}

QByteArrayView LineReader::readLineView()
{
    // Shrinking keeps the allocation: a document's lines then cost none.
    m_line.resize(0);
    readLineInto(m_line);
    return m_line;
}

void LineReader::readLineInto(QByteArray &line)
{
    if (m_ends == Ends::Undecided)
        decideLineEnds();
    const bool anyEnd = m_ends == Ends::LineFeed;
    bool cut = false;
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill())
            return;
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype i = m_pos;
        while (i < size && data[i] != '\r' && !(anyEnd && data[i] == '\n'))
            ++i;
        if (!cut) {
            const qsizetype room = m_max - line.size();
            const qsizetype take = qMin(room, i - m_pos);
            line.append(data + m_pos, take);
            cut = take < i - m_pos;
        }
        m_pos = i;
        if (i < size) {
            const char terminator = data[i];
            ++m_pos;
            if (anyEnd && terminator == '\r') {
                if (m_pos >= m_buffer.size())
                    fill();
                if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n')
                    ++m_pos;
            }
            return;
        }
    }
}

void CrLineWriter::writeLine(const QByteArray &line)
{
    m_bytes.append(line);
    m_bytes.append('\r');
}

} // namespace platform
