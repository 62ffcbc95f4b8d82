// LogStream: buffering, LF to CR LF translation and failure tracking for the packet log.
#include "log_stream.h"

#include <cstring>
#include <string>

LogStream logFile;

LogStream::~LogStream() {
    if (is_open()) close();
}

void LogStream::open(const char* name) {
    if (is_open()) {
        failed_ = true;
        return;
    }
    file_ = CreateOutputFile(name);
    if (!file_) {
        failed_ = true;
        return;
    }
    AddIdleFlush(*this);
}

void LogStream::write(const char* record) {
    if (failed_) return;
    if (!is_open()) {
        failed_ = true;
        return;
    }
    const std::string_view chars(record);
    if (chars.empty()) return;
    // Every piece ends on a record's end: what is buffered goes first when the record does not fit.
    if (used_ + chars.size() > bufferSize) {
        flush();
        // After a refused write nothing more may reach the file.
        if (failed_) return;
    }
    if (chars.size() > bufferSize) {
        // Longer than the buffer: a piece of its own.
        const std::size_t end = chars.size();
        hand(chars, {&end, 1});
        return;
    }
    if (!buffer_) buffer_ = std::make_unique<char[]>(bufferSize);
    if (used_ == 0) bufferedSince_ = std::chrono::steady_clock::now();
    std::memcpy(buffer_.get() + used_, chars.data(), chars.size());
    used_ += chars.size();
    ends_.push_back(used_);
    if (used_ == bufferSize) flush();
}

void LogStream::close() {
    if (!is_open()) {
        failed_ = true;
        return;
    }
    RemoveIdleFlush(*this);
    flush();
    if (!file_->Close()) failed_ = true;
    file_.reset();
}

std::optional<std::chrono::steady_clock::time_point> LogStream::WriteDue() const {
    if (used_ == 0 || failed_) return std::nullopt;
    return bufferedSince_ + heldAtMost;
}

void LogStream::WriteHeld() { flush(); }

void LogStream::flush() {
    if (used_ == 0) return;
    hand({buffer_.get(), used_}, ends_);
    used_ = 0;
    ends_.clear();
}

void LogStream::hand(std::string_view chars, std::span<const std::size_t> ends) {
    std::string stored;
    stored.reserve(2 * chars.size());
    std::vector<std::size_t> storedEnds;
    storedEnds.reserve(ends.size());
    std::size_t start = 0;
    for (std::size_t end : ends) {
        for (char c : chars.substr(start, end - start)) {
            if (c == '\n') stored += '\r';
            stored += c;
        }
        storedEnds.push_back(stored.size());
        start = end;
    }
    if (!file_->Write(stored, storedEnds)) failed_ = true;
}
