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
