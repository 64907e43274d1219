#pragma once
// The sample catalogue ("Sample.ini" in the samples folder) and its
// samples: which are listed, by category, the two category buttons, the
// copy a sample opens as, and a sample's download into the folder.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class WebRequest;

namespace tavro {

// "<resource folder>/Samples" and the catalogue in it.
std::string SamplesFolder();
constexpr const char *kSampleCatalogName = "Sample.ini";

struct SampleEntry {
    std::string name;   // the section: the sample's file name
    std::string thumb;  // the thumbnail's path
    std::string title;
};

// All samples, or those of one category (exact names), in file order: a
// size of 0 hides one (a missing size does not), a sample shows only with
// its thumbnail file, and a name that is not a plain file name is never
// listed (its file would lie outside the folder).
std::vector<SampleEntry> ListAllSamples(const std::string &folder);
std::vector<SampleEntry> ListCategorySamples(const std::string &folder, const std::string &category);
// The texts of the two category buttons: the first two parts of the
// catalogue's "TYPE" (a missing part is empty).
std::vector<std::string> SampleCategoryButtons(const std::string &folder);
// The sample's file in the folder, when it is there.
bool IsSampleLocal(const std::string &folder, const std::string &name);

// Where a sample opens: "<work>/<name>.pdf", or "<work>/<name> (n).pdf"
// with the first n from 1 that is free; the copy written there (empty
// when it could not be).
std::string CopySampleToWorkFolder(const std::string &samplePath, const std::string &workFolder);

// Fills an empty samples folder from the program's own: the catalogue,
// then each file or thumbnail it names that the folder lacks.
void SeedSamplesFolder(const std::string &shipped, const std::string &folder);

// A download of the sample's "FILEURL" (https only) into the folder under
// its name: progress (done, expected; expected 0 when unknown) answers
// false to stop. True when the file is in place; a cancelled or failed
// download leaves none.
// cancel, when given, stops the transfer from another thread at once.
class SampleDownloadCancel {
public:
    void Cancel();
    bool cancelled() const;

private:
    friend bool DownloadSample(const std::string &, const std::string &, const std::function<bool(int64_t, int64_t)> &,
                               SampleDownloadCancel *);
    mutable std::mutex lock_;
    WebRequest *request_ = nullptr;
    bool cancelled_ = false;
};
bool DownloadSample(const std::string &folder, const std::string &name,
                    const std::function<bool(int64_t done, int64_t expected)> &progress,
                    SampleDownloadCancel *cancel = nullptr);

}  // namespace tavro
