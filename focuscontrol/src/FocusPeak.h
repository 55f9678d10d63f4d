// Peak estimation after a pass of a focus run: the samples of the pass (one
// focus measure per camera trigger, -1 where there is none) become axis
// positions through the controller's trigger positions, and give either a
// narrower window for the next pass (coarse and medium tables) or the best
// focus position and its measure (fine table). A least-squares polynomial
// of degree 1 or 2 over the sample index, solved by Gaussian elimination,
// finds the trend and the vertex.
#pragma once
#include <functional>
#include <vector>

// One usable sample: its trigger index and its measure.
struct FocusEntry {
    int j;
    float m;
};

struct PeakResult {
    float position = 0;
    float measure = 0;
    int usable = 0; // samples with a measure above 0
};

// The augmented normal-equation matrix of a least-squares polynomial of the
// given degree: (degree + 1) rows of degree + 2 columns.
std::vector<std::vector<double>> polyNormalEquations(const std::vector<double>& x, const std::vector<double>& y,
                                                     int degree);
// Solves an augmented matrix by elimination with row exchanges (the larger
// magnitude on the diagonal) and back substitution.
std::vector<double> solveGaussian(std::vector<std::vector<double>> matrix);
// Coefficients c0..c(degree) of c0 + c1 j + c2 j^2 over the entries.
std::vector<float> polyFit(const std::vector<FocusEntry>& entries, int degree);

// The distance (mm) the focus axis had travelled since the trigger was
// switched on, at trigger j of the pass.
using TriggerTravel = std::function<float(int j)>;

// The estimate of one pass of the given speed table over the window
// start..stop, which it may narrow for the next pass. keepThird makes the
// fine pass fit the best third of its samples instead of the best three.
PeakResult computeStartStop(const std::vector<float>& samples, float& start, float& stop, int table, bool keepThird,
                            const TriggerTravel& travel);
