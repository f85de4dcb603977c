#pragma once
// JPEG files made by libjpeg-turbo's encoder, for the readers' tests and
// benchmarks (the product never links it).

#include <cstdint>
#include <vector>

namespace qz7test {

using Bytes = std::vector<uint8_t>;

// Quality, luma sampling (4:4:4 by default; H = V = 2 is 4:2:0), grey,
// progressive and a restart interval in MCUs.
struct JpegOptions {
    int Quality = 85;
    int H = 1, V = 1; // luma sampling factors (chroma 1 x 1)
    bool Grey = false;
    bool Progressive = false;
    int RestartMcus = 0;
};
// rgb holds width x height pixels of three bytes.
Bytes EncodeJpeg(const Bytes& rgb, int width, int height, const JpegOptions& options);

} // namespace qz7test
