#pragma once
// What the DUT panel holds: the device-under-test fields and notes it shows,
// the illumination set of the chosen device-under-test settings file and the
// multi-fibre layout of the chosen layout file, and its selectors. The
// settings and the layout are the file modules' own records, read into and
// written from in place; the fields go to and from the customer file, the
// instrument's test information and the reports as one CustomerDutFields.
// build() makes the panel's widgets (the main window's createDutPanel calls
// it).

#include "CustomerDutFile.h"
#include "DeviceUnderTestSettings.h"
#include "MpoLayout.h"

#include <QCoreApplication>

#include <array>

class MainWindow;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QWidget;
class talAnimateButton;

class DutPanel
{
    // Its texts are the main window's.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    DeviceUnderTestSettings& illumination() { return m_illumination; }
    const DeviceUnderTestSettings& illumination() const { return m_illumination; }
    MpoLayout& layout() { return m_layout; }
    const MpoLayout& layout() const { return m_layout; }

    // The texts the fields and the notes show (GUI thread); a field not
    // built reads as empty and takes nothing.
    CustomerDutFields fields() const;
    void setFields(const CustomerDutFields& fields);
    void clearFields() { setFields(CustomerDutFields()); }

    // The customer file into the fields (false, fields untouched, when it
    // does not open) and the fields into it (false, old file kept, when it
    // cannot be written).
    bool loadFields(const QString& path);
    bool saveFields(const QString& path) const;

    // The widgets, built by the main window: the six line fields in field
    // order (customer to station), the notes, and the local mode's "Fiber",
    // "MPO Type" and "Device Under Test" selectors.
    static constexpr int kLineFields = CustomerDutFields::kFieldCount - 1;
    QLineEdit*& lineField(int index) { return m_lineFields[size_t(index)]; }
    QTextEdit*& notesField() { return m_notes; }
    QComboBox*& fiberSelector() { return m_fiberSelector; }
    QComboBox*& mpoTypeSelector() { return m_mpoTypeSelector; }
    QLabel*& mpoTypeLabel() { return m_mpoTypeLabel; }
    QComboBox*& settingsSelector() { return m_settingsSelector; }
    QLineEdit* lineField(int index) const { return m_lineFields[size_t(index)]; }
    QTextEdit* notesField() const { return m_notes; }
    QComboBox* fiberSelector() const { return m_fiberSelector; }
    QComboBox* mpoTypeSelector() const { return m_mpoTypeSelector; }
    QLabel* mpoTypeLabel() const { return m_mpoTypeLabel; }
    QComboBox* settingsSelector() const { return m_settingsSelector; }

    // The rest of the panel: the panel itself, the instrument's tip, connector
    // and profile (client mode), the instructions (local mode) and the test
    // buttons.
    struct Widgets {
        QWidget* dutPanel = nullptr;
        QScrollArea* dutScroll = nullptr;      // the dock's content: the panel, scrolled when squeezed
        QLabel* tipNameLabel = nullptr;        // client mode
        QComboBox* connectorCombo = nullptr;   // client mode
        QComboBox* profileCombo = nullptr;     // client mode
        QTextEdit* instructionsEdit = nullptr; // local mode
        talAnimateButton* startTestBtn = nullptr;
        QPushButton* newTestBtn = nullptr;
        QPushButton* printReportBtn = nullptr;  // client mode, once results are in
    };
    Widgets& widgets() { return m_widgets; }
    const Widgets& widgets() const { return m_widgets; }

    // The panel in a grid: the instrument's tip, connector and profile
    // (client mode) or the "Fiber", "MPO Type" and "Device Under Test"
    // selectors (local mode), the six fields and the notes, the instructions
    // (local mode), Start Test with "+  New Test", "Print Report" (hidden)
    // and phaseLabel (which keeps the row's room) beside it, and the banner
    // below, in a scroll area (the dock's content). The fields and buttons
    // come from the window's factories.
    void build(MainWindow& window, bool clientMode, QWidget* phaseLabel, QLabel* banner);

private:
    Widgets m_widgets;
    DeviceUnderTestSettings m_illumination;
    MpoLayout m_layout;
    std::array<QLineEdit*, kLineFields> m_lineFields{};
    QTextEdit* m_notes = nullptr;
    QComboBox* m_fiberSelector = nullptr;
    QComboBox* m_mpoTypeSelector = nullptr;
    QLabel* m_mpoTypeLabel = nullptr;
    QComboBox* m_settingsSelector = nullptr;
};
