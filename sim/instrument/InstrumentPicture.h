#pragma once
// The picture the simulated instrument shows: one fibre end face, with a
// frame number written into its corner so successive frames differ.

#include <QImage>

namespace zh::sim::instrument {

QImage endFacePicture(int width, int height, int frameNumber);

} // namespace zh::sim::instrument
