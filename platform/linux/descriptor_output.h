// The Linux output file: a descriptor opened and written without blocking. What a write leaves
// over waits in the file's queue, which the event loop writes out when the descriptor takes more.
#pragma once

#include "output_file.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>

class DescriptorOutput : public OutputFile {
public:
    explicit DescriptorOutput(int fd);
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    bool Write(std::string_view records, std::span<const std::size_t> ends) override;
    bool Close() override;

    int Descriptor() const { return fd_; }
    // Writes as much of the queue as the descriptor takes now.
    void WriteQueued();

    // The files whose queue waits for their descriptor to take more.
    static std::span<DescriptorOutput* const> Waiting();

private:
    // How many of the queued bytes the next write offers the descriptor.
    std::size_t NextWrite() const;
    // After a refused write: the rest is lost, and a regular file is cut back to its last whole record.
    void Fail();
    void SetWaiting(bool waiting);

    int fd_;
    bool pipe_ = false;     // a pipe or FIFO: it takes a write of up to PIPE_BUF bytes whole or not at all
    bool regular_ = false;  // a regular file, which can be cut back to a length
    std::string queue_;
    std::size_t queueStart_ = 0;      // the part of queue_ before it has been written
    std::deque<std::uint64_t> ends_;  // where each queued record ends, in bytes since the file was opened
    std::uint64_t written_ = 0;       // bytes the descriptor has taken since the file was opened
    std::uint64_t wholeRecords_ = 0;  // of those, the bytes up to the end of the last record taken whole
    bool failed_ = false;             // the descriptor refused a write: the rest is lost
};
