#pragma once

#include "platform/runningcopy.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

// What the hand-over fuzzer asks of one input, shared with the test that
// replays its findings: the running copy's reader takes the bytes, and a
// request it reads whole holds only absolute paths and is, to the byte, what
// a start that sent those paths writes.
inline bool handoverReadsSoundly(const QByteArray &bytes)
{
    const platform::RunningCopy::Request request = platform::RunningCopy::readRequest(bytes);
    if (request.state != platform::RunningCopy::Request::State::Whole)
        return request.paths.isEmpty();
    QByteArray written;
    QDataStream out(&written, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << request.paths;
    for (const QByteArray &path : request.paths) {
        if (!path.startsWith('/'))
            return false;
    }
    return written == bytes;
}
