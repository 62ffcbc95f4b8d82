// LogStream: the buffered output stream that stores the packet log with CR LF line ends.
#pragma once

#include "idle_flush.h"
#include "output_file.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// While open, what it buffers is also written a second after it was buffered, by the event loop,
// so that the file can be followed at any rate.
class LogStream : private HeldOutput {
public:
    LogStream() = default;
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;
    ~LogStream();

    // Creates or truncates the file for writing. On failure the stream stays
    // closed and failed() turns true; opening an open stream also fails.
    void open(const char* name);
    // Appends the characters of a NUL-terminated record. Records reach the file
    // whole, in pieces of at most 4096 characters (a longer record is a piece of
    // its own), when the buffer has no room for the next one, or a second after
    // they were buffered. Dropped (and failed() set) if the stream is closed.
    void write(const char* record);
    // Writes what is buffered and closes the file; failed() if not open. What the file has not
    // taken yet gets a second, then it is lost.
    void close();

    bool is_open() const { return file_ != nullptr; }
    bool failed() const { return failed_; }

private:
    static constexpr std::size_t bufferSize = 4096;

    static constexpr std::chrono::seconds heldAtMost{1};

    // Hands characters to the file, LF stored as CR LF; ends says where each record ends in them.
    void hand(std::string_view chars, std::span<const std::size_t> ends);
    // Hands the buffered records to the file.
    void flush();
    std::optional<std::chrono::steady_clock::time_point> WriteDue() const override;
    void WriteHeld() override;

    std::unique_ptr<OutputFile> file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::vector<std::size_t> ends_;                        // where each buffered record ends
    std::chrono::steady_clock::time_point bufferedSince_;  // of the oldest character buffered
    bool failed_ = false;
};

extern LogStream logFile;
