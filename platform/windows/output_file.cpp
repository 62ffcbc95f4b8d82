// The Windows output file: a plain file whose writes do not wait on a reader, so nothing is queued.
#include "output_file.h"

#include <cstdio>

namespace {

class PlainOutputFile : public OutputFile {
public:
    explicit PlainOutputFile(std::FILE* file) : file_(file) {}
    ~PlainOutputFile() override {
        if (file_) std::fclose(file_);
    }
    PlainOutputFile(const PlainOutputFile&) = delete;
    PlainOutputFile& operator=(const PlainOutputFile&) = delete;

    bool Write(const char* bytes, std::size_t size) override { return std::fwrite(bytes, 1, size, file_) == size; }
    bool Close() override {
        bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed;
    }

private:
    std::FILE* file_;
};

}  // namespace

std::unique_ptr<OutputFile> CreateOutputFile(const char* name) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) return nullptr;
    // The log's own buffer is the only one: each piece goes straight to the file.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::make_unique<PlainOutputFile>(file);
}
