#pragma once
// A list whose Delete key removes the selected rows. It has no other key
// handling: the keyboard neither moves the current row nor searches.

#include <QList>
#include <QListWidget>

class talListWidget : public QListWidget
{
    Q_OBJECT

public:
    // A locked list ignores Delete; the lock is fixed for the list's life.
    explicit talListWidget(bool locked, QWidget* parent = nullptr);

    bool isLocked() const { return m_locked; }

signals:
    // The removed rows in the order of removal, each counted after the
    // removals before it, so that replaying them in order on a parallel list
    // removes the same entries. Empty when nothing was selected.
    void sigListItemsDeleted(QList<int> rows);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const bool m_locked;
};
