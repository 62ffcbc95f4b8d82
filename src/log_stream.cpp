// LogStream: buffering, LF to CR LF translation and failure tracking for the packet log.
#include "log_stream.h"

#include <algorithm>
#include <cstring>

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
    if (!buffer_) buffer_ = std::make_unique<char[]>(bufferSize);
    for (std::size_t left = std::strlen(record); left > 0;) {
        if (used_ == 0) bufferedSince_ = std::chrono::steady_clock::now();
        std::size_t piece = std::min(left, bufferSize - used_);
        std::memcpy(buffer_.get() + used_, record, piece);
        used_ += piece, record += piece, left -= piece;
        if (used_ == bufferSize) {
            flush();
            // After a refused write nothing more may reach the file.
            if (failed_) return;
        }
    }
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
    char out[2 * bufferSize];
    std::size_t n = 0;
    const char* end = buffer_.get() + used_;
    // Copied a line at a time, each LF stored as CR LF.
    for (const char* line = buffer_.get(); line < end;) {
        const char* lf = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        const char* stop = lf ? lf : end;
        std::memcpy(out + n, line, static_cast<std::size_t>(stop - line));
        n += static_cast<std::size_t>(stop - line);
        if (!lf) break;
        out[n++] = '\r';
        out[n++] = '\n';
        line = lf + 1;
    }
    used_ = 0;
    if (n > 0 && !file_->Write(out, n)) failed_ = true;
}
