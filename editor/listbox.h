#pragma once

#include "core/rowlist.h"

#include <QListWidget>

// The main control window's row list: one column of lines, at most one of
// them selected, none need be. The lines keep the order the program gives
// them (no dragging). change() is raised once whenever the selected line
// changes, whoever changes it: the user, setSelectedIndex, or the removal of
// the selected line.
class ListBox : public QListWidget, public RowList {
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);

    int count() const override;
    int selectedIndex() const override;
    // An index outside the lines (-1 included) clears the selection.
    void setSelectedIndex(int index) override;
    QString lineText(int index) const override;
    void setLineText(int index, const QString &text) override;
    void addLine(const QString &text) override;
    void insertLine(int index, const QString &text) override;
    void removeLine(int index) override;
    void removeAll() override;

signals:
    void change();
};
