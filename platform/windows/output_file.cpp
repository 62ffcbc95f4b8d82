// The Windows output file: a plain file whose writes do not wait on a reader, so nothing is queued.
#include "output_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

class PlainOutputFile : public OutputFile {
public:
    explicit PlainOutputFile(HANDLE file) : file_(file) {}
    ~PlainOutputFile() override {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    PlainOutputFile(const PlainOutputFile&) = delete;
    PlainOutputFile& operator=(const PlainOutputFile&) = delete;

    bool Write(std::string_view records, std::span<const std::size_t> ends) override {
        DWORD written = 0;
        if (WriteFile(file_, records.data(), static_cast<DWORD>(records.size()), &written, nullptr) && written == records.size()) {
            wholeRecords_ += written;
            return true;
        }
        // A file that took part of the records is cut back to the end of the last one it took whole.
        const auto taken = std::upper_bound(ends.begin(), ends.end(), std::size_t{written});
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(wholeRecords_ + (taken == ends.begin() ? 0 : *std::prev(taken)));
        if (SetFilePointerEx(file_, end, nullptr, FILE_BEGIN)) SetEndOfFile(file_);
        return false;
    }
    bool Close() override {
        bool closed = CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE file_;
    std::uint64_t wholeRecords_ = 0;  // the bytes the file has taken: whole records, as each write was
};

}  // namespace

std::unique_ptr<OutputFile> CreateOutputFile(const char* name) {
    // Others may read and write the file while it is open.
    HANDLE file =
        CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<PlainOutputFile>(file);
}
