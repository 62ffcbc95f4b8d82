// The pacing of a window's repaints, with one USER32 timer that runs only while a paint waits.
// The system paints when the message queue runs dry; when the next paint may come is the loop
// schedule's rule, the X11 driver's too.
#include "paint_pacer.h"

#include "loop_schedule.h"

namespace {

constexpr UINT_PTR kTimerId = 1;

}  // namespace

void PaintPacer::Changed() {
    changed_ = true;
    // A paint is coming, or the timer will ask for one: either takes this change along.
    if (invalid_ || timing_) return;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(LoopSchedule::NextPaint(lastPaint_) - std::chrono::steady_clock::now());
    if (wait.count() <= 0) {
        Invalidate();
    } else {
        SetTimer(window_, kTimerId, static_cast<UINT>(wait.count()), nullptr);
        timing_ = true;
    }
}

bool PaintPacer::Timer(WPARAM id) {
    if (id != kTimerId) return false;
    KillTimer(window_, kTimerId);
    timing_ = false;
    if (changed_) Invalidate();
    return true;
}

void PaintPacer::Painting() {
    if (changed_) invalidate_();
    changed_ = invalid_ = false;
    lastPaint_ = std::chrono::steady_clock::now();
}

void PaintPacer::Invalidate() {
    changed_ = false;
    invalid_ = true;
    invalidate_();
}
