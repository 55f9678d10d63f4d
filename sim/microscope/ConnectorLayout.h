// The connector layout files of the program folder ("config/mpo*.json"),
// read for the simulated microscope so that it shows the ferrule the
// program plans its steps for.
#pragma once
#include "MicroscopeScene.h"

#include <string>

namespace zh::sim {

// Reads "MPO_DUT": "rows", "columns", "Fibers"."vSpacingUM" (the pitch
// along a row, the distance the program's plan steps the pan axis by),
// "Fibers"."hSpacingUM" (between rows, the scan axis), "Pins"."PinDistanceMM"
// and "Pins"."PinHoleDiameterUM". False with a reason in *error when the
// file cannot be read or describes no usable array.
bool readConnectorLayout(const std::string& path, FibreArray* array, std::string* error);

} // namespace zh::sim
