#include "FrameRenderer.h"
#include "SimCamera.h"

#include <algorithm>
#include <cstring>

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

} // namespace

const std::vector<uint8_t>& FrameRenderer::frame(const Scene& sensorScene, const CameraState& st)
{
    if (m_valid && st == m_state && sensorScene == m_scene)
        return m_frame;
    m_frame.assign(st.frameBytes(), 0);
    const int fx = st.factorX(), fy = st.factorY();
    if (st.width > 0 && st.height > 0 && fx == 1 && fy == 1 && !st.bpp12) {
        // One sensor pixel per frame pixel: the rendering is the frame.
        m_frame = render(sensorRegion(sensorScene, st));
    } else if (st.width > 0 && st.height > 0) {
        const Scene region = sensorRegion(sensorScene, st);
        const std::vector<uint8_t> full = render(region);
        const int cells = st.binH * st.binV;
        const int sumFactor = (st.sumH ? st.binH : 1) * (st.sumV ? st.binV : 1);
        for (int y = 0; y < st.height; ++y) {
            for (int x = 0; x < st.width; ++x) {
                int total = 0;
                for (int by = 0; by < st.binV; ++by) {
                    const uint8_t* row = full.data() + static_cast<size_t>(y * fy + by) * region.width;
                    for (int bx = 0; bx < st.binH; ++bx)
                        total += row[x * fx + bx];
                }
                // Averaged cells keep the grey scale; added cells scale it up.
                const int v = total * sumFactor / cells;
                const size_t at = static_cast<size_t>(y) * st.width + x;
                if (st.bpp12) {
                    const int v12 = std::min(4095, v * 16);
                    m_frame[at * 2] = static_cast<uint8_t>(v12 & 0xff);
                    m_frame[at * 2 + 1] = static_cast<uint8_t>(v12 >> 8);
                } else {
                    m_frame[at] = static_cast<uint8_t>(std::min(255, v));
                }
            }
        }
    }
    m_scene = sensorScene;
    m_state = st;
    m_valid = true;
    ++m_renders;
    return m_frame;
}

} // namespace zh::sim::camera
