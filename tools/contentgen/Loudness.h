#pragma once
// Integrated loudness of a stereo signal after ITU-R BS.1770 / EBU R128: K-weighting, 400 ms
// blocks every 100 ms, an absolute gate at -70 LUFS and a relative one 10 LU under the mean.
#include <vector>

namespace contentgen
{

// LUFS of interleaved left/right samples at `rate`; -70 or lower for silence or too short a
// signal.
double IntegratedLoudness(const std::vector<float>& interleaved, int rate);

} // namespace contentgen
