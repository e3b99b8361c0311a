#pragma once

#include "platform/picture.h"

#include <QString>
#include <functional>
#include <vector>

// What the document needs of the main control window's row list: line i is
// row i. The editor supplies the real list; tests and headless tools use the
// plain one below.
class RowList {
public:
    virtual ~RowList() = default;
    virtual int count() const = 0;
    // -1 when no line is selected.
    virtual int selectedIndex() const = 0;
    // Raises the list's selection-change handling as a user's selection does.
    virtual void setSelectedIndex(int index) = 0;
    virtual QString lineText(int index) const = 0;
    virtual void setLineText(int index, const QString &text) = 0;
    virtual void addLine(const QString &text) = 0;
    virtual void insertLine(int index, const QString &text) = 0;
    virtual void removeLine(int index) = 0;
    virtual void removeAll() = 0;
};

// What the renderer needs of the texture display window.
class TextureView {
public:
    virtual ~TextureView() = default;
    virtual void showView() = 0;
    virtual void hideView() = 0;
    virtual void setViewTitle(const QString &title) = 0;
    virtual void setViewWidth(int width) = 0;
    virtual void setViewHeight(int height) = 0;
    virtual void setViewBackdrop(const Picture &picture) = 0;
};

// A row list without a window: the start-up state and the tests.
class PlainRowList : public RowList {
public:
    int count() const override { return int(m_lines.size()); }
    int selectedIndex() const override { return m_selected; }
    void setSelectedIndex(int index) override;
    QString lineText(int index) const override;
    void setLineText(int index, const QString &text) override;
    void addLine(const QString &text) override { m_lines.push_back(text); }
    void insertLine(int index, const QString &text) override;
    void removeLine(int index) override;
    void removeAll() override;
    // Called after every selection change, like the window's change handler.
    std::function<void()> onChange;

private:
    std::vector<QString> m_lines;
    int m_selected = -1;
};

// A texture view without a window, recording what the renderer asked for.
class PlainTextureView : public TextureView {
public:
    void showView() override { visible = true; }
    void hideView() override { visible = false; }
    void setViewTitle(const QString &text) override { title = text; }
    void setViewWidth(int w) override { width = w; }
    void setViewHeight(int h) override { height = h; }
    void setViewBackdrop(const Picture &picture) override { backdrop = picture; }
    bool visible = true;
    QString title = QStringLiteral("Texture");
    int width = 1;
    int height = 1;
    Picture backdrop;
};

namespace Globali {

// The row list of the main control window and the texture display window, as
// the document and the renderer reach them. Until the windows install theirs,
// plain stand-ins serve.
RowList &rowList();
TextureView &textureView();
void setRowListProvider(std::function<RowList &()> provider);
void setTextureViewProvider(std::function<TextureView &()> provider);

} // namespace Globali
