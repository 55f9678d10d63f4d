/*
 * Keeps the books of a local test and moves nothing itself: its methods set flags, indexes and
 * target positions for the caller to act on. A multi-fibre run needs planMoves() and
 * beginMultiFibre() before highMagTarget(), which uses up the plan's opening moves; nextStep()
 * then advances the same index, which fieldsRemain() reads.
 */
#include "LocalSequence.h"

#include <algorithm>

LocalSequence::LocalSequence(bool instrumentClientMode)
    : m_analysisState(instrumentClientMode ? AnalysisState::InstrumentTest : AnalysisState::LocalTest)
{
}

void LocalSequence::enterDutMode(bool instrumentClientMode)
{
    m_analysisState = instrumentClientMode ? AnalysisState::InstrumentTest : AnalysisState::LocalTest;
}

void LocalSequence::enterInstrumentMode()
{
    m_analysisState = AnalysisState::ManualMicroscope;
}

void LocalSequence::analyseLoadedImage()
{
    m_analysisState = AnalysisState::LoadedImage;
}

void LocalSequence::captureFromCameraPanel()
{
    m_analysisState = AnalysisState::CameraPanelCapture;
}

void LocalSequence::focusCaptureAndAnalyse()
{
    m_analysisState = AnalysisState::FocusCaptureAnalysis;
}

// An exit request and the previous abort text survive this reset, so captureAborted() tells
// whether the capture ended, not the text.
void LocalSequence::beginCapture()
{
    m_narrowFocus = false;
    m_snapshotRole = 2;
    m_captureAborted = false;
    m_lastFocusResult = 0;
}

void LocalSequence::abortCapture(const QString& why)
{
    m_captureAborted = true;
    m_captureAbortText = why;
}

void LocalSequence::resumeForNextField()
{
    if (m_exitDuringCapture)
        return;
    m_captureAborted = false;
    m_captureAbortText.clear();
}

void LocalSequence::requestExit(const QString& why)
{
    m_exitDuringCapture = true;
    m_captureAborted = true;
    m_captureAbortText = why;
}

void LocalSequence::beginMultiFibre()
{
    m_mpoSequenceActive = true;
    m_mpoStep = 0;
    m_mpoFibresCounted = 0;
}

int LocalSequence::countFibres(int n)
{
    // Fields of 12 and 12 fibres return 1 and then 13; a negative n counts as 0, so the numbering
    // cannot run backwards.
    const int first = m_mpoFibresCounted + 1;
    m_mpoFibresCounted += std::max(0, n);
    return first;
}

void LocalSequence::endTest()
{
    m_mpoSequenceActive = false;
    m_narrowFocus = false;
}

void LocalSequence::addLowMagCladding(double x, double y)
{
    // The first cladding sets all four bounds, otherwise zeros or values from an earlier location
    // would stretch the box.
    if (!m_lmBoundsSet) {
        m_lmMinX = m_lmMaxX = x;
        m_lmMinY = m_lmMaxY = y;
        m_lmBoundsSet = true;
        return;
    }
    m_lmMinX = std::min(m_lmMinX, x);
    m_lmMaxX = std::max(m_lmMaxX, x);
    m_lmMinY = std::min(m_lmMinY, y);
    m_lmMaxY = std::max(m_lmMaxY, y);
}

QPointF LocalSequence::lowMagCentre(const QPointF& imageCentre) const
{
    if (!m_lmBoundsSet)
        return imageCentre;
    return QPointF((m_lmMinX + m_lmMaxX) * 0.5, (m_lmMinY + m_lmMaxY) * 0.5);
}

void LocalSequence::planMoves(int rows, int columns, float vSpacing, float hSpacing)
{
    // With 12 columns at 250 micrometres, a is (6 - 3) * 0.25 = 0.75 mm and b is 1.5 mm; 8 columns
    // give 0.25 and again 1.5.
    const float a = columns > 6 ? float(columns / 2 - 3) * vSpacing / 1000.0f : 0.0f;
    const float b = columns > 6 ? (columns == 8 ? a * 6 : a * 2) : 0.0f;
    const float d = columns > 6 ? vSpacing * 6 / 1000.0f : 0.0f;
    const float s = rows >= 6 ? 0.25f : 0.0f;
    const float e = rows >= 6 ? hSpacing * 4 / 1000.0f : 0.0f;

    // The product picks the list, so 1 x 24 and 2 x 12 share one although their a and b differ.
    switch (rows * columns) {
    case 72:
        m_mpoMoves = {{0, a}, {1, s}, {2, b}, {4, e}, {5, b}};
        break;
    case 8:
    case 12:
    case 24:
    case 48:
        m_mpoMoves = {{0, a}, {2, b}};
        break;
    case 16:
    case 32:
        m_mpoMoves = {{0, a}, {2, d}, {3, d}};
        break;
    default:
        m_mpoMoves = {{0, a}};
        break;
    }
}

QPointF LocalSequence::highMagTarget(const QPointF& centre, const QPointF& imageCentre, const QPointF& lowMagCentreMm,
                                     double distance2xTo10x)
{
    // The low-magnification scale in mm per pixel.
    constexpr double kLowMagMmPerPixel = 0.00225;
    // A centre 100 pixels right of the middle takes 0.225 mm off the pan.
    const double panOffsetMM = (centre.x() - imageCentre.x()) * kLowMagMmPerPixel;
    const double scanOffsetMM = (centre.y() - imageCentre.y()) * kLowMagMmPerPixel;
    double pan = lowMagCentreMm.x() - panOffsetMM + distance2xTo10x;
    double scan = lowMagCentreMm.y() - scanOffsetMM;
    if (m_mpoSequenceActive && m_mpoStep < m_mpoMoves.size()) {
        pan += m_mpoMoves.at(m_mpoStep).y();
        ++m_mpoStep;
        // A scan entry directly after the pan is merged into this target; in the 72-fibre plan the
        // index thus ends at 2.
        if (m_mpoStep < m_mpoMoves.size() && int(m_mpoMoves.at(m_mpoStep).x()) == 1) {
            scan -= m_mpoMoves.at(m_mpoStep).y();
            ++m_mpoStep;
        }
    }
    return QPointF(pan, scan);
}

bool LocalSequence::nextStep(QPointF* step)
{
    // Advances before reading, so the entry the index stood on is not returned; step stays
    // untouched when the plan is used up.
    ++m_mpoStep;
    if (m_mpoStep >= m_mpoMoves.size())
        return false;
    if (step)
        *step = m_mpoMoves.at(m_mpoStep);
    return true;
}
