// The style sheet each target of the main window must carry at text size
// 20 (choice 2), filled in with the program's colours; empty for a target
// that stays unstyled in that mode.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Pairs each styled target's name with the literal sheet text expected for it, for the client
// window when client is true and the local window otherwise. Sheets that several targets share are
// set up first as constants; a common list then uses them, and rows that differ by mode are
// appended last. The 26 common rows grow to 32 for the client and 31 for the local window. Nothing
// is computed from a text size or a colour table, so a changed colour or size has to be changed
// here by hand too.
inline QList<QPair<QString, QString>> expectedStyleSheetsAt20(bool client)
{
    // A QWidget selector also matches subclasses, so it covers the buttons inside as well. The
    // QPushButton rule comes later with equal weight and therefore decides for them: the area is
    // #242424, its buttons gray.
    const QString central = "QWidget { background: #242424; border: none } QPushButton { background-color: gray; "
        "color: white; font: 20 }";
    // The same ground as the sheet above but without a button rule, so buttons on these pages get
    // no colours from here.
    const QString page = "QWidget { background: #242424; border: none }";
    // Adjacent literals are joined without a separator, so the blank at the end of a piece is part
    // of the sheet: drop the one after "font-size: 20px" and the text changes. A pressed button
    // swaps its two colours, white on #424242 becoming #424242 on white, while a disabled one
    // changes only its text to gray.
    const QString panel = "QWidget { background-color: #242424 } QLineEdit, QTextEdit { background-color: #424242; "
        "color: white; font-size: 20px; border: none } QLabel { color: white; font-size: 20px } "
        "QPushButton { background-color: #424242; color: white; font-size: 20px; } "
        "QPushButton:pressed { background-color: white; color: #424242; } QPushButton:disabled { "
        "color: gray } talFlatButton { background-color: #8C8C8C; color: white; font-size: 20px "
        "} talComboBox { background-color: #424242; selection-background-color: #8f8f8f; color: "
        "white; font-size: 20px } QAbstractItemView { border: 2px solid darkgray; "
        "selection-background-color: darkgray; color: white } QComboBox::disabled { color: gray }";
    // Stays at 10 pixels although the text size is 20, and sets no colour. All three minDistance
    // rows use it.
    const QString minDistance = "QLabel { font-size: 10px }";
    // Shared by fps, path and version in both modes, then by asset for the client or clock for the
    // local window, so an edit here changes four rows in either mode.
    const QString status = "QLabel { color: white; font-size: 12px }";
    // Tabs that are not selected get a top margin of 2 pixels, which makes the selected one stand
    // slightly higher. The missing blank between a closing brace and the next QTabBar is harmless
    // to the style sheet syntax but is part of the expected text.
    const QString tabs = "QTabWidget::pane { border: none } QTabBar::tab { background: #424242; color: white; "
        "font-size: 18px; width: 100px; height: 18px; border: none; border-bottom-color: "
        "#C2C7CB; border-top-left-radius: 4px; border-top-right-radius: 4px; min-width: 8ex; "
        "padding: 2px; }QTabBar::tab:hover { background: #8C8C8C }QTabBar::tab:selected { "
        "background-color: #491e88; border-color: #9B9B9B; border-bottom-color: #C2C7CB; "
        "}QTabBar::tab:!selected { margin-top: 2px; }";
    // The header shows a line only at its bottom edge, since the other three borders are 0 pixels
    // wide. The grid colour's last number is its opacity out of 255, so 50 draws the lines at
    // about a fifth of full strength. The client's fiberTable row uses this sheet too.
    const QString table = "QWidget { background-color: #242424; color: white }QHeaderView::section { "
        "background-color: #242424; font: bold; font-size: 20px; border-top:0px solid #D8D8D8; "
        "border-left:0px solid #D8D8D8; border-right:0px solid #D8D8D8; border-bottom: 1px solid "
        "#D8D8D8; padding:4px; }QTableView { gridline-color: rgba(200, 200, 200, 50); font-size: "
        "20px; selection-background-color: #8C8C8C; border: none }";
    // Used by the client rows only. The sub-page rule sets background twice and the later one
    // applies, but both belong to the expected text, as does the run of blanks before the first
    // x2. The handle's margins of -2 pixels let it reach 2 pixels beyond the 10-pixel groove above
    // and below.
    const QString slider = "QSlider::groove:horizontal { border: 1px solid #bbb; background: white; height: 10px; "
        "border-radius: 4px; }QSlider::sub-page:horizontal { background: qlineargradient(x1: 0, "
        "y1: 0,    x2: 0, y2: 1, stop: 0 #491e88, stop: 1 #491e88); background: "
        "qlineargradient(x1: 0, y1: 0.2, x2: 1, y2: 1, stop: 0 #491e88, stop: 1 #491e88); "
        "border: 1px solid #777; height: 10px; border-radius: 4px; }QSlider::add-page:horizontal "
        "{ background: #8C8C8C; border: 1px solid #777; height: 10px; border-radius: 4px; "
        "}QSlider::handle:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
        "stop:0 #eee, stop:1 #ccc); border: 1px solid #777; width: 13px; margin-top: -2px; "
        "margin-bottom: -2px; border-radius: 4px; }QSlider::handle:horizontal:hover { "
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #fff, stop:1 #ddd); border: "
        "1px solid #444; border-radius: 4px; }QSlider::sub-page:horizontal:disabled { "
        "background: #bbb; border-color: #999; }QSlider::add-page:horizontal:disabled { "
        "background: #8C8C8C; border-color: #999; }QSlider::handle:horizontal:disabled { "
        "background: #8C8C8C; border: 1px solid #aaa; border-radius: 4px; }";
    // Rows present in both modes with the same text. axialLight and ringLight differ only in their
    // text colour, white against gray, so the two sheets cannot be merged into one constant. A
    // list does not reject a repeated name, so a target whose sheet depends on the mode belongs in
    // the branches below and not here as well.
    QList<QPair<QString, QString>> sheets{
        {"window", "QMenuBar { background-color: #491e88; color: white; spacing: 3px; } "
            "QMenuBar::item:selected { background-color: #491e88; }QMenu { background-color: "
            "#424242; color: white; border: 1px solid black; } QMenu::item:disabled { color: gray } "
            "QMenu::item { background-color: transparent; } QMenu::item:selected { background-color: "
            "#491e88; } QToolBar { background-color: #491e88 }QToolButton { background-color: "
            "#491e88; color: white; font-size: 20px }QToolButton::checked { background-color: "
            "#333333 }QToolButton::disabled { background-color: #808080 }QStatusBar { "
            "background-color: #424242 }"},
        {"cameraPage", central},
        {"imagePage", page},
        {"imageStack", page},
        {"mainStack", central},
        {"dutPanel", panel},
        {"streamPanel", panel},
        {"minDistance0", minDistance},
        {"minDistance1", minDistance},
        {"minDistance2", minDistance},
        {"axialLight", "QPushButton { font: bold; font-size: 18px; background-color: #303030; color: white }"},
        {"ringLight", "QPushButton { font: bold; font-size: 18px; background-color: #303030; color: gray }"},
        {"fps", status},
        {"path", status},
        {"version", status},
        {"startTest", "talAnimateButton { font-size: 18px; font: bold }"},
        {"cameraTabs", tabs},
        {"cameraTab", "QWidget { border: none } talCheckBox, QLabel, QLineEdit, QDoubleSpinBox { color: white; "
            "font-size: 20px } QPushButton { background-color: #424242; color: white; font-size: "
            "20px; height: 25px } talComboBox { selection-background-color: #303030; color: white; "
            "font-size: 20px } QAbstractItemView { border: 2px solid darkgray; "
            "selection-background-color: darkgray; color: white }"},
        {"magnificationTab", "QWidget { border: none } QLabel, QLineEdit { color: white; font-size: 20px } "
            "QPushButton { background-color: #424242; color: white; font-size: 20px; height: 25px } "
            "talFlatButton { background-color: #8C8C8C; color: white; font-size: 20px; } talComboBox "
            "{ selection-background-color: #303030; color: white; font-size: 20px } "
            "QAbstractItemView { border: 2px solid darkgray; selection-background-color: darkgray; "
            "color: white }"},
        {"analysisTab", "QWidget { border: none } QLabel { color: white; font-size: 20px } QPushButton { "
            "background-color: #424242; color: white; font-size: 20px; height: 25px } talComboBox { "
            "selection-background-color: #303030; color: white; font-size: 20px; } QAbstractItemView "
            "{ border: 2px solid darkgray; selection-background-color: darkgray; color: white }"},
        {"threeDPage", "QWidget { background-color: #424242 }QLabel { color: white; font-size: 20px "
            "}talSlider::groove:horizontal { border: 1px solid #999999; height: 8px; border-radius: "
            "5px; background: white }talSlider::handle:horizontal { border: 1px solid #5c5c5c; "
            "width: 24px; border-radius: 5px; background: #424242 }QPushButton { color: white; "
            "font-size: 20px }"},
        {"viewToolRow", "QWidget { background-color: #242424; color: white } QLabel, talCheckBox { font-size: "
            "20px } QPushButton { background-color: #424242; color: white; font-size: 20px; "
            "border-radius: 4px } QPushButton:checked { background-color: gray; color: black }"},
        {"zoneTable", table},
        {"defectTable", table},
        {"resultTabs", tabs},
        {"imageList", "QListView { background-color: #424242; border: none; }"},
    };
    // Both branches name cameraError, streamJpeg and the two sliders, with an empty text where the
    // target carries no sheet: cameraError for the client, the other three for the local window. A
    // target that belongs to one mode has no row at all in the other, as with asset and fiberTable
    // for the client and clock for the local window.
    if (client)
        sheets += {
            {"asset", status},
            {"cameraError", QString()},
            {"fiberTable", table},
            {"streamJpeg", "QWidget { background-color: #242424; color: white } QLabel { background-color: "
                "transparent; font-size: 20px }"},
            {"panSlider", slider},
            {"focusSlider", slider},
        };
    else
        sheets += {
            {"clock", status},
            {"cameraError", "QLabel { color: white; font-size: 18px }"},
            {"streamJpeg", QString()},
            {"panSlider", QString()},
            {"focusSlider", QString()},
        };
    // The common rows come first in the order above, followed by those of the mode. Rows are found
    // by name, not by a fixed position, once past the common ones: index 26 is asset for the
    // client and clock for the local window.
    return sheets;
}
