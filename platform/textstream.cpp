#include "platform/textstream.h"

#include <QIODevice>

namespace platform {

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
    const QByteArray chunk = m_device->read(64 * 1024);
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

QByteArray LineReader::readLine()
{
    QByteArray line;
    bool cut = false;
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill())
            return line;
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype i = m_pos;
        while (i < size && data[i] != '\r' && data[i] != '\n')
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
            if (terminator == '\r') {
                if (m_pos >= m_buffer.size())
                    fill();
                if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n')
                    ++m_pos;
            }
            return line;
        }
    }
}

void CrLineWriter::writeLine(const QByteArray &line)
{
    m_bytes.append(line);
    m_bytes.append('\r');
}

} // namespace platform
