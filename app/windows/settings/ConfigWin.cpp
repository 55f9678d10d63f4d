/*
 * Holds the program's preferences in its own controls, passes changes on as signals, and maps
 * network drives by running the net command. Values go from the settings file into the controls in
 * readSettings, out through the getters, and back to the file in writeSettings, which closeWindow
 * calls. The constructor only sets starting values, so readSettings has to run after it. The drive
 * slots share runCommand and rebuild their lists from the mounted volumes after a successful
 * change.
 */
#include "ConfigWin.h"

#include "ApplicationSettings.h"
#include "ConfigWinForm.h"
#include "Environment.h"
#include "Globals.h"
#include "Theme.h"
#include "WholeFile.h"
#include "NetworkDrives.h"
#include "ProcessRunner.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "talFlatButton.h"
#include "talMessageBox.h"
#include "wAnimatedDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Gives 23 entries in the two-character form "D:", which the net command takes as an argument and
// which root.left(2) yields when mounted drives are compared with this list.
QStringList makeDriveLetters()
{
    QStringList letters;
    for (char c = 'D'; c <= 'Z'; ++c)
        letters << QString("%1:").arg(QChar(c));
    return letters;
}

const char* const kDefaultMapPath = "192.168.66.1";
const char* const kLogoPattern = "%1/logo/quenvo_logo_rgb_purple.png";
const char* const kEnglishBaseName = "mainwindow_en";
const char* const kTestFileName = "TestFile.txt";
const char* const kTestFileText = "Success!";
// Success of a net command is judged by this word in its output, not by an exit code; the drive
// lists are rebuilt only when it is found.
const char* const kSuccessWord = "successfully";
constexpr int kCommandTimeoutMs = 30000;

QString languagesDir()
{
    return g_programDir + "/languages";
}

// The colour in the button's palette (all groups) and as its background.
void showColour(QPushButton* button, const QColor& colour, const QString& sheetColour)
{
    QPalette pal = button->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Button, colour);
    button->setPalette(pal);
    button->setStyleSheet(Theme::colourButton(sheetColour));
}

// Reads the active group only, so the light grey that the constructor puts in the inactive group
// is never reported or saved as the chosen colour.
QColor colourOf(const QPushButton* button)
{
    return button->palette().color(QPalette::Active, QPalette::Button);
}

} // namespace

// A const at namespace scope is local to its file by default; the extern declaration in the header
// is what makes this one visible to others.
const QStringList g_driveLetters = makeDriveLetters();

ConfigWin::ConfigWin(bool clientMode, QWidget* parent)
    : QWidget(parent), ui(new Ui::ConfigWin), m_clientMode(clientMode)
{
    // Creates the widgets that the rest of the constructor uses, so it has to come first.
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    m_font = g_font12;

    applyStyleSheet();

    if (m_clientMode) {
        // Hiding changes only what is seen. The controls keep their state and the getters go on
        // answering for them, so isGenerateXml() is true in client mode as well. The casts give
        // the list a single element type.
        for (QWidget* w : {static_cast<QWidget*>(ui->xmlChkBox), static_cast<QWidget*>(ui->jsonChkBox),
                           static_cast<QWidget*>(ui->lblCrosshair), static_cast<QWidget*>(ui->crosshairBtn),
                           static_cast<QWidget*>(ui->lblROI), static_cast<QWidget*>(ui->roiBtn),
                           static_cast<QWidget*>(ui->analysisGrp)})
            w->hide();
    } else {
        ui->detailsChkBox->hide();
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->burrowerChkBox), static_cast<QWidget*>(ui->lblCycles),
                       static_cast<QWidget*>(ui->cycleSpinbox), static_cast<QWidget*>(ui->sweepGrp)})
        w->hide();
    // The colour buttons show their colour through their own style sheet
    // from the start, so the window's button background never takes its
    // place in the palette.
    showColour(ui->crosshairBtn, Qt::white, QColor(Qt::white).name());
    showColour(ui->roiBtn, Qt::black, QColor(Qt::black).name());
    {
        QPalette pal = ui->crosshairBtn->palette();
        pal.setColor(QPalette::Inactive, QPalette::Button, QColor(240, 240, 240));
        ui->crosshairBtn->setPalette(pal);
        pal = ui->roiBtn->palette();
        pal.setColor(QPalette::Inactive, QPalette::Button, QColor(240, 240, 240));
        ui->roiBtn->setPalette(pal);
    }
    // A variable that is set but empty counts as not set, and the default address is used.
    const auto address = zh::platform::getEnv("ZH_INSTRUMENT_ADDRESS");
    m_mapPath = address && !address->empty() ? QString::fromStdString(*address) : QString(kDefaultMapPath);
    setLogoFile(QString(kLogoPattern).arg(g_programDir));

    // The lists are filled before any signal is connected. The first entry added to a combo box
    // changes its current text, which would otherwise run slotLanguageChanged and overwrite the
    // stored language before fillLanguages has read it.
    fillTemplates();
    fillLanguages();
    slotRefreshRemoteDrives();

    // The overlay is a child of this window's parent, not of this window, so either may be
    // destroyed first. The QPointer turns null if the parent deletes the overlay.
    m_overlay = new wAnimatedDialog(parent);
    m_overlay->hide();

    connect(ui->fontSizecmbox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ConfigWin::sigFontSizeChanged);
    connect(ui->widFileType, &QAbstractButton::toggled, this, &ConfigWin::sigSetReportformat);
    connect(ui->templateCmbox, &QComboBox::currentTextChanged, this, &ConfigWin::sigTemplateChanged);
    connect(ui->languageCmbox, &QComboBox::currentTextChanged, this, &ConfigWin::slotLanguageChanged);
    connect(ui->autoFocusChkBox, &QAbstractButton::toggled, this, &ConfigWin::sigContinuousAutoFocus);
    connect(ui->dateTimeCmbox, &QComboBox::currentTextChanged, this, &ConfigWin::sigSetDateTimeFormat);
    connect(ui->pbClose, &QAbstractButton::clicked, this, &ConfigWin::closeWindow);
    connect(ui->crosshairBtn, &QAbstractButton::clicked, this, &ConfigWin::slotGetCrosshairColor);
    connect(ui->roiBtn, &QAbstractButton::clicked, this, &ConfigWin::slotGetROIColor);
    connect(ui->wLogoFileName, &QAbstractButton::clicked, this, &ConfigWin::slotLogoSelection);
    connect(ui->reportChkBox, &QAbstractButton::toggled, this, &ConfigWin::slotToggleReportSettings);
    connect(ui->refreshBtn, &QAbstractButton::clicked, this, &ConfigWin::slotRefreshRemoteDrives);
    connect(ui->mapBtn, &QAbstractButton::clicked, this, &ConfigWin::slotMapVolume);
    connect(ui->unmapBtn, &QAbstractButton::clicked, this, &ConfigWin::slotUnMapVolume);
    connect(ui->testBtn, &QAbstractButton::clicked, this, &ConfigWin::slotSendTestFile);

    ui->lblFileType->hide();
    ui->widFileType->hide();
    ui->reportChkBox->setChecked(true);
    // Nothing in the program turns the result files on, and every analysis
    // must leave its XML and JSON files, so both start checked.
    ui->xmlChkBox->setChecked(true);
    ui->jsonChkBox->setChecked(true);
    // The index counts the template files in name order. With fewer than two files, index 1
    // selects nothing and getTemplateName() is empty.
    ui->templateCmbox->setCurrentIndex(m_clientMode ? 1 : 0);
    ui->languageCmbox->setEnabled(false);
    ui->clearImgChkBox->setChecked(true);
    ui->reportsGrp->hide();
    ui->displayGrp->hide();
}

ConfigWin::~ConfigWin()
{
    // With a parent, the overlay is the parent's to delete; without one, nobody else would free
    // it.
    if (m_overlay && !m_overlay->parent())
        delete m_overlay.data();
    // Frees only the structure of pointers; the widgets are children of the window and go with it.
    delete ui;
}

void ConfigWin::fillTemplates()
{
    // The settings file stores the template by its position in this list, so the sort order is
    // what gives a saved index its meaning.
    const QStringList names =
        QDir(g_programDir + "/templates").entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    ui->templateCmbox->addItems(names);
}

void ConfigWin::fillLanguages()
{
    const QStringList names = QDir(languagesDir()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (!name.endsWith(".ts"))
            continue;
        // Drops the three characters of ".ts": "mainwindow_fr.ts" gives the base "mainwindow_fr",
        // shown as "French". A base that does not end in "fr" is shown as "English".
        const QString base = name.left(name.size() - 3);
        const QString display = base.endsWith("fr") ? "French" : "English";
        ui->languageCmbox->addItem(display);
        m_languageFiles.insert(display, base);
    }
    QFile stored(languagesDir() + "/.language.txt");
    // Any stored content other than exactly the English base name selects entry 1. With
    // mainwindow_en.ts and mainwindow_fr.ts, name order makes that French. When the file cannot be
    // opened, the first entry stays selected.
    if (stored.open(QIODevice::ReadOnly) && stored.readAll() != kEnglishBaseName)
        ui->languageCmbox->setCurrentIndex(1);
}

bool ConfigWin::isPerFiberReport() const { return ui->widReportOption->isChecked(); }
QString ConfigWin::getTemplateName() const { return ui->templateCmbox->currentText(); }
bool ConfigWin::isDefectOverlay() const { return ui->defectChkBox->isChecked(); }
bool ConfigWin::isGenerateReports() const { return ui->reportChkBox->isChecked(); }
bool ConfigWin::isClearImagesOnExit() const { return ui->clearImgChkBox->isChecked(); }
bool ConfigWin::isIncludeInspectionDetails() const { return ui->detailsChkBox->isChecked(); }
bool ConfigWin::isGenerateXml() const { return ui->xmlChkBox->isChecked(); }
bool ConfigWin::isGenerateJson() const { return ui->jsonChkBox->isChecked(); }
QColor ConfigWin::getCrosshairColor() const { return colourOf(ui->crosshairBtn); }
QColor ConfigWin::getROIColor() const { return colourOf(ui->roiBtn); }
QString ConfigWin::getDateTimeFormat() const { return ui->dateTimeCmbox->currentText(); }
QString ConfigWin::getMapPath() const { return m_mapPath; }

void ConfigWin::setFontPointSize(int size)
{
    if (size > 0)
        m_font.setPointSize(size);
}

void ConfigWin::applyStyleSheet()
{
    setStyleSheet(Theme::settingsWindow(m_font.pointSize(), g_font24.pointSize()));
    // A widget's own style sheet takes precedence over the one inherited from its window, so the
    // logo button keeps its separate look.
    ui->wLogoFileName->setStyleSheet(Theme::kSettingsLogoButton);
}

void ConfigWin::setLogoFile(QString path)
{
    logoFileName = path;
    // Only the part after the last slash is shown: "logo/a.png" reads "a.png". Without a slash
    // lastIndexOf gives -1, and mid(0) shows the whole text.
    ui->wLogoFileName->setText(path.mid(path.lastIndexOf('/') + 1));
}

void ConfigWin::readSettings()
{
    const std::optional<ApplicationSettings> s = SettingsFile::read(SettingsFile::path());
    // Without readable settings the controls keep the values the constructor gave them.
    if (!s)
        return;
    ui->widReportOption->setChecked(s->perFiberReport);
    // The report file type is not taken from the file: reports start as PDF.
    ui->widFileType->setChecked(false);
    // Setters that change a value emit the connected signals, so a listener attached before this
    // call learns the stored template and font size. showColour emits nothing; the colours have to
    // be fetched through the getters.
    ui->templateCmbox->setCurrentIndex(s->templateIndex);
    setLogoFile(s->logoPath);
    ui->defectChkBox->setChecked(s->defectOverlay);
    ui->reportChkBox->setChecked(s->generateReports);
    ui->clearImgChkBox->setChecked(s->clearImagesOnExit);
    ui->detailsChkBox->setChecked(s->includeInspectionDetails);
    showColour(ui->crosshairBtn, QColor(s->crosshairColor), s->crosshairColor);
    showColour(ui->roiBtn, QColor(s->roiColor), s->roiColor);
    ui->fontSizecmbox->setCurrentIndex(s->fontSizeIndex);
}

void ConfigWin::writeSettings()
{
    ApplicationSettings s;
    s.perFiberReport = ui->widReportOption->isChecked();
    s.htmlReport = ui->widFileType->isChecked();
    s.templateIndex = ui->templateCmbox->currentIndex();
    s.logoPath = logoFileName;
    s.defectOverlay = ui->defectChkBox->isChecked();
    s.generateReports = ui->reportChkBox->isChecked();
    s.clearImagesOnExit = ui->clearImgChkBox->isChecked();
    s.includeInspectionDetails = ui->detailsChkBox->isChecked();
    // name() writes the colour as "#rrggbb", for example "#ffffff" for white, which QColor reads
    // back in readSettings. Any transparency is dropped.
    s.crosshairColor = getCrosshairColor().name();
    s.roiColor = getROIColor().name();
    s.fontSizeIndex = ui->fontSizecmbox->currentIndex();
    // A failed write is only logged, and closeWindow carries on.
    if (!SettingsFile::write(SettingsFile::path(), s))
        qWarning() << "the settings could not be written to" << SettingsFile::path();
}

void ConfigWin::closeWindow()
{
    // Saving comes first, so that a receiver of sigCloseWin finds the file already written.
    writeSettings();
    emit sigCloseWin();
    close();
}

// Shared by both colour buttons; the caller names the signal to emit through a member pointer. The
// dialog opens on the button's present colour.
void ConfigWin::pickColour(QPushButton* button, void (ConfigWin::*changeSignal)())
{
    const QColor colour =
        QColorDialog::getColor(colourOf(button), this, QString(), QColorDialog::DontUseNativeDialog);
    // A cancelled dialog gives no colour: the button keeps its own.
    if (!colour.isValid())
        return;
    showColour(button, colour, colour.name());
    // Emitted after the button has changed, because the signal carries no colour and a receiver
    // has to ask the getter for it.
    emit(this->*changeSignal)();
}

void ConfigWin::slotGetCrosshairColor()
{
    pickColour(ui->crosshairBtn, &ConfigWin::sigCrosshairColorChange);
}

void ConfigWin::slotGetROIColor()
{
    pickColour(ui->roiBtn, &ConfigWin::sigROIColorChange);
}

void ConfigWin::slotLogoSelection()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Load Logo"), g_programDir + "/logo",
                                                      tr("Image Files (*.png *.jpg *.bmp)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty name and the present logo stays. A new choice reaches
    // the settings file when the window closes.
    if (!file.isEmpty())
        setLogoFile(file);
}

void ConfigWin::slotLanguageChanged(QString text)
{
    // Translates the shown name back to the base name, the form fillLanguages compares at the next
    // start. The change is announced only once it has been stored.
    const QString base = m_languageFiles.value(text);
    if (zh::files::writeFileWhole(languagesDir() + "/.language.txt", base.toLatin1()))
        emit sigLanguageChanged(base);
}

void ConfigWin::slotToggleReportSettings(bool)
{
}

void ConfigWin::slotRefreshRemoteDrives()
{
    // All three are rebuilt together, since slotSendTestFile looks up the folder by the text of
    // the selected remote entry.
    ui->letterCmbox->clear();
    ui->remoteCmbox->clear();
    m_driveFolders.clear();
    QStringList letters = g_driveLetters;
    for (const zh::platform::DriveVolume& v : zh::platform::mountedVolumes()) {
        const QString root = QString::fromStdString(v.rootPath);
        if (root.startsWith("C:"))
            continue;
        if (v.valid && v.ready && !v.readOnly) {
            ui->remoteCmbox->addItem(root);
            m_driveFolders.insert(root, QString::fromStdString(v.folder));
            // A letter in use is no longer offered: a mounted "E:/" is listed as remote and "E:"
            // leaves the free letters.
            letters.removeOne(root.left(2));
        }
    }
    ui->letterCmbox->addItems(letters);
    const bool any = ui->remoteCmbox->count() > 0;
    ui->unmapBtn->setEnabled(any);
    ui->refreshBtn->setEnabled(any);
    ui->testBtn->setEnabled(any);
}

void ConfigWin::slotMapVolume()
{
    const QString path = ui->pathEditBox->text();
    if (path.isEmpty())
        return;
    const QString letter = ui->letterCmbox->currentText();
    // Roots are listed with a slash and letters without, so "E:" is searched for as "E:/". A drive
    // already listed is not mapped again.
    if (ui->remoteCmbox->findText(letter + "/", Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    // Both values become arguments of the net command, so the letter has to come from the fixed
    // list and the path has to pass the platform check before anything runs.
    if (!g_driveLetters.contains(letter) || !zh::platform::isAcceptableNetworkPath(path.toStdString()))
        return;
    qDebug() << "mount volume";
    const QString output = runCommand(zh::platform::kNetProgram, {"use", letter, path});
    if (output.contains(kSuccessWord))
        slotRefreshRemoteDrives();
}

void ConfigWin::slotUnMapVolume()
{
    qDebug() << "un-mount volume";
    // Cuts the listed root to the drive letter: "E:/" becomes "E:".
    const QString letter = ui->remoteCmbox->currentText().left(2);
    if (!zh::platform::isMappableDriveLetter(letter.toStdString()))
        return;
    const QString output = runCommand(zh::platform::kNetProgram, {"use", letter, "/delete"});
    if (output.contains(kSuccessWord))
        slotRefreshRemoteDrives();
}

void ConfigWin::slotSendTestFile()
{
    if (ui->remoteCmbox->count() == 0)
        return;
    const QString source = g_programDir + "/" + kTestFileName;
    // The test file is created in the program folder at first use and used again afterwards.
    if (!QFile::exists(source))
        zh::files::writeFileWhole(source, kTestFileText);
    const QString destination = m_driveFolders.value(ui->remoteCmbox->currentText()) + "/" + kTestFileName;
    qDebug() << "slotSendTestFile" << source << destination;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QFile file(source);
    // QFile::copy does not overwrite: if the destination already exists it returns false, and the
    // box below shows the error text.
    const bool copied = file.copy(destination);
    QApplication::restoreOverrideCursor();

    // The box has no parent and deletes itself when closed, so the pointer must not be kept beyond
    // this function.
    auto* box = new talMessageBox(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &talMessageBox::sigAccepted, box, &QWidget::close);
    box->showMessage(tr("Copy File"), copied ? tr("%1 successfully copied.").arg(source) : file.errorString(),
                     talMessageBox::buttonsOk, false);
}

// Blocks the calling thread until the program ends or the time limit is reached. The result
// carries only the output, so callers have to search the text for success.
QString ConfigWin::runCommand(const QString& program, const QStringList& arguments)
{
    // Override cursors are stacked. Every path out of this function has to reach the matching
    // restore, or the busy cursor stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    zh::platform::ProcessRequest request;
    request.program = program.toStdString();
    for (const QString& a : arguments)
        request.arguments.push_back(a.toStdString());
    request.timeoutMs = kCommandTimeoutMs;
    const zh::platform::ProcessResult result = program == zh::platform::kNetProgram
                                                   ? zh::platform::runNetProgram(request)
                                                   : zh::platform::runProcess(request);
    // The length is passed explicitly, so the bytes need no terminating zero.
    const QString output = QString::fromUtf8(result.output.data(), static_cast<int>(result.output.size()));
    qDebug().noquote() << output;
    QApplication::restoreOverrideCursor();
    return output;
}
