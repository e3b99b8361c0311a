#pragma once

#include "core/rowlist.h"
#include "fakeservices.h"

#include <QByteArray>
#include <QHash>

// What the fuzzer does with one input, shared with the test that replays the
// inputs it once failed on: the bytes are read as a texture document, its
// slot pictures are looked up, and the document is rendered by the texture
// renderer, upright and rotated, on a small screen, and by the thumbnail
// renderer. No window is made: the row list and the texture view are plain
// stand-ins, installed while the run exists.
//
// A slot may name any file of the machine. Only its file name counts here,
// looked up among the few pictures made in a fresh temporary folder, so an
// input never reaches a file the run did not make.
class DocumentRun {
public:
    DocumentRun();
    ~DocumentRun();

    void run(const QByteArray &bytes);

    // What the texture renderer asked of its window.
    const PlainTextureView &view() const { return m_view; }

private:
    Picture slotPicture(const QString &reference) const;

    FakeServices m_services;
    PlainRowList m_list;
    PlainTextureView m_view;
    QHash<QString, Picture> m_files;
};
