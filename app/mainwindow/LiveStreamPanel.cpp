/*
 * Fills a new parentless widget with the stream view and its control rows and leaves the pointers
 * in the widgets form for the caller to place.
 */
#include "LiveStreamPanel.h"

#include "MainWindow.h"
#include "PanelHelpers.h"
#include "talSlider.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The sliders' ranges in motor steps.
constexpr int kPanMax = 300000;
constexpr int kFocusMin = 10;
constexpr int kFocusMax = 270000;

} // namespace

void LiveStreamPanel::build(MainWindow& window, QWidget* streamView)
{
    Widgets& ui = m_widgets;
    ui.streamPanel = new QWidget;
    auto* stream = new QVBoxLayout(ui.streamPanel);
    // Adding the view to the layout makes the panel its Qt parent; with a null view the panel
    // holds just the two slider rows.
    if (streamView)
        stream->addWidget(streamView);
    ui.panSlider = window.createSlider(0, kPanMax);
    ui.panSlider->setEnabled(false);
    stream->addLayout(panelRow({new QLabel(tr("Pan")), ui.panSlider}));
    ui.focusSlider = window.createSlider(kFocusMin, kFocusMax);
    ui.focusSlider->setEnabled(false);
    ui.afBtn = window.createPushButton(QIcon(), "AF", tr("AutoFocus"), false);
    stream->addLayout(panelRow({new QLabel(tr("Focus")), ui.focusSlider, ui.afBtn}));
}
