// A file the program writes without ever waiting for it: the platform's side of the packet log.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Hands whole records to the file: `records` holds them one after another, and `ends` the
    // offset just past each of them, the last being records.size(). What the file cannot take at
    // once (a pipe or FIFO whose reader is behind) waits in a queue of at most kQueueLimit bytes,
    // which the event loop writes out as the file takes more. False when the file refused them or
    // the queue has no room for them: then the bytes not yet written are lost, and the file ends
    // on the last record it took whole wherever the system lets a file end there.
    virtual bool Write(std::string_view records, std::span<const std::size_t> ends) = 0;
    // Writes the queue out, waiting for the file a second at most, and closes it; false when
    // something was lost or the file was not closed cleanly.
    virtual bool Close() = 0;

    static constexpr std::size_t kQueueLimit = 1 << 20;
};

// Creates name, or truncates it, for writing only, without ever waiting: a FIFO that nobody reads
// cannot be opened. Null when the file cannot be opened.
std::unique_ptr<OutputFile> CreateOutputFile(const char* name);
