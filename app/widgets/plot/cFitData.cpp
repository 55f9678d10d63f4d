/*
 * Copies and clears a set of fit numbers. QObject cannot be copied by assignment, so copyFrom goes
 * field by field, and a new field must be added there or it will survive a reset.
 */
#include "cFitData.h"

cFitData::cFitData(QObject* parent) : QObject(parent) {}

void cFitData::copyFrom(const cFitData& o)
{
    m_minX = o.m_minX;
    m_maxX = o.m_maxX;
    m_alpha = o.m_alpha;
    m_beta = o.m_beta;
    m_gamma = o.m_gamma;
    m_maxError = o.m_maxError;
    m_p2pError = o.m_p2pError;
    m_stdDev = o.m_stdDev;
    m_maxPositiveError = o.m_maxPositiveError;
    m_maxNegativeError = o.m_maxNegativeError;
    m_average = o.m_average;
    m_minValueY = o.m_minValueY;
    m_minValueX = o.m_minValueX;
    m_maxValueY = o.m_maxValueY;
    m_maxValueX = o.m_maxValueX;
    m_powerIntegral = o.m_powerIntegral;
    m_slope = o.m_slope;
    m_slopeStartY = o.m_slopeStartY;
    m_slopeEndY = o.m_slopeEndY;
}

void cFitData::reset()
{
    // A new object has every number at 0 from its member initialisers, so copying it clears this
    // one.
    const cFitData zero;
    copyFrom(zero);
}

void cFitData::setSlope(double slope, double startY, double endY)
{
    m_slope = slope;
    m_slopeStartY = startY;
    m_slopeEndY = endY;
}
