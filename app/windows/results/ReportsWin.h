#pragma once
// The results tables: the claddings, particles and scratches of the current
// image in three read-only tables that sort by a clicked header. The main
// window fills it from the current image before it shows it and empties it
// when the image changes. GUI thread only.

#include <QWidget>

class QTableWidget;
class talImage;

namespace Ui {
class ReportsWin;
}

class ReportsWin : public QWidget
{
    Q_OBJECT

public:
    explicit ReportsWin(QWidget* parent = nullptr);
    ~ReportsWin() override;

    // Replaces the rows of the three tables by the image's records (no rows
    // for a null image).
    void fillTables(talImage* image);
    void clearTables();

signals:
    void sigCloseWin();

private slots:
    // Announces the close, then closes.
    void closeWindow();

private:
    Ui::ReportsWin* m_ui;
};
