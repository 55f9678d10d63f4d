// Decode time of a companion-instrument test result of four end faces with
// full-size Base64 images (2560 x 1920 at high, 1280 x 960 at low
// magnification, PNG) and full 2560 x 1920 feature maps; also the feature map
// expansion alone and the rewriting of the stored result text.
#include "RavlinAPI.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRandomGenerator>
#include <QSvgRenderer>

namespace {

// A fibre end face: a bright cladding disc with a darker core and sensor noise.
QString fibrePng(int width, int height)
{
    // One byte per pixel, which lets the noise loop below change the grey values directly through
    // the row pointer.
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(30);
    {
        // The painter lives in a scope of its own, so that painting has ended before the pixels
        // are edited and the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(170, 170, 170));
        p.drawEllipse(QPointF(width / 2.0, height / 2.0), height * 0.4, height * 0.4);
        p.setBrush(QColor(120, 120, 120));
        p.drawEllipse(QPointF(width / 2.0, height / 2.0), height * 0.08, height * 0.08);
    }
    // A fixed seed gives the same image on each run, which keeps timings comparable. The noise
    // also keeps the PNG from shrinking to almost nothing, as flat areas would.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        // The row pointer is fetched for each line because QImage aligns its rows to 4 bytes, so a
        // row can be longer than its width.
        uchar* line = image.scanLine(y);
        // bounded(9) - 4 lies between -4 and 4, so the background of 30 becomes 26 to 34; the
        // clamp keeps the sum within a byte.
        for (int x = 0; x < width; ++x)
            line[x] = uchar(qBound(0, line[x] + int(random.bounded(9)) - 4, 255));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QString overlaySvg()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2560\" height=\"1920\">";
    // The circles run along a diagonal with radii of 4 to 12; the last centre is at 800 + 17 * 59
    // = 1803 and 500 + 13 * 59 = 1267, still inside the canvas.
    for (int i = 0; i < 60; ++i)
        svg += QString("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"none\" stroke=\"red\"/>")
                   .arg(800 + 17 * i).arg(500 + 13 * i).arg(4 + i % 9).toLatin1();
    svg += "<line x1=\"900\" y1=\"700\" x2=\"1500\" y2=\"1200\" stroke=\"lime\"/></svg>";
    return QString::fromLatin1(svg.toBase64());
}

// Runs of 1 to 400 pixels until the whole 2560 x 1920 map is covered.
QByteArray fullFeatureMapRuns()
{
    QByteArray runs;
    QRandomGenerator random(11);
    qint64 pixels = 0;
    // The last run is not trimmed, so the total can pass 2560 x 1920 = 4915200 pixels by up to
    // 399. With a mean run of about 200 pixels this makes roughly 24500 records.
    while (pixels < 2560LL * 1920) {
        const int count = 1 + int(random.bounded(400));
        // About one run in eight carries a label from 1 to 200; the others get 0.
        const int label = random.bounded(8) == 0 ? 1 + int(random.bounded(200)) : 0;
        // Each record takes four bytes: the label, a constant zero, then the count with its low
        // byte first. Label 5 over 300 pixels (0x012C) becomes 05 00 2C 01. The count needs two
        // bytes because it can reach 400, while a label of at most 200 fits in one.
        runs.append(char(label & 0xff));
        runs.append(char(0));
        runs.append(char(count & 0xff));
        runs.append(char(count >> 8));
        pixels += count;
    }
    return runs;
}

QJsonObject imageObject(const QString& base64, const char* encoding, int w, int h)
{
    return {{"dataBase64", base64}, {"encoding", encoding}, {"width", w}, {"height", h}};
}

// The images, overlay and map are made once and reused, but the serialised text repeats them in
// full: the high image and the map four times, the low image five times with the connector image,
// the overlay eight times. The decoder therefore gets the full volume of four faces.
QByteArray fourFaceResult()
{
    const QString high = fibrePng(2560, 1920);
    const QString low = fibrePng(1280, 960);
    const QString svg = overlaySvg();
    const QString map = QString::fromLatin1(fullFeatureMapRuns().toBase64());
    QJsonArray faces;
    for (int f = 0; f < 4; ++f) {
        QJsonArray defects, scratches;
        // Every third defect, starting with the first, is a pit: 14 pits and 26 dirt entries per
        // face.
        for (int d = 0; d < 40; ++d)
            defects.append(QJsonObject{{"kind", d % 3 ? "dirt" : "pit"}, {"label", d + 1},
                                       {"passes", true}, {"diameterUM", 3.5}, {"areaUM2", 9.6},
                                       {"minRadiusUM", d}, {"maxRadiusUM", d + 2},
                                       {"xCentroidUM", d}, {"yCentroidUM", -d}});
        // Here passes is the text "true", while the defects above carry it as a JSON boolean.
        for (int s = 0; s < 5; ++s)
            scratches.append(QJsonObject{{"passes", "true"}, {"polarity", "light"},
                                         {"zones", "A,B"}, {"x1UM", -s}, {"y1UM", s},
                                         {"x2UM", 20}, {"y2UM", 30}, {"lengthUM", 36}});
        // Only the second face (f == 1) fails, which agrees with the "fail" status of the whole
        // result below.
        faces.append(QJsonObject{
            {"status", f == 1 ? "fail" : "pass"},
            {"images",
             QJsonObject{{"highMag", QJsonObject{{"fiberImage", imageObject(high, "png", 2560, 1920)},
                                                 {"overlaysImage", imageObject(svg, "svg", 2560, 1920)}}},
                         {"lowMag", QJsonObject{{"fiberImage", imageObject(low, "png", 1280, 960)},
                                                {"overlaysImage", imageObject(svg, "svg", 1280, 960)}}}}},
            {"overallEvaluationResult",
             QJsonObject{{"passesAll", true},
                         {"zones", QJsonArray{QJsonObject{{"name", "Core"}, {"outerDiameterUM", 25}},
                                              QJsonObject{{"name", "Cladding"}, {"innerDiameterUM", 25},
                                                          {"outerDiameterUM", 120}}}}}},
            {"inspectionDetails",
             QJsonObject{{"defects", defects}, {"scratches", scratches}, {"claddingDiamUM", 125},
                         {"featureMap", QJsonObject{{"dataBase64", map}, {"width", 2560},
                                                    {"height", 1920}, {"umPerPixel", 0.16}}}}},
            {"columnPos", f}});
    }
    const QJsonObject reply{
        {"success", true},
        {"result", QJsonObject{{"status", "fail"},
                               {"data", QJsonObject{{"connectorImage", imageObject(low, "png", 1280, 960)},
                                                    {"endfaces", faces}}}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

const QByteArray& reply()
{
    // Built on the first call and kept until the program ends, so the decode and the rewriting
    // benchmarks work on identical bytes.
    static const QByteArray text = fourFaceResult();
    return text;
}

// The overlay renderers go to the image that shows them in the program; here
// they are freed, and the replaced records dropped, after every decode.
void releaseResult(RavlinAPI& api)
{
    // The pointers are not cleared after the delete, so this must run only once after each
    // processResult; a second call would free the same renderers again.
    api.withLock([](const RavlinAPI& a) {
        for (const auto& face : a.endFaces)
            delete face->highMag[1].svg;
        return 0;
    });
    // main never enters an event loop, so events posted during a decode wait until they are pumped
    // here.
    QCoreApplication::processEvents();
}

void BM_DecodeFourEndFaces(benchmark::State& state)
{
    RavlinAPI api;
    for (auto _ : state) {
        benchmark::DoNotOptimize(api.processResult(reply()));
        // The clock is stopped while the result is released, so the cleanup does not count as
        // decode time, yet memory does not pile up over the iterations.
        state.PauseTiming();
        releaseResult(api);
        state.ResumeTiming();
    }
    // Iterations times the reply size lets the library report a throughput in bytes per second
    // beside the time.
    state.SetBytesProcessed(int64_t(state.iterations()) * reply().size());
    state.SetLabel(QString("reply %1 MB").arg(reply().size() / 1e6, 0, 'f', 1).toStdString());
}
BENCHMARK(BM_DecodeFourEndFaces)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ExpandFullFeatureMap(benchmark::State& state)
{
    // The runs are generated before the loop, so only the expansion is timed. The label divides by
    // 4 because each record takes four bytes.
    const QByteArray runs = fullFeatureMapRuns();
    for (auto _ : state)
        benchmark::DoNotOptimize(RavlinAPI::expandFeatureMap(runs).size());
    state.SetLabel(QString("%1 records").arg(runs.size() / 4).toStdString());
}
BENCHMARK(BM_ExpandFullFeatureMap)->Unit(benchmark::kMillisecond);

void BM_BuildResultJson(benchmark::State& state)
{
    RavlinAPI api;
    // One decode before the loop supplies the stored result that all the iterations rewrite; the
    // name lists hold one file per end face.
    api.processResult(reply());
    releaseResult(api);
    const QStringList low{"l1.png", "l2.png", "l3.png", "l4.png"};
    const QStringList high{"h1.png", "h2.png", "h3.png", "h4.png"};
    const QStringList overlays{"o1.png", "o2.png", "o3.png", "o4.png"};
    for (auto _ : state)
        benchmark::DoNotOptimize(api.buildResultJson(low, high, overlays, "r.pdf", true).size());
}
BENCHMARK(BM_BuildResultJson)->Unit(benchmark::kMillisecond);

} // namespace

// Written out instead of using BENCHMARK_MAIN because the application object has to exist before
// releaseResult pumps events.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
