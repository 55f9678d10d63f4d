#pragma once
// The pages of a companion-instrument report: the per-fibre page made from
// the report template and the whole-test page built without one, in the
// horizontal or (template name with "Vertical") vertical layout.

#include "ReportData.h"

#include <QString>

namespace InstrumentReport {

// The device-under-test table: the instrument's tip, connector and profile,
// then the fields of the main window.
QString dutTable(const InstrumentReportData& data);

// pdf: images referred to by file path; else embedded as PNG data URIs.
QString perFiberPage(const QString& templateText, const InstrumentReportData& data, bool pdf);
QString wholeTestPage(const InstrumentReportData& data, bool pdf);

}  // namespace InstrumentReport
