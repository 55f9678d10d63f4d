/*
 * Moves the device-under-test texts between the panel's editors, a CustomerDutFields record and
 * the customer file, and builds the panel itself. The line editors and the record are tied
 * together by index alone: m_lineFields[i] belongs to the member that fieldOrder()[i] points to.
 * loadFields() and saveFields() go through setFields() and fields(), so the file and the screen
 * share that one mapping. Before build() the editor pointers are null and are skipped.
 */
#include "DutPanel.h"

#include "MainWindow.h"
#include "PanelHelpers.h"
#include "Theme.h"
#include "talAnimateButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>

CustomerDutFields DutPanel::fields() const
{
    CustomerDutFields fields;
    const auto& order = CustomerDutFields::fieldOrder();
    // order[i] is a pointer to a member of the record, so index 0, the "Customer" editor, fills
    // whichever member comes first in fieldOrder(). The notes are left out of the loop because
    // they live in a QTextEdit, which is read as plain text.
    for (int i = 0; i < kLineFields; ++i)
        if (const QLineEdit* edit = m_lineFields[size_t(i)])
            fields.*order[size_t(i)] = edit->text();
    if (m_notes)
        fields.notes = m_notes->toPlainText();
    return fields;
}

void DutPanel::setFields(const CustomerDutFields& fields)
{
    const auto& order = CustomerDutFields::fieldOrder();
    // Editors are overwritten even with an empty text, which is how clearFields() empties the
    // panel.
    for (int i = 0; i < kLineFields; ++i)
        if (QLineEdit* edit = m_lineFields[size_t(i)])
            edit->setText(fields.*order[size_t(i)]);
    if (m_notes)
        m_notes->setPlainText(fields.notes);
}

bool DutPanel::loadFields(const QString& path)
{
    // Reading into a local record keeps a failed read away from the editors.
    CustomerDutFields fields;
    if (!fields.read(path))
        return false;
    setFields(fields);
    return true;
}

bool DutPanel::saveFields(const QString& path) const
{
    return fields().write(path);
}

// Grid rows are numbered by hand: 0 to 2 for the mode's own widgets, 3 to 8 for the line fields, 9
// for the notes, 10 for the instructions, 11 for the buttons and 12 for the banner. Both modes
// fill exactly three rows at the top, so the rest keeps its numbers in either. The widgets of the
// other mode stay null. phaseLabel and banner come from the caller and are placed into this panel.
void DutPanel::build(MainWindow& w, bool clientMode, QWidget* phaseLabel, QLabel* banner)
{
    Widgets& ui = m_widgets;
    ui.dutPanel = new QWidget;
    auto* grid = new QGridLayout(ui.dutPanel);
    if (clientMode) {
        ui.tipNameLabel = new QLabel;
        ui.connectorCombo = panelComboBox();
        ui.profileCombo = panelComboBox();
        grid->addWidget(new QLabel("Tip Name"), 0, 0);
        grid->addWidget(ui.tipNameLabel, 0, 1);
        grid->addWidget(new QLabel("Connector"), 1, 0);
        grid->addWidget(ui.connectorCombo, 1, 1);
        grid->addWidget(new QLabel("Profile"), 2, 0);
        grid->addWidget(ui.profileCombo, 2, 1);
    } else {
        m_fiberSelector = panelComboBox({"Simplex", "MPO"});
        m_mpoTypeLabel = new QLabel(tr("MPO Type"));
        m_mpoTypeSelector = panelComboBox();
        m_mpoTypeSelector->hide();
        m_settingsSelector = panelComboBox();
        grid->addWidget(new QLabel(tr("Fiber")), 0, 0);
        grid->addWidget(m_fiberSelector, 0, 1);
        grid->addWidget(m_mpoTypeLabel, 1, 0);
        grid->addWidget(m_mpoTypeSelector, 1, 1);
        grid->addWidget(new QLabel(tr("Device Under Test")), 2, 0);
        grid->addWidget(m_settingsSelector, 2, 1);
    }
    struct Field {
        QString label;
        QLineEdit*& edit;
    };
    // The indices must follow CustomerDutFields::fieldOrder(); swapping two of them would show and
    // save texts under the wrong label. edit is a reference, so the loop below stores each new
    // editor in m_lineFields.
    const Field fields[] = {
        {tr("Customer"), m_lineFields[0]},
        {tr("Tester ID"), m_lineFields[1]},
        {tr("Part Number"), m_lineFields[2]},
        {tr("Serial Number"), m_lineFields[3]},
        {tr("Connector/Fiber/Port"), m_lineFields[4]},
        {tr("Station"), m_lineFields[5]},
    };
    // Six fields from row 3 end at row 8, just before the notes at the fixed row 9; another field
    // would need the later rows moved.
    int gridRow = 3;
    for (const Field& field : fields) {
        field.edit = w.createLineEdit(QString());
        grid->addWidget(new QLabel(field.label), gridRow, 0);
        grid->addWidget(field.edit, gridRow, 1);
        ++gridRow;
    }
    m_notes = new QTextEdit;
    grid->addWidget(new QLabel(tr("Notes")), 9, 0);
    grid->addWidget(m_notes, 9, 1);
    if (!clientMode) {
        ui.instructionsEdit = new QTextEdit;
        ui.instructionsEdit->setReadOnly(true);
        ui.instructionsEdit->setText("Instructions");
        grid->addWidget(ui.instructionsEdit, 10, 0, 1, 2);
    }

    ui.startTestBtn = new talAnimateButton;
    ui.startTestBtn->setText(tr("Start Test"));
    ui.startTestBtn->fontFamily = "Arial";
    ui.startTestBtn->setMinimumSize(150, 40);
    ui.startTestBtn->idleImage = QPixmap(":/Play");
    ui.startTestBtn->setCheckable(true);
    ui.startTestBtn->setChecked(false);
    // Both colours are the same green, as hexadecimal 42 is 66. In client mode an alpha of 30 out
    // of 255 makes it faint, matching the button that starts disabled there.
    ui.startTestBtn->indicatorColor = clientMode ? QColor(66, 255, 66, 30) : QColor("#42FF42");
    ui.startTestBtn->setEnabled(!clientMode);
    grid->addWidget(ui.startTestBtn, 11, 0);

    const QString testButtonSheet = Theme::kTestButton;
    ui.newTestBtn = w.createPushButton(QIcon(), "+  New Test", QString(), false);
    ui.printReportBtn = w.createPushButton(QIcon(), "Print Report", QString(), false);
    for (QPushButton* button : {ui.newTestBtn, ui.printReportBtn}) {
        button->setStyleSheet(testButtonSheet);
        button->setMinimumSize(125, 40);
    }
    // An explicit hide() outlasts the showing of the panel, so the button needs its own show() to
    // appear.
    ui.printReportBtn->hide();
    auto* testButtons = panelRow({ui.newTestBtn, ui.printReportBtn, phaseLabel});
    grid->addLayout(testButtons, 11, 1);

    grid->addWidget(banner, 12, 0, 1, 2);

    // Until a mode is chosen the panel shares its column with the instrument
    // panel and gets less height than it needs: it scrolls then, rather than
    // spilling over the docks below it (Start Test out of reach under them).
    ui.dutScroll = new QScrollArea;
    ui.dutScroll->setFrameShape(QFrame::NoFrame);
    ui.dutScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel follows the width of the scroll area, which suits the horizontal bar being off,
    // and scrolls vertically once the height falls below its minimum.
    ui.dutScroll->setWidgetResizable(true);
    // Comes last because Qt wants the panel's layout in place before setWidget(), which also makes
    // the scroll area the panel's owner.
    ui.dutScroll->setWidget(ui.dutPanel);
}
