/*
 * Paints a Scene into a float image, blurs it and turns it into grey bytes. Both output routes
 * share paintBlurred, which lays the shapes down from the lowest layer to the highest, each
 * blended over what is already there, and then applies one Gaussian blur. renderInto and render go
 * on to gain, seeded noise and clamping, while renderGreys stops after the blur and rounds. Values
 * stay in float until the last step, so faint edges and over-bright greys are not rounded or cut
 * early. The add functions draw nothing: they only fill in the scene before it is rendered.
 */
#include "SceneRenderer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace zh::sim {

namespace {

// Coverage of a pixel by a shape whose edge is at signed distance d (pixels,
// positive inside): a one-pixel linear ramp, which keeps edges sub-pixel exact.
inline float coverage(double d) { return static_cast<float>(std::clamp(d + 0.5, 0.0, 1.0)); }

// Weight 0 leaves the pixel as it is and weight 1 replaces it; with a = 0.5, grey 185 over 95
// gives 140.
void blend(float& px, float grey, float a) { px = px * (1.0f - a) + grey * a; }

void paintDisc(cv::Mat& img, double cx, double cy, double r, double grey)
{
    if (r <= 0)
        return;
    // The box reaches at least 2 pixels past the radius, more than the half pixel the soft edge
    // needs, and is cut to the image. A disc wholly outside leaves an empty range: cx = -10 with r
    // = 5 gives x0 = 0 and x1 = -3, so the loops do nothing.
    int x0 = std::max(0, static_cast<int>(std::floor(cx - r - 2)));
    int x1 = std::min(img.cols - 1, static_cast<int>(std::ceil(cx + r + 2)));
    int y0 = std::max(0, static_cast<int>(std::floor(cy - r - 2)));
    int y1 = std::min(img.rows - 1, static_cast<int>(std::ceil(cy + r + 2)));
    for (int y = y0; y <= y1; ++y) {
        float* row = img.ptr<float>(y);
        double dy = y - cy;
        for (int x = x0; x <= x1; ++x) {
            double dx = x - cx;
            float a = coverage(r - std::sqrt(dx * dx + dy * dy));
            if (a > 0)
                blend(row[x], static_cast<float>(grey), a);
        }
    }
}

void paintRing(cv::Mat& img, double cx, double cy, double rIn, double rOut, double grey)
{
    int x0 = std::max(0, static_cast<int>(std::floor(cx - rOut - 2)));
    int x1 = std::min(img.cols - 1, static_cast<int>(std::ceil(cx + rOut + 2)));
    int y0 = std::max(0, static_cast<int>(std::floor(cy - rOut - 2)));
    int y1 = std::min(img.rows - 1, static_cast<int>(std::ceil(cy + rOut + 2)));
    for (int y = y0; y <= y1; ++y) {
        float* row = img.ptr<float>(y);
        double dy = y - cy;
        for (int x = x0; x <= x1; ++x) {
            double dx = x - cx;
            double d = std::sqrt(dx * dx + dy * dy);
            // A pixel must lie both inside the outer circle and outside the inner one, so the
            // smaller coverage decides and both rims get the soft edge.
            float a = std::min(coverage(rOut - d), coverage(d - rIn));
            if (a > 0)
                blend(row[x], static_cast<float>(grey), a);
        }
    }
}

// longR and shortR are half axes in pixels. Each pixel offset is turned into the ellipse's own
// axes and scaled by them, which puts the rim at k = 1.
void paintEllipse(cv::Mat& img, const SceneParticle& p, double longR, double shortR)
{
    // A round particle goes to the disc painter, whose edge distance is exact and which needs no
    // angle.
    if (std::fabs(p.aspect - 1.0) < 1e-9) {
        paintDisc(img, p.x, p.y, longR, p.grey);
        return;
    }
    // Rows count downwards, so a positive angle turns the long axis from the right towards the
    // bottom of the picture.
    const double ang = p.angleDeg * M_PI / 180.0;
    const double c = std::cos(ang), s = std::sin(ang);
    int x0 = std::max(0, static_cast<int>(std::floor(p.x - longR - 2)));
    int x1 = std::min(img.cols - 1, static_cast<int>(std::ceil(p.x + longR + 2)));
    int y0 = std::max(0, static_cast<int>(std::floor(p.y - longR - 2)));
    int y1 = std::min(img.rows - 1, static_cast<int>(std::ceil(p.y + longR + 2)));
    for (int y = y0; y <= y1; ++y) {
        float* row = img.ptr<float>(y);
        for (int x = x0; x <= x1; ++x) {
            double dx = x - p.x, dy = y - p.y;
            double u = (dx * c + dy * s) / longR;
            double v = (-dx * s + dy * c) / shortR;
            // With half axes 10 and 5, a pixel 1 inside the long tip has k = 0.9 and an edge
            // distance of 0.5, which is full coverage; 1 outside the tip gives -0.5 and none.
            double k = std::sqrt(u * u + v * v);
            // Distance to the edge, approximately, in pixels of the short axis.
            float a = coverage((1.0 - k) * shortR);
            if (a > 0)
                blend(row[x], static_cast<float>(p.grey), a);
        }
    }
}

void paintBand(cv::Mat& img, const SceneScratch& s)
{
    const double hw = s.widthPx * 0.5;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min(s.x1, s.x2) - hw - 2)));
    int x1 = std::min(img.cols - 1, static_cast<int>(std::ceil(std::max(s.x1, s.x2) + hw + 2)));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min(s.y1, s.y2) - hw - 2)));
    int y1 = std::min(img.rows - 1, static_cast<int>(std::ceil(std::max(s.y1, s.y2) + hw + 2)));
    const double vx = s.x2 - s.x1, vy = s.y2 - s.y1;
    const double len2 = vx * vx + vy * vy;
    for (int y = y0; y <= y1; ++y) {
        float* row = img.ptr<float>(y);
        for (int x = x0; x <= x1; ++x) {
            // t is the place along the centre line nearest to the pixel, 0 at the first end and 1
            // at the second. Clamping it makes pixels beyond an end measure to that end point,
            // which rounds the ends. A band of no length keeps t = 0 and becomes a dot of diameter
            // widthPx instead of dividing by zero.
            double t = len2 > 0 ? ((x - s.x1) * vx + (y - s.y1) * vy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            double px = s.x1 + t * vx - x, py = s.y1 + t * vy - y;
            float a = coverage(hw - std::sqrt(px * px + py * py));
            if (a > 0)
                blend(row[x], static_cast<float>(s.grey), a);
        }
    }
}

void paintBlock(cv::Mat& img, const SceneBlock& b)
{
    const double hw = b.width * 0.5, hh = b.height * 0.5;
    int x0 = std::max(0, static_cast<int>(std::floor(b.x - hw - 2)));
    int x1 = std::min(img.cols - 1, static_cast<int>(std::ceil(b.x + hw + 2)));
    int y0 = std::max(0, static_cast<int>(std::floor(b.y - hh - 2)));
    int y1 = std::min(img.rows - 1, static_cast<int>(std::ceil(b.y + hh + 2)));
    for (int y = y0; y <= y1; ++y) {
        float* row = img.ptr<float>(y);
        // The vertical coverage is the same for a whole row, so it is worked out once; the smaller
        // of it and the horizontal one decides at the corners.
        const float ay = coverage(hh - std::fabs(y - b.y));
        for (int x = x0; x <= x1; ++x) {
            const float a = std::min(ay, coverage(hw - std::fabs(x - b.x)));
            if (a > 0)
                blend(row[x], static_cast<float>(b.grey), a);
        }
    }
}

// Gaussian noise of a fixed seed, fast enough for full sensor frames: a
// table of normal values indexed by a small generator.
class NoiseSource {
public:
    // The multiplication wraps modulo 2^32 and spreads neighbouring seeds apart. The added 1 makes
    // seed 0 start from state 1, since a state of 0 would stay 0 through the shifts in next().
    explicit NoiseSource(uint32_t seed) : m_table(kSize), m_state(seed * 2654435761u + 1u)
    {
        std::mt19937 gen(seed);
        std::normal_distribution<float> nd(0.0f, 1.0f);
        for (auto& v : m_table)
            v = nd(gen);
    }
    float next()
    {
        // One xorshift step; the order and the shift counts 13, 17 and 5 belong together, and
        // changing them changes the noise of every seed.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_table[m_state & (kSize - 1)];
    }

private:
    // Must stay a power of two, because next() uses kSize - 1 as a bit mask to get an index within
    // the table.
    static constexpr uint32_t kSize = 1u << 16;
    std::vector<float> m_table;
    uint32_t m_state;
};

} // namespace

double Scene::blurSigmaPx() const
{
    // The two blurs add as squares, as independent Gaussians do. With 0.8 from the optics and 0.01
    // mm of defocus at 60 pixels per mm, sigma is sqrt(0.64 + 0.36) = 1.0. Either side of best
    // focus blurs alike.
    const double focus = blurPxPerMm * std::fabs(defocusMm);
    return std::sqrt(opticsBlurPx * opticsBlurPx + focus * focus);
}

namespace {

// The scene's shapes in float grey values, blurred by sigma (pixels).
cv::Mat paintBlurred(const Scene& scene, double sigma)
{
    // The order of the loops below is the stacking order: a later shape covers an earlier one, so
    // dirt and scratches lie over fibres, and fibres over holes.
    cv::Mat img(scene.height, scene.width, CV_32F, cv::Scalar(scene.ferruleGrey));
    for (const auto& b : scene.blocks)
        paintBlock(img, b);
    for (const auto& h : scene.holes)
        paintDisc(img, h.x, h.y, scene.umToPx(h.diameterUm) * 0.5, h.grey);
    for (const auto& f : scene.fibres) {
        const double r = scene.umToPx(f.claddingUm) * 0.5;
        // The ring starts half a pixel inside the cladding and is painted before it, so that no
        // background shows through between the two soft edges.
        if (scene.epoxyRingUm > 0)
            paintRing(img, f.x, f.y, r - 0.5, r + scene.umToPx(scene.epoxyRingUm), scene.epoxyGrey);
        paintDisc(img, f.x, f.y, r, f.claddingGrey);
        if (f.coreUm > 0)
            paintDisc(img, f.x, f.y, scene.umToPx(f.coreUm) * 0.5, f.coreGrey);
    }
    for (const auto& p : scene.particles) {
        const double longR = scene.umToPx(p.diameterUm) * 0.5;
        // The lower limit keeps an aspect of 0 from dividing by zero.
        paintEllipse(img, p, longR, longR / std::max(p.aspect, 1e-6));
    }
    for (const auto& s : scene.scratches)
        paintBand(img, s);

    // A sigma near 0 is skipped: it would change nothing visible, and GaussianBlur cannot derive a
    // kernel size from a sigma of 0.
    if (sigma > 0.05) {
        // A very wide blur is computed on a smaller image: same look, far cheaper.
        if (sigma > 12.0) {
            // The shrunken image always gets a sigma of 4. For sigma 24 the scale is 1/6, and 4
            // small pixels span the same 24 full ones.
            const double f = 4.0 / sigma;
            cv::Mat small;
            cv::resize(img, small, cv::Size(), f, f, cv::INTER_AREA);
            cv::GaussianBlur(small, small, cv::Size(0, 0), sigma * f);
            cv::resize(small, img, img.size(), 0, 0, cv::INTER_LINEAR);
        } else {
            cv::GaussianBlur(img, img, cv::Size(0, 0), sigma);
        }
    }
    return img;
}

} // namespace

std::vector<uint8_t> renderGreys(const Scene& scene, double sigmaPx)
{
    std::vector<uint8_t> out(static_cast<size_t>(std::max(scene.width, 0)) *
                             static_cast<size_t>(std::max(scene.height, 0)));
    // Returns before an image of no or negative size is asked for.
    if (out.empty())
        return out;
    const cv::Mat img = paintBlurred(scene, sigmaPx);
    for (int y = 0; y < scene.height; ++y) {
        const float* src = img.ptr<float>(y);
        uint8_t* row = out.data() + static_cast<size_t>(y) * static_cast<size_t>(scene.width);
        // Adding 0.5 before the cast rounds to the nearest value; the largest case, 255.5, is cut
        // to 255 and cannot wrap.
        for (int x = 0; x < scene.width; ++x)
            row[x] = static_cast<uint8_t>(std::clamp(src[x], 0.0f, 255.0f) + 0.5f);
    }
    return out;
}

// dst must hold stride bytes for each row but the last, which needs only width. Bytes between
// width and stride are left untouched.
void renderInto(const Scene& scene, uint8_t* dst, int stride)
{
    if (scene.width <= 0 || scene.height <= 0 || !dst)
        return;
    const cv::Mat img = paintBlurred(scene, scene.blurSigmaPx());
    // Seeded anew on each call, so the same scene yields the same noise in every frame; a changing
    // picture needs a changing seed.
    NoiseSource noise(scene.seed);
    const float gain = static_cast<float>(scene.brightness);
    const float ns = static_cast<float>(scene.noiseSigma);
    for (int y = 0; y < scene.height; ++y) {
        const float* src = img.ptr<float>(y);
        uint8_t* out = dst + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < scene.width; ++x) {
            // Noise is added after the gain, so its strength does not grow with brightness, and
            // the clamp comes last. Grey 170 at gain 2 is 340 and ends at 255 with ordinary noise
            // too, as in a saturated sensor.
            float v = src[x] * gain;
            if (ns > 0)
                v += ns * noise.next();
            v = std::clamp(v, 0.0f, 255.0f);
            out[x] = static_cast<uint8_t>(std::lround(v));
        }
    }
}

std::vector<uint8_t> render(const Scene& scene)
{
    std::vector<uint8_t> out(static_cast<size_t>(std::max(scene.width, 0)) *
                             static_cast<size_t>(std::max(scene.height, 0)));
    // The rows are packed without gaps. For an empty size, renderInto returns before touching the
    // buffer.
    renderInto(scene, out.data(), scene.width);
    return out;
}

// Fibres are appended row by row, so the one in row r and column k has index first + r * cols + k.
// The pitch is converted to pixels here, so nmPerPixel must be set before the call. The
// prototype's own position is overwritten.
size_t addFibreArray(Scene& scene, int cols, int rows, double pitchUm, double cx, double cy, double angleRad,
                     const SceneFibre& prototype)
{
    const size_t first = scene.fibres.size();
    const double pitch = scene.umToPx(pitchUm);
    const double c = std::cos(angleRad), s = std::sin(angleRad);
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < cols; ++k) {
            // Offsets are centred on the array: 12 columns run from -5.5 to 5.5 pitches, and a
            // single column sits at 0.
            const double u = (k - (cols - 1) * 0.5) * pitch;
            const double v = (r - (rows - 1) * 0.5) * pitch;
            SceneFibre f = prototype;
            f.x = cx + u * c - v * s;
            f.y = cy + u * s + v * c;
            scene.fibres.push_back(f);
        }
    }
    return first;
}

// The ferrule is itself an entry in fibres, so it must be added before the real fibres or it
// covers them. It also covers the scene's holes, which are painted earlier, and gets an epoxy ring
// if the scene has one. Its size stays in micrometres and follows a later change of nmPerPixel.
void addWholeFerrule(Scene& scene, double cx, double cy)
{
    scene.ferruleGrey = 20;
    SceneFibre ferrule;
    ferrule.x = cx;
    ferrule.y = cy;
    ferrule.claddingUm = 2500;
    ferrule.coreUm = 0;
    ferrule.claddingGrey = 150;
    scene.fibres.push_back(ferrule);
}

// The body is a block and so lies under holes and fibres whatever the order of calls. Its size is
// fixed in pixels here, so nmPerPixel must be set first.
void addMultiFibreFerrule(Scene& scene, double cx, double cy, double widthUm, double heightUm)
{
    scene.ferruleGrey = 140;
    SceneBlock body;
    body.x = cx;
    body.y = cy;
    body.width = scene.umToPx(widthUm);
    body.height = scene.umToPx(heightUm);
    body.grey = 150;
    scene.blocks.push_back(body);
}

bool operator==(const SceneBlock& a, const SceneBlock& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.grey == b.grey;
}

bool operator==(const SceneFibre& a, const SceneFibre& b)
{
    return a.x == b.x && a.y == b.y && a.claddingUm == b.claddingUm && a.coreUm == b.coreUm &&
           a.claddingGrey == b.claddingGrey && a.coreGrey == b.coreGrey;
}

bool operator==(const SceneHole& a, const SceneHole& b)
{
    return a.x == b.x && a.y == b.y && a.diameterUm == b.diameterUm && a.grey == b.grey;
}

bool operator==(const SceneParticle& a, const SceneParticle& b)
{
    return a.x == b.x && a.y == b.y && a.diameterUm == b.diameterUm && a.grey == b.grey && a.aspect == b.aspect &&
           a.angleDeg == b.angleDeg;
}

bool operator==(const SceneScratch& a, const SceneScratch& b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.widthPx == b.widthPx &&
           a.grey == b.grey;
}

// Numbers are compared exactly, without tolerance. The lists must also match in order, because the
// order decides which shape covers which.
bool operator==(const Scene& a, const Scene& b)
{
    return a.width == b.width && a.height == b.height && a.nmPerPixel == b.nmPerPixel &&
           a.ferruleGrey == b.ferruleGrey && a.epoxyRingUm == b.epoxyRingUm && a.epoxyGrey == b.epoxyGrey &&
           a.blocks == b.blocks && a.fibres == b.fibres && a.holes == b.holes && a.particles == b.particles && a.scratches == b.scratches &&
           a.opticsBlurPx == b.opticsBlurPx && a.defocusMm == b.defocusMm && a.blurPxPerMm == b.blurPxPerMm &&
           a.brightness == b.brightness && a.noiseSigma == b.noiseSigma && a.seed == b.seed;
}

// Gain counts 20 dB per factor of 10: twice the reference exposure at 20 dB gives 2 * 10 = 20. A
// reference of 0 or less gives 0, which renders black apart from noise.
double brightnessFor(double exposureUs, double gainDb, double referenceExposureUs)
{
    if (referenceExposureUs <= 0)
        return 0;
    return exposureUs / referenceExposureUs * std::pow(10.0, gainDb / 20.0);
}

} // namespace zh::sim
