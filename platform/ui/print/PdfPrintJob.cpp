#include "ui/print/PdfPrintJob.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <utility>

#include "base/PrivateTempFolder.h"
#include "base/ReplacedFile.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpPdfDocument.h"

extern char **environ;

namespace plat {
namespace {

constexpr double kA4WidthPt = 595.28, kA4HeightPt = 841.89;
constexpr double kLetterWidthPt = 612, kLetterHeightPt = 792;
constexpr int kPdfDpi = 600;
constexpr double kPointsPerInch = 72;
// How long lp may take to accept a job file, and how often it is asked.
constexpr auto kLpTimeout = std::chrono::seconds(60);
constexpr auto kLpPoll = std::chrono::milliseconds(20);
// Of lp's complaint, this much is kept.
constexpr size_t kMaxLpMessage = 4096;

bool UsesLetter(const char *locale) {
    if (!locale) return false;
    const std::string l(locale);
    const size_t at = l.find('_');
    if (at == std::string::npos) return false;
    const std::string country = l.substr(at + 1, 2);
    for (const char *c : {"US", "CA", "MX", "PH", "PR", "CL", "CO", "VE"})
        if (country == c) return true;
    return false;
}

const char *PaperLocale() {
    for (const char *name : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char *v = std::getenv(name);
        if (v && *v) return v;
    }
    return nullptr;
}

// The job's file: replaced whole for print to file, else a spool file of
// this instance (mode 0600) that goes once lp has it.
class JobFile {
public:
    bool openTarget(const std::string &path) {
        out_ = replaced_.Open(path.c_str());
        return out_ != nullptr;
    }
    bool openSpool() {
        const std::string folder = ProcessTempFolder().instanceFolder();
        if (folder.empty()) return false;
        std::string name = folder + "/print-XXXXXX.pdf";
        const int fd = mkstemps(name.data(), 4);
        if (fd < 0) return false;
        spool_ = name;
        out_ = fdopen(fd, "wb");
        if (!out_) ::close(fd);
        return out_ != nullptr;
    }
    FILE *stream() const { return out_; }
    const std::string &spoolPath() const { return spool_; }
    // The written file in place: committed, or the spool file closed.
    bool keep() {
        if (spool_.empty()) return replaced_.Commit();
        const bool ok = std::fflush(out_) == 0 && fsync(fileno(out_)) == 0;
        return std::fclose(std::exchange(out_, nullptr)) == 0 && ok;
    }
    void discard() {
        if (spool_.empty()) {
            replaced_.Discard();
            return;
        }
        if (out_) std::fclose(std::exchange(out_, nullptr));
        ::unlink(spool_.c_str());
    }

private:
    plat::ReplacedFile replaced_;
    std::string spool_;
    FILE *out_ = nullptr;
};

class PdfPrintJob : public PrintJob {
public:
    PdfPrintJob(const PrintJobOptions &options, std::unique_ptr<JobFile> file, std::unique_ptr<PdfDocument> pdf)
        : options_(options), file_(std::move(file)), pdf_(std::move(pdf)) {}
    ~PdfPrintJob() override { abort(); }

    Graphics *beginPage(double widthPt, double heightPt, int dpi) override {
        return done_ ? nullptr : pdf_->beginPage(widthPt, heightPt, dpi);
    }
    void addText(const PdfTextRun &run) override { pdf_->addText(run); }
    bool endPage() override { return !done_ && pdf_->endPage(); }

    bool addPage(const Image &page, double widthPt, double heightPt) override {
        if (page.empty() || !(widthPt > 0)) return false;
        // Measured in points: the image keeps its own pixels in the file.
        Graphics *g = beginPage(widthPt, heightPt, int(kPointsPerInch));
        if (!g) return false;
        std::unique_ptr<Bitmap> bitmap =
            Bitmap::CreateFromScan0(page.width, page.height, page.width * 4, PixelFormat32bppPARGB,
                                    reinterpret_cast<const uint8_t *>(page.pixels.data()));
        if (bitmap)
            g->DrawImage(bitmap.get(), RectF{0, 0, float(g->GetWidth()), float(g->GetHeight())},
                         RectF{0, 0, float(page.width), float(page.height)});
        return endPage() && bitmap;
    }

    bool end() override {
        if (done_) return false;
        done_ = true;
        if (!pdf_->finish()) return fail("The print file could not be written.");
        pdf_.reset();
        if (!file_->keep()) return fail("The print file could not be written.");
        if (file_->spoolPath().empty()) return true;
        const bool ok = RunLp(LpArguments(options_, file_->spoolPath()), &error_);
        file_->discard();
        return ok;
    }

    void abort() override {
        if (done_) return;
        done_ = true;
        pdf_.reset();
        file_->discard();
    }

    std::string error() const override { return error_; }

private:
    bool fail(const char *why) {
        error_ = why;
        pdf_.reset();
        file_->discard();
        return false;
    }

    PrintJobOptions options_;
    std::unique_ptr<JobFile> file_;
    std::unique_ptr<PdfDocument> pdf_;
    std::string error_;
    bool done_ = false;
};

// Reads what the child wrote until it ends or the time is up.
bool WaitForChild(pid_t pid, int outFd, std::string *output) {
    const auto deadline = std::chrono::steady_clock::now() + kLpTimeout;
    int status = 0;
    for (;;) {
        char buf[512];
        pollfd p{outFd, POLLIN, 0};
        while (poll(&p, 1, 0) > 0) {
            const ssize_t n = ::read(outFd, buf, sizeof buf);
            if (n <= 0) break;
            if (output->size() < kMaxLpMessage) output->append(buf, size_t(n));
        }
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return false;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            *output = "lp did not answer";
            return false;
        }
        std::this_thread::sleep_for(kLpPoll);
    }
}

}  // namespace

PrintPaper DefaultPdfPaper() {
    PrintPaper p;
    const bool letter = UsesLetter(PaperLocale());
    p.widthPt = letter ? kLetterWidthPt : kA4WidthPt;
    p.heightPt = letter ? kLetterHeightPt : kA4HeightPt;
    p.dpi = kPdfDpi;
    return p;
}

bool RunLp(const std::vector<std::string> &arguments, std::string *error) {
    std::vector<std::string> args{"lp"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string output;
    bool ok = false;
    if (spawned == 0) {
        ok = WaitForChild(pid, pipeFds[0], &output);
    } else {
        output = "lp cannot be started";
    }
    ::close(pipeFds[0]);
    if (!ok && error) {
        const size_t end = output.find('\n');
        *error = output.substr(0, end);
        if (error->empty()) *error = "lp failed";
    }
    return ok;
}

std::unique_ptr<PrintJob> PdfPrinterBackend::begin(const PrintJobOptions &options) {
    auto file = std::make_unique<JobFile>();
    if (!options.outputFile.empty()) {
        if (!file->openTarget(options.outputFile)) return nullptr;
    } else {
        if (!options.printer.empty() && !IsValidQueueName(options.printer)) return nullptr;
        if (!file->openSpool()) return nullptr;
    }
    std::unique_ptr<PdfDocument> pdf = PdfDocument::Create(file->stream());
    if (!pdf) {
        file->discard();
        return nullptr;
    }
    return std::make_unique<PdfPrintJob>(options, std::move(file), std::move(pdf));
}

}  // namespace plat
