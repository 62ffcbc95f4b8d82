// The Linux output file: a descriptor opened and written without blocking. What a write leaves
// over waits in the file's queue, which the event loop writes out when the descriptor takes more.
#pragma once

#include "output_file.h"

#include <span>
#include <string>

class DescriptorOutput : public OutputFile {
public:
    explicit DescriptorOutput(int fd) : fd_(fd) {}
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    bool Write(const char* bytes, std::size_t size) override;
    bool Close() override;

    int Descriptor() const { return fd_; }
    // Writes as much of the queue as the descriptor takes now.
    void WriteQueued();

    // The files whose queue waits for their descriptor to take more.
    static std::span<DescriptorOutput* const> Waiting();

private:
    void SetWaiting(bool waiting);

    int fd_;
    std::string queue_;
    std::size_t queueStart_ = 0;  // the part of queue_ before it has been written
    bool failed_ = false;         // the descriptor refused a write: the rest is lost
};
