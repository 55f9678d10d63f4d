// The image stream's costs: the server's JPEG encoding of a full camera
// frame for one client on one tick, and the client's cut and decode of one
// received frame.

#include "InstrumentPicture.h"
#include "StreamThread.h"

#include <QBuffer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

QImage cameraFrame()
{
    // A full camera frame (3208 x 2200) as the live view passes it on.
    return zh::sim::instrument::endFacePicture(3208, 2200, 1);
}

QByteArray encode(const QImage& image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg;
}

void ServerEncodePerClientPerTick(benchmark::State& state)
{
    const QImage frame = cameraFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(encode(frame));
    state.counters["jpeg_bytes"] = double(encode(frame).size());
}
BENCHMARK(ServerEncodePerClientPerTick)->Unit(benchmark::kMillisecond);

void ClientCutAndDecode(benchmark::State& state)
{
    const QImage frame = zh::sim::instrument::endFacePicture(1280, 960, 1);
    const QByteArray part = "--boundary\r\nContent-Type: image/jpeg\r\nContent-Length: 0\r\n\r\n" + encode(frame);
    StreamThread client;
    int frames = 0;
    QObject::connect(&client, &StreamThread::sigResultReady, [&frames](double, const QPixmap&) { ++frames; });
    for (auto _ : state)
        client.receive(part);
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(ClientCutAndDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
