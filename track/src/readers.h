#pragma once

// The three readers; each streams its input into a PointSink.

#include <istream>

#include "point_sink.h"

namespace velkaro::track::detail {

void ReadGpx(std::istream& in, PointSink& sink);
void ReadNmea(std::istream& in, PointSink& sink);
void ReadCsv(std::istream& in, PointSink& sink);

}  // namespace velkaro::track::detail
