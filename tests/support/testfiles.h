#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// Files the tests write and read back in the application's folder.
namespace fixture {

// A file's bytes; "(missing)" when it cannot be read, so a comparison shows
// the absence instead of an empty file.
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("(missing)");
    return file.readAll();
}

// Writes the bytes over the file; fails the test when that is not possible.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace fixture
