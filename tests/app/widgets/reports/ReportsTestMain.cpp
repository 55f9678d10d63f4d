// The report worker's tests: the local report and writer, then the
// instrument report.

#include <QApplication>

int runLocalReportTests(int argc, char** argv);
int runInstrumentReportTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failed = runLocalReportTests(argc, argv);
    failed += runInstrumentReportTests(argc, argv);
    return failed;
}
