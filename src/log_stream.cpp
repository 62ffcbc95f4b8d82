// LogStream: buffering, LF to CR LF translation and failure tracking for the packet log.
#include "log_stream.h"

LogStream logFile;

LogStream::~LogStream() {
    if (is_open()) close();
}

void LogStream::open(const char* name) {
    if (is_open()) {
        failed_ = true;
        return;
    }
    file_ = std::fopen(name, "wb");
    if (!file_) {
        failed_ = true;
        return;
    }
    // Our own buffer is the only one: each piece goes straight to the file.
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

void LogStream::write(const char* record) {
    if (failed_) return;
    if (!is_open()) {
        failed_ = true;
        return;
    }
    if (!buffer_) buffer_ = std::make_unique<char[]>(bufferSize);
    for (; *record != '\0'; ++record) {
        buffer_[used_++] = *record;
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
    flush();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
}

void LogStream::flush() {
    char out[2 * bufferSize];
    std::size_t n = 0;
    for (std::size_t i = 0; i < used_; ++i) {
        if (buffer_[i] == '\n') out[n++] = '\r';
        out[n++] = buffer_[i];
    }
    used_ = 0;
    if (n > 0 && std::fwrite(out, 1, n, file_) != n) failed_ = true;
}
