// Pumping the loop on a thread, and ending it through the ending-signal path.
#include "loop_thread.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

#include "x_client.h"

LoopThread::LoopThread(std::function<void()> pump)
    : thread_([this, pump = std::move(pump)] {
          // stop_ is checked only between pumps, so a pump that never returns keeps the thread
          // running.
          while (!stop_) {
              pump();
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
          // Stop reads this flag, not join, so that it can give up on a held loop instead of
          // hanging.
          ended_ = true;
      }) {}

LoopThread::~LoopThread() { Stop(); }

void LoopThread::Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    // The signal is sent only after WaitUntil's bound has passed with the thread still running.
    if (!WaitUntil([this] { return ended_.load(); })) {
        ADD_FAILURE() << "a wait still held the loop: it is ended by SIGTERM";
        kill(getpid(), SIGTERM);
    }
    thread_.join();
}
