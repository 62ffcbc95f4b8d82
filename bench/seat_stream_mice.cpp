// A seat's virtual pointer, one relative motion and frame per packet, each flushed as it is made.
#include "seat_stream_mice.h"

#include "virtual_seat_devices.h"

namespace {

class SeatMouse : public StreamMice {
public:
    SeatMouse(const std::string& socketPath, const std::string& seat) : devices_(socketPath), seat_(seat) { devices_.AddTo(seat); }

    int Count() const override { return 1; }
    void Move(int, Motion motion) override { devices_.Move(seat_, motion.dx, motion.dy); }
    void Flush() override {}
    void Sync() override { devices_.Sync(); }

private:
    VirtualSeatDevices devices_;
    std::string seat_;
};

}  // namespace

OpenStreamMice SeatStreamMouse(const std::string& socketPath, const std::string& seat) {
    return [socketPath, seat] { return std::make_unique<SeatMouse>(socketPath, seat); };
}
