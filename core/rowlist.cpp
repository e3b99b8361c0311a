/*
 * Implements the windowless row list and the accessors that hand out either an installed
 * provider's list or view or a static plain one. The plain list keeps its selected index in step
 * with edits: it moves with its line on insert or removal and goes back to -1 when that line or
 * every line is removed.
 */
#include "core/rowlist.h"

void PlainRowList::setSelectedIndex(int index)
{
    // An out-of-range index clears the selection, and onChange runs even when nothing changed.
    m_selected = (index >= 0 && index < count()) ? index : -1;
    if (onChange)
        onChange();
}

QString PlainRowList::lineText(int index) const
{
    return (index >= 0 && index < count()) ? m_lines[size_t(index)] : QString();
}

void PlainRowList::setLineText(int index, const QString &text)
{
    if (index >= 0 && index < count())
        m_lines[size_t(index)] = text;
}

void PlainRowList::insertLine(int index, const QString &text)
{
    // Clamped, so inserting at 7 into three lines appends at 3.
    index = qBound(0, index, count());
    m_lines.insert(m_lines.begin() + index, text);
    // Selected 2, insert at 1: the selection becomes 3.
    if (m_selected >= index)
        ++m_selected;
}

void PlainRowList::removeLine(int index)
{
    if (index < 0 || index >= count())
        return;
    m_lines.erase(m_lines.begin() + index);
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
}

void PlainRowList::removeAll()
{
    m_lines.clear();
    m_selected = -1;
}

namespace Globali {

namespace {
std::function<RowList &()> g_rowList;
std::function<TextureView &()> g_textureView;
} // namespace

RowList &rowList()
{
    // Without a provider, one static plain instance serves every call.
    if (g_rowList)
        return g_rowList();
    static PlainRowList plain;
    return plain;
}

TextureView &textureView()
{
    if (g_textureView)
        return g_textureView();
    static PlainTextureView plain;
    return plain;
}

void setRowListProvider(std::function<RowList &()> provider)
{
    g_rowList = std::move(provider);
}

void setTextureViewProvider(std::function<TextureView &()> provider)
{
    g_textureView = std::move(provider);
}

} // namespace Globali
