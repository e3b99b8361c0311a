#include "editor/listbox.h"

#include <QSignalBlocker>

ListBox::ListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setMovement(QListView::Static);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every line is one line of one font: measuring the first measures all,
    // where a repaint at a slider's pace would lay out every line's text.
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, &ListBox::change);
}

int ListBox::count() const
{
    return QListWidget::count();
}

int ListBox::selectedIndex() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.constFirst());
}

void ListBox::setSelectedIndex(int index)
{
    if (index < 0 || index >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

QString ListBox::lineText(int index) const
{
    const QListWidgetItem *line = item(index);
    return line ? line->text() : QString();
}

void ListBox::setLineText(int index, const QString &text)
{
    if (QListWidgetItem *line = item(index))
        line->setText(text);
}

void ListBox::addLine(const QString &text)
{
    addItem(text);
}

// Qt reports a selection moved down by a line inserted above it; the selected
// line is the same, so the list reports nothing.
void ListBox::insertLine(int index, const QString &text)
{
    const QSignalBlocker quiet(this);
    insertItem(qBound(0, index, count()), text);
}

// Qt moves the selection to a neighbour when the current line goes, and
// does not report a selection lost with its line. The list keeps the selected
// line selected (or none when it was the one removed) and reports the loss
// itself, once.
void ListBox::removeLine(int index)
{
    if (index < 0 || index >= count())
        return;
    QListWidgetItem *selected = selectedItems().isEmpty() ? nullptr : selectedItems().constFirst();
    const bool lost = selected && row(selected) == index;
    {
        const QSignalBlocker quiet(this);
        delete takeItem(index);
        if (lost || !selected)
            clearSelection();
        else
            setCurrentItem(selected, QItemSelectionModel::ClearAndSelect);
    }
    if (lost)
        emit change();
}

void ListBox::removeAll()
{
    const bool selected = selectedIndex() >= 0;
    {
        const QSignalBlocker quiet(this);
        clear();
    }
    if (selected)
        emit change();
}
