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

LineReader::LineReader(QIODevice *device, qsizetype maxLines, qsizetype maxLineBytes)
    : m_device(device), m_maxLines(maxLines), m_max(maxLineBytes)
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

void LineReader::endHere()
{
    m_eof = true;
    m_buffer.clear();
    m_pos = 0;
}

// Whether the text holds a carriage return that no line feed follows. The
// text looked at is what a reading by carriage returns would take: it ends
// at a line longer than the bound or after the caller's lines. A device that
// can seek is scanned that far and put back; one that cannot is judged by
// what the first read brings.
void LineReader::decideLineEnds()
{
    m_ends = Ends::LineFeed;
    if (!m_device)
        return;
    if (m_device->isSequential()) {
        fill();
        bool loneCr = false;
        for (qsizetype i = m_buffer.indexOf('\r', m_pos); i >= 0 && !loneCr; i = m_buffer.indexOf('\r', i + 1))
            loneCr = i + 1 < m_buffer.size() ? m_buffer.at(i + 1) != '\n' : m_eof;
        if (loneCr || (!m_buffer.contains('\n') && m_buffer.contains('\r')))
            m_ends = Ends::CarriageReturn;
        return;
    }
    const qint64 start = m_device->pos();
    qsizetype lines = 0;
    qsizetype run = 0; // bytes of the line so far
    bool crLast = false; // the previous chunk ended in a carriage return
    bool done = false;
    while (!done) {
        const QByteArray chunk = readChunk(m_device);
        if (chunk.isEmpty())
            break;
        if (crLast && chunk.at(0) != '\n') {
            m_ends = Ends::CarriageReturn;
            break;
        }
        crLast = false;
        for (qsizetype from = 0;;) {
            const qsizetype cr = chunk.indexOf('\r', from);
            run += (cr < 0 ? chunk.size() : cr) - from;
            if (run > m_max || cr < 0 || (m_maxLines >= 0 && ++lines > m_maxLines)) {
                done = cr >= 0 || run > m_max;
                break;
            }
            run = 0;
            from = cr + 1;
            if (from == chunk.size()) {
                crLast = true;
                break;
            }
            if (chunk.at(from) != '\n') {
                m_ends = Ends::CarriageReturn;
                done = true;
                break;
            }
        }
    }
    if (crLast && m_ends == Ends::LineFeed)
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
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill())
            return;
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype i = m_pos;
        while (i < size && data[i] != '\r' && !(anyEnd && data[i] == '\n'))
            ++i;
        if (line.size() + (i - m_pos) > m_max) {
            line.resize(0);
            endHere();
            return;
        }
        line.append(data + m_pos, i - m_pos);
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
