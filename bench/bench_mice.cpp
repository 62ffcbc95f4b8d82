// Xvfb's mouse and the virtual mice, one injecting connection.
#include "bench_mice.h"

// Mouse 0 is Xvfb's own, so only count - 1 virtual mice are made; a count of 3 gives 2.
BenchMice::BenchMice(const std::string& display, int count)
    : client_(display), xvfbMouse_(client_.display(), "Xvfb mouse"), virtual_(client_.display(), count - 1) {}

std::vector<int> BenchMice::DeviceIds() const {
    std::vector<int> ids = {xvfbMouse_.DeviceId()};
    for (int i = 0; i < virtual_.Count(); ++i) ids.push_back(virtual_.DeviceId(i));
    return ids;
}

// Indexes past 0 shift down by one: mouse 2 is virtual mouse 1.
void BenchMice::Move(int mouse, int dx, int dy) {
    if (mouse == 0) xvfbMouse_.Move(dx, dy);
    else virtual_.Move(mouse - 1, dx, dy);
}
