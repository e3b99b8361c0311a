#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <climits>

class QIODevice;

namespace platform {

// Reads a text line by line. A line ends at a carriage return. Only in a text
// whose every carriage return is followed by a line feed (or that has none)
// do a line feed and a carriage return with line feed end a line instead;
// elsewhere a line feed is a byte of the line like any other, as a path may
// hold one. The terminator is not part of the line and bytes are not
// converted. A read past the end gives an empty line, so a reader of a fixed
// layout never has to test for the end.
//
// No text of ours has a line longer than a path. A longer line ends the text
// where it begins, as if the file ended there, and the rest of it is never
// read: no file costs more to read than the lines its reader asks for.
class LineReader {
public:
    static constexpr qsizetype kMaxLineBytes = PATH_MAX;
    static constexpr qsizetype kAnyLines = -1;

    // maxLines is the most lines the caller will read: the look for line
    // ends goes no further than that.
    explicit LineReader(QIODevice *device, qsizetype maxLines = kAnyLines, qsizetype maxLineBytes = kMaxLineBytes);

    QByteArray readLine();
    // The same line, valid until the next read.
    QByteArrayView readLineView();
    QString readTextLine() { return QString::fromUtf8(readLine()); }

private:
    void readLineInto(QByteArray &line);
    bool fill();
    void decideLineEnds();
    void endHere();
    QIODevice *m_device;
    enum class Ends { Undecided, CarriageReturn, LineFeed } m_ends = Ends::Undecided;
    qsizetype m_maxLines;
    qsizetype m_max;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    QByteArray m_line; // readLineView()'s
};

// Collects lines, each ended by a carriage return, for a single write.
class CrLineWriter {
public:
    void writeLine(const QByteArray &line);
    void writeLine(const QString &line) { writeLine(line.toUtf8()); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace platform
