#include "FrameRenderer.h"
#include "SimCamera.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>

namespace zh::sim::camera {

bool CameraState::operator==(const CameraState& o) const
{
    return width == o.width && height == o.height && offsetX == o.offsetX && offsetY == o.offsetY &&
           binH == o.binH && binV == o.binV && sumH == o.sumH && sumV == o.sumV && subSampling == o.subSampling &&
           bpp12 == o.bpp12 && exposureUs == o.exposureUs && gainDb == o.gainDb;
}

namespace {

// The part of the sensor the frame covers, drawn at sensor resolution.
Scene sensorRegion(const Scene& scene, const CameraState& st)
{
    const double x0 = static_cast<double>(st.offsetX) * st.factorX();
    const double y0 = static_cast<double>(st.offsetY) * st.factorY();
    Scene s = scene;
    s.width = st.width * st.factorX();
    s.height = st.height * st.factorY();
    for (auto& f : s.fibres) {
        f.x -= x0;
        f.y -= y0;
    }
    for (auto& h : s.holes) {
        h.x -= x0;
        h.y -= y0;
    }
    for (auto& p : s.particles) {
        p.x -= x0;
        p.y -= y0;
    }
    for (auto& c : s.scratches) {
        c.x1 -= x0;
        c.y1 -= y0;
        c.x2 -= x0;
        c.y2 -= y0;
    }
    s.brightness *= brightnessFor(st.exposureUs, st.gainDb, kReferenceExposureUs);
    return s;
}

// The region scene with focus, brightness and noise taken out: frames of
// equal keys differ only in those.
Scene stackKey(const Scene& region)
{
    Scene k = region;
    k.defocusMm = 0;
    k.brightness = 1;
    k.noiseSigma = 0;
    k.seed = 0;
    return k;
}

// Blur widths of the planes: from the optics' own to that of 4 mm of
// defocus, each 1.25 times the one before.
std::vector<double> stackSigmas(const Scene& key)
{
    Scene far = key;
    far.defocusMm = 4.0;
    const double last = far.blurSigmaPx();
    std::vector<double> out;
    for (double s = std::max(key.opticsBlurPx, 0.3); ; s *= 1.25) {
        out.push_back(s);
        if (s >= last)
            break;
    }
    return out;
}

// Runs body(begin, end) over [0, count) in up to four pieces at once.
template <typename Body>
void inPieces(int count, Body&& body)
{
    const int pieces = std::clamp(count / 64, 1, 4);
    std::vector<std::thread> threads;
    for (int p = 1; p < pieces; ++p)
        threads.emplace_back([&, p] { body(count * p / pieces, count * (p + 1) / pieces); });
    body(0, count / pieces);
    for (auto& t : threads)
        t.join();
}

// Gaussian noise of unit spread, read along rows from a place that each
// frame and row choose.
const std::vector<float>& noiseTable()
{
    static const std::vector<float> table = [] {
        std::vector<float> t(size_t{1} << 21);
        std::mt19937 gen(7);
        std::normal_distribution<float> nd(0.0f, 1.0f);
        for (float& v : t)
            v = nd(gen);
        return t;
    }();
    return table;
}

// Binned, subsampled or 12-bit read-out of sensor pixels of the region.
void readOut(const std::vector<uint8_t>& full, int fullWidth, const CameraState& st, std::vector<uint8_t>& out)
{
    const int fx = st.factorX(), fy = st.factorY();
    const int cells = st.binH * st.binV;
    const int sumFactor = (st.sumH ? st.binH : 1) * (st.sumV ? st.binV : 1);
    for (int y = 0; y < st.height; ++y) {
        for (int x = 0; x < st.width; ++x) {
            int total = 0;
            for (int by = 0; by < st.binV; ++by) {
                const uint8_t* row = full.data() + static_cast<size_t>(y * fy + by) * static_cast<size_t>(fullWidth);
                for (int bx = 0; bx < st.binH; ++bx)
                    total += row[x * fx + bx];
            }
            // Averaged cells keep the grey scale; added cells scale it up.
            const int v = total * sumFactor / cells;
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(st.width) + static_cast<size_t>(x);
            if (st.bpp12) {
                const int v12 = std::min(4095, v * 16);
                out[at * 2] = static_cast<uint8_t>(v12 & 0xff);
                out[at * 2 + 1] = static_cast<uint8_t>(v12 >> 8);
            } else {
                out[at] = static_cast<uint8_t>(std::min(255, v));
            }
        }
    }
}

} // namespace

void FrameRenderer::drawDirect(const Scene& region, const CameraState& st)
{
    const int fx = st.factorX(), fy = st.factorY();
    if (fx == 1 && fy == 1 && !st.bpp12) {
        // One sensor pixel per frame pixel: the rendering is the frame.
        m_frame = render(region);
    } else {
        readOut(render(region), region.width, st, m_frame);
    }
}

void FrameRenderer::drawFromStack(const Scene& region, const CameraState& st)
{
    const FocusStack& stack = *m_stack;
    const std::vector<double>& sg = stack.sigmas;
    // The two planes around the frame's blur width and the share of the upper one.
    const double sigma = region.blurSigmaPx();
    size_t k = 0;
    while (k + 2 < sg.size() && sg[k + 1] <= sigma)
        ++k;
    const size_t upper = std::min(k + 1, sg.size() - 1);
    const float w = upper == k ? 0.0f
                               : static_cast<float>(std::clamp((sigma - sg[k]) / (sg[upper] - sg[k]), 0.0, 1.0));
    const uint8_t* a = stack.planes[k].data();
    const uint8_t* b = stack.planes[upper].data();
    const int width = region.width, height = region.height;
    const float gain = static_cast<float>(region.brightness);
    const float ns = static_cast<float>(region.noiseSigma);
    const std::vector<float>& noise = noiseTable();
    const size_t span = noise.size() - static_cast<size_t>(width);
    const bool direct = st.factorX() == 1 && st.factorY() == 1 && !st.bpp12;
    std::vector<uint8_t> full;
    std::vector<uint8_t>& dst = direct ? m_frame : full;
    dst.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const uint32_t seed = region.seed;
    inPieces(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width);
            uint32_t h = (seed * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u + 0x9e3779b9u);
            h ^= h >> 15;
            h *= 2246822519u;
            h ^= h >> 13;
            const float* n = noise.data() + h % span;
            const uint8_t* ra = a + at;
            const uint8_t* rb = b + at;
            uint8_t* out = dst.data() + at;
            for (int x = 0; x < width; ++x) {
                float v = (static_cast<float>(ra[x]) + (static_cast<float>(rb[x]) - static_cast<float>(ra[x])) * w) *
                              gain +
                          ns * n[x];
                v = std::min(std::max(v, 0.0f), 255.0f);
                out[x] = static_cast<uint8_t>(v + 0.5f);
            }
        }
    });
    if (!direct)
        readOut(full, width, st, m_frame);
    ++m_stackFrames;
}

const std::vector<uint8_t>& FrameRenderer::frame(const Scene& sensorScene, const CameraState& st)
{
    if (m_valid && st == m_state && sensorScene == m_scene)
        return m_frame;
    m_frame.assign(st.frameBytes(), 0);
    if (st.width > 0 && st.height > 0) {
        const Scene region = sensorRegion(sensorScene, st);
        Scene key = stackKey(region);
        if (m_stack && m_stack->key == key) {
            drawFromStack(region, st);
        } else if (m_keyValid && m_lastKey == key && region.defocusMm != m_lastDefocusMm) {
            // A second frame at another focus that differs in nothing else
            // but brightness and noise: a sweep or a focus change in the live
            // view, more are likely to come. Draw the stack once.
            auto stack = std::make_unique<FocusStack>();
            stack->sigmas = stackSigmas(key);
            stack->planes.resize(stack->sigmas.size());
            std::atomic<size_t> next{0};
            inPieces(256, [&](int, int) {
                for (size_t i; (i = next++) < stack->sigmas.size();)
                    stack->planes[i] = renderGreys(key, stack->sigmas[i]);
            });
            stack->key = std::move(key);
            m_stack = std::move(stack);
            ++m_stacks;
            m_keyValid = false;
            drawFromStack(region, st);
        } else {
            drawDirect(region, st);
            m_lastKey = std::move(key);
            m_lastDefocusMm = region.defocusMm;
            m_keyValid = true;
        }
    }
    m_scene = sensorScene;
    m_state = st;
    m_valid = true;
    ++m_renders;
    return m_frame;
}

} // namespace zh::sim::camera
