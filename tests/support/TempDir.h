#pragma once

// A temporary folder for one test, made with mkdtemp under $TMPDIR (or /tmp)
// and removed with everything in it when the object goes away.

#include <string>
#include <string_view>

namespace tavro::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir &&other) noexcept;
    TempDir &operator=(TempDir &&other) noexcept;
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // Empty if the folder could not be made.
    const std::string &path() const { return path_; }
    bool valid() const { return !path_.empty(); }

    // The full path of a name inside the folder.
    std::string file(std::string_view name) const;

    // Writes bytes to a name inside the folder, making its subfolders.
    // Returns the full path, or an empty string on failure.
    std::string writeFile(std::string_view name, std::string_view bytes) const;
    // The bytes of a name inside the folder; false if it can't be read.
    bool readFile(std::string_view name, std::string *out) const;

private:
    void remove();
    std::string path_;
};

// Whole-file read and write on any path.
bool WriteFileBytes(const std::string &path, std::string_view bytes);
bool ReadFileBytes(const std::string &path, std::string *out);

}  // namespace tavro::test
